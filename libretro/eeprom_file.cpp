// The internal EEPROM's file.
#include "eeprom_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr const char* SUBFOLDER = "/kest";
constexpr const char* FILE_NAME = "/swan.eep";

// A write may take only part of the data, so the loop goes on from where it stopped; a signal's
// interruption is retried, and a write of 0 bytes counts as failure.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// A null or empty folder gives an empty path; "/saves" gives "/saves/kest/swan.eep".
std::string eeprom_file_path(const char* folder) {
  if (!folder || !*folder) return {};
  return std::string(folder) + SUBFOLDER + FILE_NAME;
}

std::vector<uint8_t> eeprom_file_read(const std::string& path, size_t size) {
  std::vector<uint8_t> bytes(size + 1);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  // One byte more than wanted tells a longer file from the right one.
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != size) return {};
  bytes.resize(size);
  return bytes;
}

bool eeprom_file_write(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string folder = path.substr(0, path.rfind('/'));
  // Creates only the last folder level, so its parent must already exist.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
  // The temporary file sits beside the target, so the rename stays within one filesystem and
  // replaces the old file in one step.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600, hence the fchmod; fsync comes before the rename so
  // the final name isn't given to unwritten data.
  bool ok = write_all(fd, bytes.data(), bytes.size()) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  // Kept because close and unlink can overwrite the first failure's errno.
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = err;
  }
  return ok;
}
