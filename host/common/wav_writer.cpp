// Recording what the sound device plays: a plain RIFF/WAVE file of 16-bit
// stereo PCM at 44100 Hz. The length fields are patched at close and once a
// second while recording, so a run that is killed still leaves a file that
// players read up to the last patch.
#include "host/common/wav_writer.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/atomic_write.h"
#include "host/common/printable.h"

namespace {

constexpr uint32_t WAV_RATE = 44100;
constexpr uint16_t WAV_CHANNELS = 2;
constexpr uint16_t WAV_BITS = 16;
constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint32_t WAV_FRAME_BYTES = WAV_CHANNELS * WAV_BITS / 8;
constexpr uint32_t WAV_HEADER_BYTES = 44;
constexpr uint32_t RIFF_SIZE_OFFSET = 4;
constexpr uint32_t DATA_SIZE_OFFSET = 40;
constexpr uint32_t PATCH_INTERVAL_FRAMES = WAV_RATE;
// The data length field is 32 bits: recording stops before it would wrap.
constexpr uint64_t WAV_MAX_DATA_BYTES = 0xFFFFFFFFu - WAV_HEADER_BYTES;

// Samples go to the file as they lie in memory, which is the file's
// little-endian order on every host this builds for.
static_assert(std::endian::native == std::endian::little);

FILE* wavFile = nullptr;
char wavPath[1024];
uint64_t dataBytes = 0;
uint32_t framesSincePatch = 0;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

void fail(const char* what) {
  std::fprintf(stderr, "kest: WAV recording to %s stopped: %s failed (%s)\n", printable(wavPath).c_str(), what,
               std::strerror(errno));
  note_output_failure();
  std::fclose(wavFile);
  wavFile = nullptr;
}

bool write_header() {
  uint8_t h[WAV_HEADER_BYTES];
  std::memcpy(h, "RIFF", 4);
  put32(h + RIFF_SIZE_OFFSET, static_cast<uint32_t>(dataBytes + WAV_HEADER_BYTES - 8));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, WAV_FORMAT_PCM);
  put16(h + 22, WAV_CHANNELS);
  put32(h + 24, WAV_RATE);
  put32(h + 28, WAV_RATE * WAV_FRAME_BYTES);
  put16(h + 32, static_cast<uint16_t>(WAV_FRAME_BYTES));
  put16(h + 34, WAV_BITS);
  std::memcpy(h + 36, "data", 4);
  put32(h + DATA_SIZE_OFFSET, static_cast<uint32_t>(dataBytes));
  return std::fwrite(h, 1, sizeof h, wavFile) == sizeof h;
}

// Rewrites the header with the current lengths and returns to the end.
bool patch_lengths() {
  if (std::fseek(wavFile, 0, SEEK_SET) != 0) return false;
  if (!write_header()) return false;
  if (std::fseek(wavFile, 0, SEEK_END) != 0) return false;
  return std::fflush(wavFile) == 0;
}

}  // namespace

bool wav_open(const char* path) {
  if (wavFile) wav_close();
  std::snprintf(wavPath, sizeof wavPath, "%s", path);
  dataBytes = 0;
  framesSincePatch = 0;
  wavFile = std::fopen(path, "wb");
  if (!wavFile) {
    std::fprintf(stderr, "kest: cannot record WAV to %s: %s\n", printable(path).c_str(), std::strerror(errno));
    return false;
  }
  if (!write_header()) {
    fail("writing the header");
    return false;
  }
  return true;
}

void wav_append(const int16_t* frames, int n) {
  if (!wavFile || n <= 0) return;
  const uint64_t bytes = static_cast<uint64_t>(n) * WAV_FRAME_BYTES;
  if (dataBytes + bytes > WAV_MAX_DATA_BYTES) {
    errno = EFBIG;
    patch_lengths();
    fail("growing the file");
    return;
  }
  if (std::fwrite(frames, WAV_FRAME_BYTES, static_cast<size_t>(n), wavFile) !=
      static_cast<size_t>(n)) {
    fail("writing");
    return;
  }
  dataBytes += bytes;
  framesSincePatch += static_cast<uint32_t>(n);
  if (framesSincePatch >= PATCH_INTERVAL_FRAMES) {
    framesSincePatch = 0;
    if (!patch_lengths()) fail("updating the header");
  }
}

void wav_close() {
  if (!wavFile) return;
  if (!patch_lengths()) {
    fail("updating the header");
    return;
  }
  if (std::fclose(wavFile) != 0) {
    std::fprintf(stderr, "kest: WAV recording to %s: closing failed (%s)\n", printable(wavPath).c_str(),
                 std::strerror(errno));
    note_output_failure();
  }
  wavFile = nullptr;
}

bool wav_is_open() { return wavFile != nullptr; }
