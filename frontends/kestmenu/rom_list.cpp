/*
 * Keeps the launcher's ROM names in a fixed table and refills it from a directory. Each scan
 * starts from an empty table and packs accepted names from row 0, so the rows below rom_count are
 * the filled ones.
 */
#include "frontends/kestmenu/rom_list.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>

char rom_list[kRomListCapacity][kRomNameSize];
int rom_count = 0;

namespace {

constexpr const char* kRomSuffixes[] = {".wsc", ".ws", ".zip"};

bool ends_with(const char* name, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The length is tested first so that a name shorter than the suffix is never read before its
  // start.
  return length >= n && std::memcmp(name + length - n, suffix, n) == 0;
}

}  // namespace

bool is_rom_name(const char* name) {
  const size_t length = std::strlen(name);
  for (const char* suffix : kRomSuffixes)
    if (ends_with(name, length, suffix)) return true;
  return false;
}

void scan_rom_directory(const char* directory) {
  std::memset(rom_list, 0, sizeof rom_list);
  rom_count = 0;
  dirent** entries = nullptr;
  const int n = scandir(directory, &entries, nullptr, alphasort);
  if (n < 0) return;
  for (int i = 0; i < n; ++i) {
    const char* name = entries[i]->d_name;
    // The strict length test leaves room for the terminator, which keeps the strcpy within its
    // row.
    if (rom_count < kRomListCapacity && is_rom_name(name) && std::strlen(name) < size_t(kRomNameSize)) {
      std::strcpy(rom_list[rom_count], name);
      ++rom_count;
    }
    // scandir allocates each entry separately, so skipped ones are freed too.
    std::free(entries[i]);
  }
  std::free(entries);
}
