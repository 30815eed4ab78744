// The console's own EEPROM (owner data, settings), kept as a file in the
// front end's save folder (its system folder when it has none): one for all
// cartridges, as one console serves them all.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// "<folder>/kest/swan.eep", or empty when the folder is unknown.
std::string eeprom_file_path(const char* folder);
// The file's bytes when it is a regular file of exactly size bytes; empty
// otherwise.
std::vector<uint8_t> eeprom_file_read(const std::string& path, size_t size);
// Writes the file whole or not at all (its folder made when missing); false
// with the reason when the file was left as it was.
bool eeprom_file_write(const std::string& path, std::span<const uint8_t> bytes, std::string* reason);
