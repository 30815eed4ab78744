// Save states. The machine is captured field by field through one list, so
// capture, restore and the block's size can never disagree.
#include "core/state/save_state.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/audio/sound.h"
#include "core/gpu/gpu.h"
#include "core/nec/address_interlock.h"
#include "core/nec/fetch.h"
#include "core/nec/modrm.h"
#include "core/nec/nec.h"
#include "core/nec/registers.h"
#include "core/ws/eeprom.h"
#include "core/ws/frame_loop.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/rtc.h"
#include "core/ws/state.h"

namespace {

constexpr char MAGIC[8] = {'K', 'E', 'S', 'T', 'S', 'T', 'A', 'T'};
constexpr uint32_t MAX_LINEAR_ADDRESS = 0xFFFF0 + 0xFFFF;
constexpr uint32_t ONE_MEGABYTE_MASK = 0xFFFFF;
constexpr uint32_t SEGMENT_BASE_MASK = 0xFFFF0;
constexpr int32_t MAX_CARRY_CYCLES = 0x100000;

// Every piece of machine state that a frame boundary leaves behind. What is
// left out is rebuilt on restore: the decoded tiles (every slot marked
// dirty), the bank table (from the bank ports), and the sound mix buffers (empty
// between frames).
// M is Machine or const Machine, the visitor taking void* or const void*.
template <class M, class Visit>
void for_each_field(M& m, Visit&& visit) {
  // Processor: registers and lazy flags, the cycles the last slice overran,
  // the prefetch queue's refill point, where the last two instructions
  // started (for the address interlock), a repeated string instruction cut
  // short by the slice end, an open interrupt shadow, the idle-loop switch,
  // and the last effective address, which some register-operand forms read
  // back.
  auto& cpu = m.cpu;
  visit(&cpu.I, sizeof cpu.I);
  visit(&cpu.ICount, sizeof cpu.ICount);
  // The refill point and the instruction starts without the code base they
  // carry while the machine runs (restored with none: machine_state_restore).
  if constexpr (std::is_const_v<M>) {
    const uint32_t base = code_base_low(m);
    const NecFetch fetch{cpu.fetch.origin - base};
    const NecDecode decode{cpu.decode.previous - base, cpu.decode.current - base};
    visit(&fetch, sizeof fetch);
    visit(&decode, sizeof decode);
  } else {
    visit(&cpu.fetch, sizeof cpu.fetch);
    visit(&cpu.decode, sizeof cpu.decode);
  }
  visit(&cpu.repeatResumes, sizeof cpu.repeatResumes);
  visit(&cpu.interruptShadow, sizeof cpu.interruptShadow);
  visit(&cpu.no_interrupt, sizeof cpu.no_interrupt);
  visit(&cpu.EA, sizeof cpu.EA);
  visit(&cpu.EO, sizeof cpu.EO);
  visit(&cpu.E16, sizeof cpu.E16);
  visit(&cpu.seg_prefix, sizeof cpu.seg_prefix);
  visit(&cpu.prefix_base, sizeof cpu.prefix_base);
  // The machine: RAM, ports, sprites, cartridge save memory; the sound
  // channels.
  visit(&m.ws, sizeof m.ws);
  visit(&m.sound.state, sizeof m.sound.state);
  // The display cache's colours and orientation.
  auto& display = m.display;
  visit(&display.monoPaletteDirty, sizeof display.monoPaletteDirty);
  visit(display.paletteRgb, sizeof display.paletteRgb);
  visit(display.shadeRgb, sizeof display.shadeRgb);
  visit(display.schemeRgb, sizeof display.schemeRgb);
  visit(&display.verticalOrientation, sizeof display.verticalOrientation);
  // The console's own EEPROM, the keys latched for the next frame, the
  // cartridge clock (its time and the host time it runs beside, so that the
  // offset a program set comes back with it) and the frame counters.
  visit(m.internalEeprom, sizeof m.internalEeprom);
  visit(&m.key, sizeof m.key);
  visit(&m.rtcClock, sizeof m.rtcClock);
  visit(&m.framesRendered, sizeof m.framesRendered);
  visit(&m.framesDisplayed, sizeof m.framesDisplayed);
}

void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t crc_of(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; images and payloads are far below 4 GiB.
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

}  // namespace

void save_state_set_cartridge(Machine& m, const uint8_t* image, uint32_t size) {
  m.stateImageSize = size;
  m.stateImageCrc = crc_of(image, size);
  m.stateImageKnown = true;
}

size_t machine_state_size(const Machine& m) {
  if (!m.created) return 0;
  size_t total = 0;
  for_each_field(m, [&](const void*, size_t size) { total += size; });
  return total;
}

void machine_state_capture(const Machine& m, uint8_t* out) {
  for_each_field(m, [&](const void* field, size_t size) {
    std::memcpy(out, field, size);
    out += size;
  });
}

void machine_state_restore(Machine& m, const uint8_t* in) {
  for_each_field(m, [&](void* field, size_t size) {
    std::memcpy(field, in, size);
    in += size;
  });
  Display& display = m.display;
  ws_tileCache_markAll(display);
  // A file passes its checksum whatever it holds; the two fields that size
  // or steer the renderer's table walks are held to what the machine itself
  // can produce.
  if (m.ws.spriteCount > WS_SPRITE_MAX) m.ws.spriteCount = WS_SPRITE_MAX;
  display.verticalOrientation &= 1;
  // So are the processor's memory operand and cycle state: a linear address
  // never passes FFFF:FFFF (the word path's RAM test would wrap on
  // 0xFFFFFFFF), a segment base is a 16-bit segment times 16, and an overrun
  // or a refill point is a few lines at most (a huge one would overflow the
  // cycle count).
  NecProcessor& cpu = m.cpu;
  if (cpu.EA > MAX_LINEAR_ADDRESS) cpu.EA &= ONE_MEGABYTE_MASK;
  cpu.prefix_base &= SEGMENT_BASE_MASK;
  refresh_register_memos(m);
  if (cpu.ICount < -MAX_CARRY_CYCLES || cpu.ICount > MAX_CARRY_CYCLES) cpu.ICount = 0;
  const auto origin = static_cast<int32_t>(cpu.fetch.origin);
  if (origin < cpu.ICount - MAX_CARRY_CYCLES || origin > cpu.ICount + MAX_CARRY_CYCLES) {
    cpu.fetch.origin = static_cast<uint32_t>(cpu.ICount);
  }
  cpu.repeatResumes &= 1;
  cpu.interruptShadow &= 1;
  if (cpu.decode.previous > NO_INSTRUCTION) cpu.decode.previous = NO_INSTRUCTION;
  if (cpu.decode.current > NO_INSTRUCTION) cpu.decode.current = NO_INSTRUCTION;
  // Those three are held without a code base: the window below takes them
  // from none.
  cpu.codeBase = 0;
  ws_rtc_stateLoaded(m);

  const uint8_t* P = m.ws.ioPorts;
  m.romMap[0] = m.ws.ram;
  ws_mapSramBank(m, P[port::BANK_SRAM]);
  ws_mapRomBanksLinear(m, P[port::BANK_ROM_LINEAR]);
  ws_mapRomBank(m, 2, P[port::BANK_ROM0]);
  ws_mapRomBank(m, 3, P[port::BANK_ROM1]);
  // The processor's view of the code segment follows the restored CS and banks.
  nec_codeBanksChanged(m);

  // A frame boundary: the mix buffers are empty and every channel starts at
  // the frame's first sample.
  std::memset(&m.sound.halSnd, 0, sizeof m.sound.halSnd);
  ws_sound_stateLoaded(m);
}

size_t save_state_size(const Machine& m) {
  if (!m.created || !m.stateImageKnown) return 0;
  return SAVE_STATE_HEADER_SIZE + machine_state_size(m);
}

bool save_state_encode(const Machine& m, uint8_t* out) {
  if (!m.created || !m.stateImageKnown) return false;
  const size_t payloadSize = machine_state_size(m);
  uint8_t* const payload = out + SAVE_STATE_HEADER_SIZE;
  machine_state_capture(m, payload);
  std::memcpy(out, MAGIC, sizeof MAGIC);
  put_u32(out + 8, SAVE_STATE_VERSION);
  put_u32(out + 12, m.stateImageSize);
  put_u32(out + 16, m.stateImageCrc);
  put_u32(out + 20, static_cast<uint32_t>(payloadSize));
  put_u32(out + 24, crc_of(payload, payloadSize));
  return true;
}

bool save_state_decode(Machine& m, const uint8_t* data, size_t size, char* reason, size_t reasonSize) {
  auto refuse = [&](const char* why) {
    if (reasonSize) std::snprintf(reason, reasonSize, "%s", why);
    return false;
  };
  if (!m.created || !m.stateImageKnown) return refuse("no cartridge is running");
  if (size == 0) return refuse("the file is empty");
  const size_t magicSeen = size < sizeof MAGIC ? size : sizeof MAGIC;
  if (std::memcmp(data, MAGIC, magicSeen) != 0) return refuse("not a kest state file");
  if (size < SAVE_STATE_HEADER_SIZE) return refuse("the file is truncated");

  const uint32_t version = get_u32(data + 8);
  if (version != SAVE_STATE_VERSION) {
    char why[96];
    std::snprintf(why, sizeof why, "made by another version of kest (state format %u, this one reads %u)",
                  version, SAVE_STATE_VERSION);
    return refuse(why);
  }
  if (get_u32(data + 12) != m.stateImageSize || get_u32(data + 16) != m.stateImageCrc)
    return refuse("saved from another cartridge");

  const size_t payloadSize = machine_state_size(m);
  const size_t claimed = get_u32(data + 20);
  if (claimed != payloadSize) return refuse("the file is damaged (wrong payload length)");
  if (size < SAVE_STATE_HEADER_SIZE + payloadSize) return refuse("the file is truncated");
  if (size > SAVE_STATE_HEADER_SIZE + payloadSize) return refuse("the file is damaged (data after the state)");
  const uint8_t* const payload = data + SAVE_STATE_HEADER_SIZE;
  if (crc_of(payload, payloadSize) != get_u32(data + 24))
    return refuse("the file is damaged (checksum mismatch)");

  machine_state_restore(m, payload);
  return true;
}
