// The whole machine running arbitrary cartridge bytes for a few frames: any
// instruction stream, any port writes, any DMA. The input is the last part
// of a one-bank image (reset vector and footer included); the rest is
// filled with a repeating copy of it, so jumps elsewhere run fuzzed code too.
#include <vector>

#include "core/ws/scanline.h"
#include "fuzz/fuzz_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x10000) return 0;
  std::vector<uint8_t> image(0x10000);
  for (size_t i = 0; i < image.size(); ++i) image[image.size() - 1 - i] = data[size - 1 - (i % size)];
  if (!fuzz_power_on(image)) return 0;
  for (int frame = 0; frame < 4; ++frame) ws_runFrame(fuzz_machine(), frame & 1);
  fuzz_power_off();
  return 0;
}
