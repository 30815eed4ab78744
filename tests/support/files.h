// Files and folders for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);
// The whole file as text (empty when it cannot be read).
std::string file_text(const std::string& path);
// How many times what occurs in text, overlapping occurrences included.
size_t occurrences(const std::string& text, const std::string& what);
// size bytes that differ from their neighbours and from other seeds' runs, so
// a save cut short, shifted or mixed with another shows in a comparison.
std::vector<uint8_t> byte_pattern(size_t size, uint8_t seed);
// Path of a cartridge assembled by the build: test-roms/<name> for the test
// and benchmark programs, roms/<name> for the playable ones (the demo).
std::string rom_path(const std::string& name);

// Where the real kest binary, run from a test in working directory home,
// keeps its files (see test_home_environment): home/data/kest/.
std::string kest_data_dir(const std::string& home);
// The internal EEPROM file in that folder.
std::string eeprom_file(const std::string& home);
