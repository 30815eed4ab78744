// Save-state files: a player may load any file as a state, and a state that
// passes every check of the reader (right cartridge, length and checksum)
// can still hold anything. The target captures the state of a machine that
// has run one frame, applies the input's patches to it, wraps it in a header
// with the right identity and checksum, loads it and runs two frames.
//
// Input: records of four bytes, "region, offset (16-bit little-endian),
// value", each putting one byte into the block. Region % 4 picks where the
// offset counts from, so that the small fields are hit as often as the big
// memories: 0 the start (processor, then RAM), 1 the machine block's ports,
// sprites and sound channels, 2 what follows the machine block (colours,
// internal EEPROM, keys, counters), 3 anywhere (region / 4 gives the high
// bits). An input starting with "KEST" is instead written as the whole file,
// for the reader's own checks.
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "fuzz/fuzz_support.h"
#include "host/common/run_console.h"
#include "host/common/state_files.h"

namespace {

constexpr const char* STATE_PATH = "fuzz-state.bin";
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

void write_bytes(const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(STATE_PATH, "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Where the machine block (the ws block, copied whole) starts in a captured state:
// after the processor's fields, whose size this target does not assume.
size_t machine_block_offset(const std::vector<uint8_t>& block) {
  for (size_t at = 0; at + sizeof(WsState) <= block.size(); ++at)
    if (std::memcmp(block.data() + at, &run_machine().ws, sizeof(WsState)) == 0) return at;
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
  fuzz_setup();
  save_state_set_cartridge(run_machine(), image().data(), IMAGE_SIZE);
  fuzz_forget_saves();
  if (!fuzz_start_machine(image())) return 0;
  ws_runFrame(run_machine(), 1);

  std::vector<uint8_t> file;
  if (size >= 4 && std::memcmp(data, "KEST", 4) == 0) {
    file.assign(data, data + size);
  } else {
    // The header of a genuine state of this machine (written once: it
    // depends only on the cartridge), then the patched block.
    static std::vector<uint8_t> header;
    if (header.empty()) {
      if (!save_state_write(STATE_PATH)) return 0;
      FILE* f = std::fopen(STATE_PATH, "rb");
      if (!f) return 0;
      header.resize(SAVE_STATE_HEADER_SIZE);
      const size_t got = std::fread(header.data(), 1, header.size(), f);
      std::fclose(f);
      if (got != header.size()) {
        header.clear();
        return 0;
      }
    }
    file = header;
    file.resize(SAVE_STATE_HEADER_SIZE + machine_state_size(run_machine()));
    machine_state_capture(run_machine(), file.data() + SAVE_STATE_HEADER_SIZE);
    uint8_t* payload = file.data() + SAVE_STATE_HEADER_SIZE;
    const size_t payloadSize = machine_state_size(run_machine());
    static const size_t machine =
        machine_block_offset(std::vector<uint8_t>(payload, payload + payloadSize));
    for (size_t i = 0; i + 4 <= size; i += 4) {
      const auto offset = static_cast<uint16_t>(data[i + 1] | data[i + 2] << 8);
      payload[patch_offset(data[i], offset, machine, payloadSize)] = data[i + 3];
    }
    put_u32(file.data() + 24, static_cast<uint32_t>(crc32(0, payload, static_cast<uInt>(payloadSize))));
  }
  write_bytes(file);
  if (save_state_read(STATE_PATH)) {
    ws_runFrame(run_machine(), 0);
    ws_runFrame(run_machine(), 1);
  }
  fuzz_stop_machine();
  return 0;
}
