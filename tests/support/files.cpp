/*
 * Gives tests their temporary folders, whole-file reading and writing, and the paths where
 * cartridges and kest's own files are found. Reading does not report errors: a missing file comes
 * back empty, so tests that care ask file_exists as well.
 */
#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kest-test-XXXXXX").string();
  // mkdtemp replaces the X's in place with a unique ending, hence the writable string. On failure
  // the path stays empty and the destructor does nothing.
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) {
    // Tests may leave read-only folders behind; make them writable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    // The iterator visits the contents but not the folder itself, which needs write permission too
    // before its entries can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string file_text(const std::string& path) {
  const auto bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moving on by one character finds overlaps: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<uint8_t> byte_pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The term i >> 8 keeps the pattern from repeating after 256 bytes: with seed 0, offset 0 holds
  // 0 and offset 256 holds 1.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

std::string rom_path(const std::string& name) {
  const std::string test = std::string(KEST_ROM_DIR) + "/" + name;
  // Test programs win over playable ones of the same name; a name found in neither folder gives
  // the playable path.
  if (file_exists(test)) return test;
  return std::string(KEST_PLAYABLE_ROM_DIR) + "/" + name;
}

std::string kest_data_dir(const std::string& home) { return home + "/data/kest/"; }

std::string eeprom_file(const std::string& home) { return kest_data_dir(home) + "swan.eep"; }
