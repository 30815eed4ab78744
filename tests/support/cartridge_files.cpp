/*
 * Works out the name kest gives a cartridge's file, independently of kest's own code. The image is
 * read as kest would load it, unzipped if need be, and its CRC-32 joined to the shortened image
 * name.
 */
#include "support/cartridge_files.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include <unzip.h>

#include <vector>

#include "support/files.h"

namespace {

// The image as kest loads it: the file, or the first member of a zip.
std::vector<uint8_t> image_as_loaded(const std::string& path) {
  std::vector<uint8_t> bytes = read_file(path);
  // A zip is known by its first four bytes, not by its extension.
  if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K' || bytes[2] != 3 || bytes[3] != 4) return bytes;
  std::vector<uint8_t> member;
  unzFile zip = unzOpen(path.c_str());
  if (!zip) return member;
  unz_file_info info;
  if (unzGoToFirstFile(zip) == UNZ_OK &&
      unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
      unzOpenCurrentFile(zip) == UNZ_OK) {
    member.resize(info.uncompressed_size);
    const int n = unzReadCurrentFile(zip, member.data(), static_cast<unsigned>(member.size()));
    // A short read or an error code counts as unreadable, which gives an empty name in the end.
    if (n != static_cast<int>(member.size())) member.clear();
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return member;
}

}  // namespace

std::string cartridge_file(const std::string& home, const std::string& imagePath, const std::string& ext) {
  const std::vector<uint8_t> image = image_as_loaded(imagePath);
  if (image.empty()) return "";
  const auto crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size())));
  std::string stem = imagePath.substr(imagePath.rfind('/') + 1);
  const size_t dot = stem.rfind('.');
  // A dot at the start belongs to the name: ".hidden" keeps its whole stem.
  if (dot != std::string::npos && dot != 0) stem.resize(dot);
  // Cut to 242 bytes at a whole UTF-8 character, so the name fits in 255.
  if (stem.size() > 242) {
    // '-', eight digits and a four-character extension take 13 bytes, and 242 + 13 = 255.
    size_t cut = 242;
    while (cut > 0 && (static_cast<uint8_t>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "-%08x", crc);
  return kest_data_dir(home) + stem + hex + ext;
}

