#include "host/common/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/printable.h"

namespace {

constexpr const char* TEMP_MARK = ".tmp-";
constexpr size_t RANDOM_PART = 6;  // mkstemp's XXXXXX
constexpr long FALLBACK_NAME_MAX = 255;
// As the kernel does, a chain of links this long is taken for a loop.
constexpr int MAX_LINK_DEPTH = 40;

bool outputFailed = false;

struct SplitPath {
  std::string dir;   // with its trailing '/', or empty for the working directory
  std::string name;  // the last component
};

SplitPath split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string dir_for_calls(const SplitPath& p) { return p.dir.empty() ? "." : p.dir; }

// The file a write of path must replace: path itself, or the end of the
// chain of symbolic links it starts (which may not exist yet). False with
// errno set for a loop or an unreadable link.
bool resolve_links(const std::string& path, std::string* target) {
  std::string at = path;
  for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = at;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    at = link[0] == '/' ? std::string(link) : split(at).dir + link;
  }
  errno = ELOOP;
  return false;
}

long name_limit(const SplitPath& p) {
  const long limit = pathconf(dir_for_calls(p).c_str(), _PC_NAME_MAX);
  return limit > 0 ? limit : FALLBACK_NAME_MAX;
}

// The start of every temporary name of this target: the name, shortened so
// that the whole temporary name (with the longest process id) still fits.
std::string temp_stem(const SplitPath& p) {
  const size_t tail = std::strlen(TEMP_MARK) + 10 + 1 + RANDOM_PART;  // ".tmp-" pid "-" XXXXXX
  const long limit = name_limit(p);
  std::string stem = p.name;
  if (limit > static_cast<long>(tail) && stem.size() + tail > static_cast<size_t>(limit))
    stem.resize(static_cast<size_t>(limit) - tail);
  return stem + TEMP_MARK;
}

bool all_digits(const char* s, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// After the stem: "<pid>-XXXXXX", or the "XXXXXX" of versions that did not
// name the process. The process id of a stale one goes to *pid (0: unknown).
bool is_temporary_tail(const char* tail, long* pid) {
  const size_t n = std::strlen(tail);
  if (n == RANDOM_PART && !std::strchr(tail, '-')) {
    *pid = 0;
    return true;
  }
  const char* dash = std::strchr(tail, '-');
  if (!dash || std::strlen(dash + 1) != RANDOM_PART || !all_digits(tail, static_cast<size_t>(dash - tail)))
    return false;
  *pid = std::strtol(tail, nullptr, 10);
  return true;
}

bool process_gone(long pid) {
  if (pid <= 0) return true;
  if (pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void remove_stale_temporaries_of(const SplitPath& p) {
  const std::string stem = temp_stem(p);
  DIR* d = opendir(dir_for_calls(p).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, stem.c_str(), stem.size()) != 0) continue;
    long pid = 0;
    if (!is_temporary_tail(e->d_name + stem.size(), &pid) || !process_gone(pid)) continue;
    unlink((p.dir + e->d_name).c_str());
  }
  closedir(d);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void sync_directory(const SplitPath& p) {
  if (!SYNC_WRITES) return;
  const int fd = open(dir_for_calls(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

mode_t creation_mode() {
  // New files get 0666 less the process's file-creation mask; mkstemp makes
  // 0600, so the mode is set explicitly.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

WriteOutcome fail(std::string* reason, int err) {
  if (reason) *reason = std::strerror(err);
  return WriteOutcome::Failed;
}

// A device or pipe named as the output (/dev/null, /dev/stdout) is written
// as it is: renaming over it would replace the device node. A FIFO that
// nobody reads is not waited for.
WriteOutcome write_in_place(const std::string& target, const uint8_t* data, size_t size, std::string* reason) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENXIO) return fail(reason, errno);
    if (reason) *reason = "it is a FIFO that nobody reads";
    return WriteOutcome::Failed;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = write_all(fd, data, size);
  const int err = errno;
  close(fd);
  return ok ? WriteOutcome::Written : fail(reason, err);
}

}  // namespace

WriteOutcome write_atomically(const char* path, const void* data, size_t size, std::string* reason) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes && size != 0) return fail(reason, EINVAL);
  std::string target;
  if (!resolve_links(path, &target)) return fail(reason, errno);
  const SplitPath parts = split(target);

  mode_t mode = creation_mode();
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return write_in_place(target, bytes, size, reason);
    // A file whose owner may not write it was made read-only on purpose (a
    // player protecting a save): it stays as it is. The mode is what tells,
    // not access(), which the superuser passes anyway and which also fails
    // for another user's file.
    if ((st.st_mode & S_IWUSR) == 0) {
      if (reason) *reason = "the file is read-only";
      return WriteOutcome::ReadOnly;
    }
    mode = st.st_mode & 07777;  // the new copy keeps the permissions the old one had
  }

  remove_stale_temporaries_of(parts);
  std::string temp = parts.dir + temp_stem(parts) + std::to_string(getpid()) + "-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(reason, errno);
  bool ok = write_all(fd, bytes, size) && fchmod(fd, mode) == 0 && (!SYNC_WRITES || fsync(fd) == 0);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return fail(reason, err);
  }
  sync_directory(parts);
  return WriteOutcome::Written;
}

int write_file_atomically(const char* path, const void* buffer, size_t size) {
  std::string reason;
  if (write_atomically(path, buffer, size, &reason) == WriteOutcome::Written) return 1;
  std::fprintf(stderr, "kest: cannot write %s: %s\n", printable(path).c_str(), reason.c_str());
  note_output_failure();
  return 0;
}

void remove_stale_temporaries(const char* path) {
  std::string target;
  if (resolve_links(path, &target)) remove_stale_temporaries_of(split(target));
}

void note_output_failure() { outputFailed = true; }
bool run_outputs_failed() { return outputFailed; }
