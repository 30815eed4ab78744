// Port-write sequences: pairs of (port, value) bytes written through the
// processor's port path, with reads and whole frames in between.
#include <vector>

#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "fuzz/fuzz_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> image = fuzz_idle_image(0x20000);
  if (!fuzz_power_on(image)) return 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint8_t port = data[i];
    uint8_t value = data[i + 1];
    if (port == 0xFF && value == 0xFF) {
      ws_runFrame(fuzz_machine(), 1);
    } else if ((value & 0x0F) == 0x0F && (port & 1)) {
      (void)cpu_readport(fuzz_machine(), port);
    } else {
      cpu_writeport(fuzz_machine(), port | (static_cast<uint32_t>(value & 0x80) << 1), value);
    }
  }
  ws_runFrame(fuzz_machine(), 1);
  fuzz_power_off();
  return 0;
}
