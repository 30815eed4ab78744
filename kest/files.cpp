// Cartridge image loading. An image is read whole into one heap block, either
// from a plain file or from the first member of a zip archive. Nothing about
// the contents is checked; only the size must be between one 64 KiB bank and
// the 16 MiB that the bank registers can address, and the whole image must
// actually be read.
#include "kest/files.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned char ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr int ZIP_NAME_SIZE = 256;

bool starts_with_zip_signature(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool match = true;
  for (unsigned char expected : ZIP_SIGNATURE) {
    int c = std::fgetc(f);
    if (c != expected) {
      match = false;
      break;
    }
  }
  std::fclose(f);
  return match;
}

bool size_acceptable(uint64_t size) { return size >= ROM_MIN_SIZE && size <= ROM_MAX_SIZE; }

// Reads the open member into a block of exactly `size` bytes. The size comes
// from the archive's headers, which may lie either way: the member must end
// exactly there, and its checksum must match.
uint8_t* read_member(unzFile zip, uint32_t size) {
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  if (!data) return nullptr;
  uint32_t got = 0;
  while (got < size) {
    int n = unzReadCurrentFile(zip, data + got, size - got);
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  uint8_t extra;
  bool ok = got == size && unzReadCurrentFile(zip, &extra, 1) == 0;
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) {
    std::free(data);
    return nullptr;
  }
  return data;
}

int load_zip(const char* path, uint8_t** buffer, uint32_t* size) {
  unzFile zip = unzOpen(path);
  if (!zip) return 0;
  unz_file_info info;
  // minizip leaves a name that fills the buffer unterminated; one byte is
  // kept back for the terminator.
  char name[ZIP_NAME_SIZE] = {};
  if (unzGoToFirstFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
      !size_acceptable(info.uncompressed_size)) {
    unzClose(zip);
    return 0;
  }
  const auto memberSize = static_cast<uint32_t>(info.uncompressed_size);
  std::printf("size=%d %s\n", static_cast<int>(memberSize), name);
  uint8_t* data = nullptr;
  if (unzOpenCurrentFile(zip) == UNZ_OK) data = read_member(zip, memberSize);
  unzClose(zip);
  if (!data) return 0;
  *buffer = data;
  *size = memberSize;
  return 1;
}

int load_plain(const char* path, uint8_t** buffer, uint32_t* size) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  // Only regular files have a size worth believing; a directory, pipe or
  // device is not an image.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) ||
      !size_acceptable(static_cast<uint64_t>(st.st_size))) {
    std::fclose(f);
    return 0;
  }
  const auto fileSize = static_cast<uint32_t>(st.st_size);
  auto* data = static_cast<uint8_t*>(std::malloc(fileSize));
  if (!data) {
    std::fclose(f);
    return 0;
  }
  size_t got = std::fread(data, 1, fileSize, f);
  std::fclose(f);
  if (got != fileSize) {
    std::free(data);
    return 0;
  }
  *buffer = data;
  *size = fileSize;
  return 1;
}

}  // namespace

int load_rom(const char* path, uint8_t** buffer, uint32_t* size) {
  if (starts_with_zip_signature(path)) return load_zip(path, buffer, size);
  return load_plain(path, buffer, size);
}
