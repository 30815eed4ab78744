// Cartridge image loading. An image is read whole into one heap block, either
// from a plain file or from the first member of a zip archive. Nothing about
// the contents is checked; only the size must be between one 64 KiB bank and
// the 16 MiB that the bank registers can address, and the whole image must
// actually be read.
#include "kest/files.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
// An archive with no member at all starts with its end record instead.
constexpr unsigned char EMPTY_ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr int ZIP_NAME_SIZE = 256;

char failureReason[ZIP_NAME_SIZE + 128];

// Keeps the reason for load_rom_failure_reason; returns load_rom's 0.
__attribute__((format(printf, 1, 2))) int fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(failureReason, sizeof failureReason, format, args);
  va_end(args);
  return 0;
}

int fail_to_open(int err) {
  if (err == ENOENT) return fail("no such file");
  return fail("cannot be read (%s)", std::strerror(err));
}

// The size part of a refusal: too small or too large for a cartridge.
int fail_on_size(const char* what, uint64_t size) {
  if (size < ROM_MIN_SIZE)
    return fail("%s is smaller than 64 KiB (%llu bytes)", what, static_cast<unsigned long long>(size));
  return fail("%s is larger than 16 MiB (%llu bytes)", what, static_cast<unsigned long long>(size));
}

enum class ZipKind { None, Archive, Empty };

ZipKind zip_signature_of(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return ZipKind::None;
  unsigned char head[4] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got != sizeof head) return ZipKind::None;
  if (std::memcmp(head, ZIP_SIGNATURE, sizeof head) == 0) return ZipKind::Archive;
  if (std::memcmp(head, EMPTY_ZIP_SIGNATURE, sizeof head) == 0) return ZipKind::Empty;
  return ZipKind::None;
}

bool size_acceptable(uint64_t size) { return size >= ROM_MIN_SIZE && size <= ROM_MAX_SIZE; }

// Reads the open member into a block of exactly `size` bytes. The size comes
// from the archive's headers, which may lie either way: the member must end
// exactly there, and its checksum must match.
uint8_t* read_member(unzFile zip, uint32_t size) {
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  if (!data) {
    fail("not enough memory for %u bytes", size);
    return nullptr;
  }
  uint32_t got = 0;
  int n = 0;
  while (got < size) {
    n = unzReadCurrentFile(zip, data + got, size - got);
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  uint8_t extra;
  const int beyond = got == size ? unzReadCurrentFile(zip, &extra, 1) : 0;
  const bool checksumOk = unzCloseCurrentFile(zip) == UNZ_OK;
  if (got < size || beyond != 0 || !checksumOk) {
    // The stream ran out early (a cut archive, or a header that claims
    // more), went on past the size (a header that claims less), could not
    // be inflated, or inflated to other bytes than were packed.
    if (got < size && n == 0)
      fail("damaged zip archive: the member is truncated (%u of %u bytes)", got, size);
    else if (got < size)
      fail("damaged zip archive: the member's data is cut short or corrupt");
    else if (beyond != 0)
      fail("damaged zip archive: the member holds more than the %u bytes its header says", size);
    else
      fail("damaged zip archive: the member's checksum is wrong");
    std::free(data);
    return nullptr;
  }
  return data;
}

int load_zip(const char* path, uint8_t** buffer, uint32_t* size) {
  unzFile zip = unzOpen(path);
  if (!zip) return fail("damaged zip archive (no readable directory of members)");
  unz_file_info info;
  // minizip leaves a name that fills the buffer unterminated; one byte is
  // kept back for the terminator.
  char name[ZIP_NAME_SIZE] = {};
  if (unzGoToFirstFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
    unzClose(zip);
    return fail("damaged zip archive (its first member cannot be read)");
  }
  if (!size_acceptable(info.uncompressed_size)) {
    unzClose(zip);
    // Only the first member is played: say which one it was.
    const size_t nameLength = std::strlen(name);
    if (nameLength > 0 && name[nameLength - 1] == '/')
      return fail("zip archive without a usable member: its first member, %s, is a folder", name);
    char what[ZIP_NAME_SIZE + 64];
    std::snprintf(what, sizeof what, "zip archive without a usable member: its first member, %s,", name);
    return fail_on_size(what, info.uncompressed_size);
  }
  const auto memberSize = static_cast<uint32_t>(info.uncompressed_size);
  std::printf("size=%d %s\n", static_cast<int>(memberSize), name);
  uint8_t* data = nullptr;
  if (unzOpenCurrentFile(zip) == UNZ_OK)
    data = read_member(zip, memberSize);
  else
    fail("damaged zip archive (its first member cannot be opened)");
  unzClose(zip);
  if (!data) return 0;
  *buffer = data;
  *size = memberSize;
  return 1;
}

int load_plain(const char* path, uint8_t** buffer, uint32_t* size) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return fail_to_open(errno);
  // Only regular files have a size worth believing; a directory, pipe or
  // device is not an image.
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    const int err = errno;
    std::fclose(f);
    return fail_to_open(err);
  }
  if (!S_ISREG(st.st_mode)) {
    std::fclose(f);
    return fail(S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file");
  }
  if (!size_acceptable(static_cast<uint64_t>(st.st_size))) {
    std::fclose(f);
    return fail_on_size("the file", static_cast<uint64_t>(st.st_size));
  }
  const auto fileSize = static_cast<uint32_t>(st.st_size);
  auto* data = static_cast<uint8_t*>(std::malloc(fileSize));
  if (!data) {
    std::fclose(f);
    return fail("not enough memory for %u bytes", fileSize);
  }
  size_t got = std::fread(data, 1, fileSize, f);
  std::fclose(f);
  if (got != fileSize) {
    std::free(data);
    return fail("truncated: only %zu of its %u bytes could be read", got, fileSize);
  }
  *buffer = data;
  *size = fileSize;
  return 1;
}

}  // namespace

const char* load_rom_failure_reason() { return failureReason; }

int load_rom(const char* path, uint8_t** buffer, uint32_t* size) {
  failureReason[0] = '\0';
  switch (zip_signature_of(path)) {
    case ZipKind::Archive:
      return load_zip(path, buffer, size);
    case ZipKind::Empty:
      return fail("zip archive without a usable member (it is empty)");
    case ZipKind::None:
      break;
  }
  return load_plain(path, buffer, size);
}
