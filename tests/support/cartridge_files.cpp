#include "support/cartridge_files.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "kest/files.h"
#include "support/files.h"

std::string cartridge_file(const std::string& home, const std::string& imagePath, const std::string& ext) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (!load_rom(imagePath.c_str(), &image, &size)) return "";
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), image, size));
  std::free(image);
  std::string stem = imagePath.substr(imagePath.rfind('/') + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot != 0) stem.resize(dot);
  // Cut to 242 bytes at a whole UTF-8 character, so the name fits in 255.
  if (stem.size() > 242) {
    size_t cut = 242;
    while (cut > 0 && (static_cast<uint8_t>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "-%08x", crc);
  return kest_data_dir(home) + stem + hex + ext;
}

