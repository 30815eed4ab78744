// The internal EEPROM's file.
#include "eeprom_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/atomic_write.h"
#include "host/common/regular_file.h"

namespace {
constexpr const char* SUBFOLDER = "/kest";
constexpr const char* FILE_NAME = "/swan.eep";
}  // namespace

// An empty folder is refused like a null one; joined as it is, it would give "/kest/swan.eep" at
// the root of the file system.
std::string eeprom_file_path(const char* folder) {
  if (!folder || !*folder) return {};
  return std::string(folder) + SUBFOLDER + FILE_NAME;
}

std::vector<uint8_t> eeprom_file_read(const std::string& path, size_t size) {
  std::FILE* f = fopen_regular(path.c_str(), nullptr);
  if (!f) return {};
  // One byte more than wanted tells a longer file from the right one.
  std::vector<uint8_t> bytes(size + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // For a size of 128, a longer file gives 129 bytes and a shorter one fewer than 128, so one test
  // refuses both.
  if (got != size) return {};
  bytes.resize(size);
  return bytes;
}

bool eeprom_file_write(const std::string& path, std::span<const uint8_t> bytes, std::string* reason) {
  const std::string folder = path.substr(0, path.rfind('/'));
  // Makes one level only, so the folder above must exist already. EEXIST is the usual case once
  // the first write has made it.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    *reason = std::strerror(errno);
    return false;
  }
  switch (write_atomically(path.c_str(), bytes.data(), bytes.size(), reason)) {
    case WriteOutcome::Written:
      return true;
    case WriteOutcome::ReadOnly:
      *reason = "the file is read-only; it is kept as it is";
      return false;
    case WriteOutcome::Failed:
      return false;
  }
  return false;
}
