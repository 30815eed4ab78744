// Building real zip archives in tests, through minizip's zip interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
  std::string name;            // a name ending in '/' is a directory entry
  std::vector<uint8_t> data;
  bool deflate = true;
  // The uncompressed size and CRC to claim in the headers instead of the
  // true ones (-1: the true ones), for archives that lie. When either is
  // given, data is written as it is: already deflated if deflate is set.
  int64_t claimedSize = -1;
  int64_t claimedCrc = -1;
};

// Writes the members in order; false when minizip reports an error.
bool write_zip(const std::string& path, const std::vector<ZipMember>& members);

// Data deflated as a zip member holds it (raw deflate, no zlib header), for
// members written with claimed sizes.
std::vector<uint8_t> zip_deflate_raw(const std::vector<uint8_t>& data);

// CRC-32 of data, as zip headers hold it.
uint32_t zip_crc(const std::vector<uint8_t>& data);
