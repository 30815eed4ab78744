// Save-file contents of any length: the input becomes the internal EEPROM
// file and the cartridge save file, which the machine loads at creation,
// writes back while it runs once the data has changed, and at shut-down.
#include <cstdio>
#include <vector>

#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "fuzz/fuzz_support.h"
#include "host/common/machine_saves.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"

namespace {
void write_bytes(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  if (size == 0) return 0;
  // The first byte picks the cartridge's save type from the footer's list.
  static const uint8_t saveTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x50};
  std::vector<uint8_t> image(0x10000, 0x90);
  image[image.size() - 5] = saveTypes[data[0] & 7];
  std::snprintf(roms_name, sizeof roms_name, "%s", "fuzzgame");
  write_bytes("swan.eep", data + 1, size - 1);
  write_bytes("fuzzgame.srm", data + 1, size - 1);
  if (!fuzz_start_machine(image)) return 0;
  ws_runFrame(run_machine(), 1);
  // A change in the first byte of each, as a game would make, and the
  // periodic write-back of changed data.
  run_machine().internalEeprom[0] ^= 1;
  if (run_machine().sramAddressMask) run_machine().ws.sram[0] ^= 1;
  if (run_machine().eEepromAddressMask) run_machine().ws.cartEeprom[0] ^= 1;
  machine_saves_flush(run_console());
  machine_saves_flush(run_console());
  fuzz_stop_machine();
  return 0;
}
