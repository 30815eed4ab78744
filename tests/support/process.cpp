/*
 * Starts programs for the tests in two ways. The capturing runs fork, collect stdout and stderr
 * through pipes until both close or time runs out, and return with the child reaped. spawn_program
 * sends the output to files and returns at once, so its pid must later go to wait_program. Both
 * ways start the program through exec_child, which sets up stdin, the working directory and a
 * private home.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// The pointers refer to the caller's strings, which must stay alive and unchanged until execv; the
// null at the end is required by it.
std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void exec_child(const std::string& program, const std::vector<std::string>& args,
                const std::string& cwd, const std::vector<std::string>& env,
                const std::vector<int>& closed = {}) {
  // Standard input is empty, so a program that reads it gets end of file instead of waiting for
  // the terminal.
  int devnull = open("/dev/null", O_RDONLY);
  if (devnull >= 0) {
    dup2(devnull, 0);
    close(devnull);
  }
  // Closed after stdin is set up, so the list may include 0 and it stays closed.
  for (int fd : closed) close(fd);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  // The player's folders of the run are the test's own, never the real
  // home: the working directory's (or the build's test-home/) config/ and
  // data/. A test's own entries come after and win.
  const std::string home = cwd.empty() ? std::string(KEST_BUILD_DIR) + "/test-home" : cwd;
  // putenv keeps the pointer it is given, so each entry is copied. A later entry replaces an
  // earlier one of the same name.
  for (const std::string& e : test_home_environment(home)) putenv(strdup(e.c_str()));
  for (const auto& e : env) putenv(strdup(e.c_str()));
  auto argv = make_argv(program, args);
  execv(program.c_str(), argv.data());
  // Reached just when execv fails. _exit ends the child here, so it cannot go on running the tests
  // as a second copy.
  _exit(127);
}

int decode_status(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  // Follows the shell's convention: a process killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

}  // namespace

std::vector<std::string> test_home_environment(const std::string& home) {
  return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data"};
}

namespace {

RunResult run_capturing(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd, int timeoutSeconds, const std::vector<std::string>& env,
                        const std::vector<int>& closed) {
  RunResult result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]); close(outPipe[1]);
    close(errPipe[0]); close(errPipe[1]);
    exec_child(program, args, cwd, env, closed);
  }
  // While the parent held a write end open, its reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Both pipes are watched together, since a child that fills one would block while the parent
    // waited on the other.
    int r = poll(fds, 2, static_cast<int>(left));
    if (r < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // End of file on this pipe. poll ignores a negative descriptor, so the loop goes on with the
      // other until both are closed.
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int st = 0;
  // Reaps the child in the timeout case too, where the status is then 137 and timedOut is set.
  waitpid(pid, &st, 0);
  result.status = decode_status(st);
  return result;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, int timeoutSeconds,
                      const std::vector<std::string>& env) {
  return run_capturing(program, args, cwd, timeoutSeconds, env, {});
}

RunResult run_kest_with_closed(const std::vector<int>& closed, const std::vector<std::string>& args,
                               const std::string& cwd, int timeoutSeconds) {
  return run_capturing(KEST_BINARY, args, cwd, timeoutSeconds, {}, closed);
}

RunResult run_kest(const std::vector<std::string>& args, const std::string& cwd,
                   int timeoutSeconds, const std::vector<std::string>& env) {
  return run_program(KEST_BINARY, args, cwd, timeoutSeconds, env);
}

int spawn_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::string& outFile, const std::string& errFile) {
  pid_t pid = fork();
  if (pid == 0) {
    // The files are opened before exec_child changes directory, so relative names are taken from
    // the test's own working directory.
    int o = open(outFile.empty() ? "/dev/null" : outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errFile.empty() ? "/dev/null" : errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o >= 0) dup2(o, 1);
    if (e >= 0) dup2(e, 2);
    exec_child(program, args, cwd, {});
  }
  return pid;
}

int wait_program(int pid, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int st = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns at once while the child is still running, so the deadline is checked again
    // about every 10 ms.
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return decode_status(st);
    usleep(10000);
  }
  // Past the deadline the child is killed and reaped, and -1 sets this apart from a status the
  // program returned.
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  return -1;
}
