// Save-state files: a player may load any file as a state, and a state that
// passes every check of the reader (right cartridge, length and checksum)
// can still hold anything. The target captures the state of a machine that
// has run one frame, applies the input's patches to it, wraps it in a header
// with the right identity and checksum, loads it into the console (where
// every check of a state file's bytes is made) and runs two frames.
//
// Input: records of four bytes, "region, offset (16-bit little-endian),
// value", each putting one byte into the block. Region % 4 picks where the
// offset counts from, so that the small fields are hit as often as the big
// memories: 0 the start (processor, then RAM), 1 the machine block's ports,
// sprites and sound channels, 2 what follows the machine block (colours,
// internal EEPROM, keys, counters), 3 anywhere (region / 4 gives the high
// bits). An input starting with "KEST" is instead taken as the whole state,
// for the reader's own checks.
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "fuzz/fuzz_console.h"

namespace {

constexpr uint32_t IMAGE_SIZE = 0x40000;
constexpr uint8_t SAVE_SRAM_256K = 0x04;

// Idle code (HLT, then a jump back to it) everywhere, with 256 KiB of SRAM
// so that the SRAM bank register has banks to choose between.
const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> img = [] {
    std::vector<uint8_t> bytes = fuzz_idle_image(IMAGE_SIZE);
    bytes[bytes.size() - FOOTER_SAVE_TYPE] = SAVE_SRAM_256K;
    return bytes;
  }();
  return img;
}

// Where the machine block (the ws block, copied whole) starts in a captured state:
// after the processor's fields, whose size this target does not assume.
size_t machine_block_offset(const std::vector<uint8_t>& block) {
  for (size_t at = 0; at + sizeof(WsState) <= block.size(); ++at)
    if (std::memcmp(block.data() + at, &fuzz_machine().ws, sizeof(WsState)) == 0) return at;
  return 0;
}

size_t patch_offset(uint8_t region, uint16_t offset, size_t machine, size_t total) {
  constexpr size_t PORTS = offsetof(WsState, ioPorts);
  constexpr size_t PORTS_TO_EEPROM = offsetof(WsState, cartEeprom) - PORTS;
  const size_t after = machine + sizeof(WsState);
  switch (region % 4) {
    case 0:
      return offset % total;
    case 1:
      return machine + PORTS + offset % PORTS_TO_EEPROM;
    case 2:
      return after < total ? after + offset % (total - after) : offset % total;
    default:
      return ((size_t(region) >> 2) << 16 | offset) % total;
  }
}

void put_u32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_power_on(image())) return 0;
  kest::Console& console = fuzz_console();
  ws_runFrame(fuzz_machine(), 1);

  std::vector<uint8_t> file;
  if (size >= 4 && std::memcmp(data, "KEST", 4) == 0) {
    file.assign(data, data + size);
  } else {
    // The header of a genuine state of this machine (taken once: it
    // depends only on the cartridge), then the patched block.
    static std::vector<uint8_t> header;
    if (header.empty()) {
      std::vector<uint8_t> whole(console.stateSize());
      if (whole.size() < SAVE_STATE_HEADER_SIZE || !console.saveState(whole)) return 0;
      header.assign(whole.begin(), whole.begin() + SAVE_STATE_HEADER_SIZE);
    }
    file = header;
    file.resize(SAVE_STATE_HEADER_SIZE + machine_state_size(fuzz_machine()));
    machine_state_capture(fuzz_machine(), file.data() + SAVE_STATE_HEADER_SIZE);
    uint8_t* payload = file.data() + SAVE_STATE_HEADER_SIZE;
    const size_t payloadSize = machine_state_size(fuzz_machine());
    static const size_t machine =
        machine_block_offset(std::vector<uint8_t>(payload, payload + payloadSize));
    for (size_t i = 0; i + 4 <= size; i += 4) {
      const auto offset = static_cast<uint16_t>(data[i + 1] | data[i + 2] << 8);
      payload[patch_offset(data[i], offset, machine, payloadSize)] = data[i + 3];
    }
    put_u32(file.data() + 24, static_cast<uint32_t>(crc32(0, payload, static_cast<uInt>(payloadSize))));
  }
  if (console.loadState(file)) {
    ws_runFrame(fuzz_machine(), 0);
    ws_runFrame(fuzz_machine(), 1);
  }
  fuzz_power_off();
  return 0;
}
