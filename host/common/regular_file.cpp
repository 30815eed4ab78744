/*
 * Opens first, then checks the type on the descriptor itself, so the file checked is the file
 * read; the stream version wraps that descriptor.
 */
#include "host/common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int open_regular_file(const char* path, const char** reason) {
  const char* why = nullptr;
  // O_NOCTTY keeps a terminal at this path from becoming the controlling one before the type check
  // refuses it.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
  } else {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      why = S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file";
    } else {
      // Reads of a regular file never wait anyway; the flag only mattered
      // for the open.
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
      why = std::strerror(errno);
    }
    close(fd);
  }
  if (reason) *reason = why;
  return -1;
}

std::FILE* fopen_regular(const char* path, const char** reason) {
  const int fd = open_regular_file(path, reason);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    // Read before close, which may change errno; on success the stream owns fd and fclose closes
    // it.
    if (reason) *reason = std::strerror(errno);
    close(fd);
  }
  return f;
}
