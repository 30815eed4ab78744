// A program started with standard input, output or error closed hands that
// number to the first file it opens, and what it prints for the terminal
// then lands in that file (a notice in the WAV recording, the report in the
// input recording). Both programs open each closed one on /dev/null before
// they open anything else. Header-only: the launcher links none of kest's
// libraries.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

inline void open_missing_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is the closed one itself.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}
