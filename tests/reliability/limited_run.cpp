/*
 * Runs the kest binary in a forked child, with an optional cap on file size and an optional drop
 * of root, and reports how it ended. The child's standard output and error go to two nameless
 * temporary files rather than pipes, so a run that prints a lot cannot block on a full pipe. The
 * parent polls until the child ends or its time is up, and reads both files back after that.
 */
#include "limited_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/files.h"
#include "support/process.h"

namespace {

constexpr uid_t NOBODY = 65534;

std::string slurp_fd(int fd) {
  std::string text;
  char buffer[4096];
  // The child's descriptors 1 and 2 share this file offset, so after the run it stands behind the
  // last byte written.
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

int temp_output() {
  char name[] = "/tmp/kest-reliability-out-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
}

}  // namespace

RunResult run_kest_limited(const std::vector<std::string>& args, const std::string& cwd,
                           const Limits& limits, int timeoutSeconds, long* peakRssKb) {
  RunResult result;
  const int out = temp_output();
  const int err = temp_output();
  if (out < 0 || err < 0) return result;
  std::vector<char*> argv;
  std::string program = KEST_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& e : test_home_environment(cwd)) putenv(strdup(e.c_str()));
    if (limits.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(limits.fileSizeLimit),
                         static_cast<rlim_t>(limits.fileSizeLimit)};
      // The limit covers the redirected output files as well, as they are regular files.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (limits.unprivileged && geteuid() == 0) {
      // The user goes last: once root is given up, the groups could no longer be changed.
      if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (pid < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (peakRssKb) *peakRssKb = usage.ru_maxrss;
  // A child ended by SIGKILL gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp_fd(out);
  result.err = slurp_fd(err);
  close(out);
  close(err);
  return result;
}
