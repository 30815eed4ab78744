// Cartridge loading from arbitrary bytes: plain images and zip archives,
// including archives whose headers lie about sizes.
//
// Raw bytes rarely make an archive that gets past its own directory, so an
// input that starts with "KZ" describes one instead, which the target builds:
//
//   "KZ" flags:u8 banks:u8 field[4]:u32le crcXor:u32le cut:u16le payload...
//
// The member holds the payload repeated to banks % 5 whole 64 KiB banks (0:
// the payload alone), stored or deflated (flags bit 4). Flags bits 0-3 make
// the central compressed size, the central uncompressed size, the local
// compressed size and the local uncompressed size take field[i] in place of
// the true value (huge, negative as a signed number, or a lie either way);
// crcXor spoils the checksum; bit 5 puts a directory entry before the image;
// cut bytes are cut off the end of the finished archive.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/common/files.h"

namespace {

constexpr uint32_t BANK = 0x10000;
constexpr size_t HEADER_SIZE = 2 + 1 + 1 + 16 + 4 + 2;
constexpr uint8_t FLAG_DEFLATE = 0x10;
constexpr uint8_t FLAG_DIRECTORY_FIRST = 0x20;

struct Reader {
  const uint8_t* p;
  uint32_t u8() { return *p++; }
  uint32_t u16() { return u8() | u8() << 8; }
  uint32_t u32() { return u16() | u16() << 16; }
};

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Sizes {
  uint32_t compressed;
  uint32_t uncompressed;
};

std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& in) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One member's local header and data; its central entry goes to `central`.
void add_member(std::vector<uint8_t>& zip, std::vector<uint8_t>& central, const char* name,
                uint16_t method, uint32_t crc, const std::vector<uint8_t>& data, Sizes local,
                Sizes listed) {
  const auto offset = static_cast<uint32_t>(zip.size());
  const auto nameLength = static_cast<uint16_t>(std::strlen(name));
  put32(zip, 0x04034B50);
  put16(zip, 20);
  put16(zip, 0);
  put16(zip, method);
  put32(zip, 0);
  put32(zip, crc);
  put32(zip, local.compressed);
  put32(zip, local.uncompressed);
  put16(zip, nameLength);
  put16(zip, 0);
  zip.insert(zip.end(), name, name + nameLength);
  zip.insert(zip.end(), data.begin(), data.end());

  put32(central, 0x02014B50);
  put16(central, 20);
  put16(central, 20);
  put16(central, 0);
  put16(central, method);
  put32(central, 0);
  put32(central, crc);
  put32(central, listed.compressed);
  put32(central, listed.uncompressed);
  put16(central, nameLength);
  put16(central, 0);
  put16(central, 0);
  put16(central, 0);
  put16(central, 0);
  put32(central, 0);
  put32(central, offset);
  central.insert(central.end(), name, name + nameLength);
}

std::vector<uint8_t> build_archive(const uint8_t* data, size_t size) {
  Reader r{data + 2};
  const uint32_t flags = r.u8();
  const uint32_t banks = r.u8() % 5;
  uint32_t field[4];
  for (uint32_t& f : field) f = r.u32();
  const uint32_t crcXor = r.u32();
  const uint32_t cut = r.u16();
  const uint8_t* payload = data + HEADER_SIZE;
  const size_t payloadSize = size - HEADER_SIZE;

  std::vector<uint8_t> image(banks ? banks * BANK : payloadSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = payloadSize ? payload[i % payloadSize] : 0;
  const bool deflated = flags & FLAG_DEFLATE;
  const std::vector<uint8_t> body = deflated ? raw_deflate(image) : image;
  const auto crc = static_cast<uint32_t>(
      crc32(0, image.data(), static_cast<uInt>(image.size())) ^ crcXor);

  const Sizes truth{static_cast<uint32_t>(body.size()), static_cast<uint32_t>(image.size())};
  const Sizes listed{flags & 1 ? field[0] : truth.compressed, flags & 2 ? field[1] : truth.uncompressed};
  const Sizes local{flags & 4 ? field[2] : truth.compressed, flags & 8 ? field[3] : truth.uncompressed};

  std::vector<uint8_t> zip;
  std::vector<uint8_t> central;
  uint16_t entries = 0;
  if (flags & FLAG_DIRECTORY_FIRST) {
    add_member(zip, central, "dir/", 0, 0, {}, {0, 0}, {0, 0});
    ++entries;
  }
  add_member(zip, central, "game.ws", deflated ? 8 : 0, crc, body, local, listed);
  ++entries;
  const auto centralOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  put32(zip, 0x06054B50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, entries);
  put16(zip, entries);
  put32(zip, static_cast<uint32_t>(central.size()));
  put32(zip, centralOffset);
  put16(zip, 0);
  zip.resize(zip.size() - (cut < zip.size() ? cut : 0));
  return zip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  std::vector<uint8_t> file;
  if (size >= HEADER_SIZE && data[0] == 'K' && data[1] == 'Z') {
    file = build_archive(data, size);
  } else {
    file.assign(data, data + size);
  }
  const char* path = "fuzz-image.bin";
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
  if (load_rom(path, &buffer, &length)) {
    // Touch the whole buffer so that a wrong size shows up under the sanitizers.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = sum + buffer[i];
  }
  std::free(buffer);
  return 0;
}
