// Save states. The machine is captured field by field through one list, so
// capture, restore and the block's size can never disagree.
#include "core/state/save_state.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/audio/sound.h"
#include "core/nec/address_interlock.h"
#include "core/nec/fetch.h"
#include "core/nec/modrm.h"
#include "core/nec/nec.h"
#include "core/nec/registers.h"
#include "core/ws/eeprom.h"
#include "core/ws/frame_loop.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/rtc.h"
#include "core/ws/state.h"
#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/common/regular_file.h"
#include "host/common/save_files.h"
#include "host/common/sound_ring.h"

namespace {

constexpr char MAGIC[8] = {'K', 'E', 'S', 'T', 'S', 'T', 'A', 'T'};
constexpr uint32_t MAX_LINEAR_ADDRESS = 0xFFFF0 + 0xFFFF;
constexpr uint32_t ONE_MEGABYTE_MASK = 0xFFFFF;
constexpr uint32_t SEGMENT_BASE_MASK = 0xFFFF0;
constexpr int32_t MAX_CARRY_CYCLES = 0x100000;

uint32_t cartridgeSize = 0;
uint32_t cartridgeCrc = 0;
bool cartridgeKnown = false;

// Every piece of machine state that a frame boundary leaves behind. What is
// left out is rebuilt on restore: the decoded tiles (every slot marked
// dirty), the bank table (from the bank ports), the sound mix buffers (empty
// between frames) and the sample ring (emptied).
template <class Visit>
void for_each_field(Visit&& visit) {
  // Processor: registers and lazy flags, the cycles the last slice overran,
  // the prefetch queue's refill point, where the last two instructions
  // started (for the address interlock), a repeated string instruction cut
  // short by the slice end, an open interrupt shadow, the idle-loop switch,
  // and the last effective address, which some register-operand forms read
  // back.
  NecProcessor& cpu = the_machine().cpu;
  visit(&cpu.I, sizeof cpu.I);
  visit(&cpu.ICount, sizeof cpu.ICount);
  visit(&cpu.fetch, sizeof cpu.fetch);
  visit(&cpu.decode, sizeof cpu.decode);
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
  visit(pWS, sizeof *pWS);
  visit(&the_machine().sound.state, sizeof the_machine().sound.state);
  // The display cache's colours and orientation.
  Display& display = the_machine().display;
  visit(&display.monoPaletteDirty, sizeof display.monoPaletteDirty);
  visit(display.paletteRgb, sizeof display.paletteRgb);
  visit(display.shadeRgb, sizeof display.shadeRgb);
  visit(display.schemeRgb, sizeof display.schemeRgb);
  visit(&display.verticalOrientation, sizeof display.verticalOrientation);
  // The console's own EEPROM, the keys latched for the next frame, the
  // cartridge clock (its time and the host time it runs beside, so that the
  // offset a program set comes back with it) and the frame counters.
  visit(internalEeprom, sizeof internalEeprom);
  visit(&ws_key, sizeof ws_key);
  visit(&rtcClock, sizeof rtcClock);
  visit(&frames_rendered, sizeof frames_rendered);
  visit(&frames_displayed, sizeof frames_displayed);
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

char lastRefusal[128];

bool refuse(const char* path, const char* reason) {
  std::fprintf(stderr, "kest: cannot load state %s: %s\n", printable(path).c_str(), reason);
  std::snprintf(lastRefusal, sizeof lastRefusal, "%s", reason);
  return false;
}

// The whole file, or false with *reason set. A FIFO or device is refused
// rather than waited on.
bool read_whole_file(const char* path, std::vector<uint8_t>* out, const char** reason) {
  std::FILE* f = fopen_regular(path, reason);
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  // A state is a few hundred KiB; anything much longer is not one, and is
  // not read to the end.
  const size_t limit = SAVE_STATE_HEADER_SIZE + machine_state_size() + 1;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->insert(out->end(), chunk, chunk + n);
    if (out->size() > limit) break;
  }
  const bool ok = !std::ferror(f);
  if (!ok) *reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

}  // namespace

void save_state_set_cartridge(const uint8_t* image, uint32_t size) {
  cartridgeSize = size;
  cartridgeCrc = crc_of(image, size);
  cartridgeKnown = true;
}

size_t machine_state_size() {
  if (!the_machine().created) return 0;
  size_t total = 0;
  for_each_field([&](void*, size_t size) { total += size; });
  return total;
}

void machine_state_capture(uint8_t* out) {
  // The quit request is a host matter: a state saved as the run ends must
  // not carry it into the next run.
  const uint32_t key = ws_key;
  ws_key &= ~KEY_QUIT;
  for_each_field([&](void* field, size_t size) {
    std::memcpy(out, field, size);
    out += size;
  });
  ws_key = key;
}

void machine_state_restore(const uint8_t* in) {
  for_each_field([&](void* field, size_t size) {
    std::memcpy(field, in, size);
    in += size;
  });
  Display& display = the_machine().display;
  std::memset(display.tileDirty, 1, sizeof display.tileDirty);
  // A file passes its checksum whatever it holds; the two fields that size
  // or steer the renderer's table walks are held to what the machine itself
  // can produce.
  if (pWS->spriteCount > WS_SPRITE_MAX) pWS->spriteCount = WS_SPRITE_MAX;
  display.verticalOrientation &= 1;
  // So are the processor's memory operand and cycle state: a linear address
  // never passes FFFF:FFFF (the word path's RAM test would wrap on
  // 0xFFFFFFFF), a segment base is a 16-bit segment times 16, and an overrun
  // or a refill point is a few lines at most (a huge one would overflow the
  // cycle count).
  NecProcessor& cpu = the_machine().cpu;
  if (cpu.EA > MAX_LINEAR_ADDRESS) cpu.EA &= ONE_MEGABYTE_MASK;
  cpu.prefix_base &= SEGMENT_BASE_MASK;
  if (cpu.ICount < -MAX_CARRY_CYCLES || cpu.ICount > MAX_CARRY_CYCLES) cpu.ICount = 0;
  if (cpu.fetch.origin < cpu.ICount - MAX_CARRY_CYCLES ||
      cpu.fetch.origin > cpu.ICount + MAX_CARRY_CYCLES) {
    cpu.fetch.origin = cpu.ICount;
  }
  cpu.repeatResumes &= 1;
  cpu.interruptShadow &= 1;
  if (cpu.decode.previous > NO_INSTRUCTION) cpu.decode.previous = NO_INSTRUCTION;
  if (cpu.decode.current > NO_INSTRUCTION) cpu.decode.current = NO_INSTRUCTION;
  ws_rtc_stateLoaded();

  const uint8_t* P = pWS->ioPorts;
  pWsRomMap[0] = pWS->ram;
  ws_mapSramBank(P[port::BANK_SRAM]);
  ws_mapRomBanksLinear(P[port::BANK_ROM_LINEAR]);
  ws_mapRomBank(2, P[port::BANK_ROM0]);
  ws_mapRomBank(3, P[port::BANK_ROM1]);
  // The processor's view of the code segment follows the restored CS and banks.
  nec_codeBanksChanged(the_machine());

  // A frame boundary: the mix buffers are empty and every channel starts at
  // the frame's first sample. What the ring still holds belongs to the
  // abandoned timeline; moving the write index back onto the read index
  // drops it without touching the sound thread's side.
  std::memset(&the_machine().sound.halSnd, 0, sizeof the_machine().sound.halSnd);
  ws_sound_stateLoaded(the_machine());
  snd_wr.store(snd_rd.load(std::memory_order_acquire), std::memory_order_release);

  // One frame due on the next pass, as at the start of a run, rather than a
  // catch-up burst for the time the machine was elsewhere.
  tiempoActual = ws_tickAtMs(ws_timerSource());
  tiempoAnterior = tiempoActual - 1;
}

size_t save_state_size() {
  if (!the_machine().created || !cartridgeKnown) return 0;
  return SAVE_STATE_HEADER_SIZE + machine_state_size();
}

bool save_state_encode(uint8_t* out) {
  if (!the_machine().created || !cartridgeKnown) return false;
  const size_t payloadSize = machine_state_size();
  uint8_t* const payload = out + SAVE_STATE_HEADER_SIZE;
  machine_state_capture(payload);
  std::memcpy(out, MAGIC, sizeof MAGIC);
  put_u32(out + 8, SAVE_STATE_VERSION);
  put_u32(out + 12, cartridgeSize);
  put_u32(out + 16, cartridgeCrc);
  put_u32(out + 20, static_cast<uint32_t>(payloadSize));
  put_u32(out + 24, crc_of(payload, payloadSize));
  return true;
}

bool save_state_decode(const uint8_t* data, size_t size, char* reason, size_t reasonSize) {
  auto refuse = [&](const char* why) {
    if (reasonSize) std::snprintf(reason, reasonSize, "%s", why);
    return false;
  };
  if (!the_machine().created || !cartridgeKnown) return refuse("no cartridge is running");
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
  if (get_u32(data + 12) != cartridgeSize || get_u32(data + 16) != cartridgeCrc)
    return refuse("saved from another cartridge");

  const size_t payloadSize = machine_state_size();
  const size_t claimed = get_u32(data + 20);
  if (claimed != payloadSize) return refuse("the file is damaged (wrong payload length)");
  if (size < SAVE_STATE_HEADER_SIZE + payloadSize) return refuse("the file is truncated");
  if (size > SAVE_STATE_HEADER_SIZE + payloadSize) return refuse("the file is damaged (data after the state)");
  const uint8_t* const payload = data + SAVE_STATE_HEADER_SIZE;
  if (crc_of(payload, payloadSize) != get_u32(data + 24))
    return refuse("the file is damaged (checksum mismatch)");

  machine_state_restore(payload);
  return true;
}

bool save_state_write(const char* path) {
  if (!the_machine().created || !cartridgeKnown) {
    std::fprintf(stderr, "kest: cannot save state %s: no cartridge is running\n", printable(path).c_str());
    note_output_failure();
    return false;
  }
  std::vector<uint8_t> file(save_state_size());
  save_state_encode(file.data());
  return write_file_atomically(path, file.data(), file.size()) != 0;
}

const char* save_state_refusal() { return lastRefusal; }

bool save_state_read(const char* path) {
  if (!the_machine().created || !cartridgeKnown) return refuse(path, "no cartridge is running");
  std::vector<uint8_t> file;
  const char* unreadable = nullptr;
  if (!read_whole_file(path, &file, &unreadable)) return refuse(path, unreadable);
  char reason[128];
  if (!save_state_decode(file.data(), file.size(), reason, sizeof reason)) return refuse(path, reason);
  return true;
}
