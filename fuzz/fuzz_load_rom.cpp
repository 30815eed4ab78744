// Cartridge loading from arbitrary bytes: plain images and zip archives,
// including archives whose headers lie about sizes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "kest/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  const char* path = "fuzz-image.bin";
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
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
