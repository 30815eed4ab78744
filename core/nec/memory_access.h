// How the processor reaches memory: reads through the bank table, writes
// through the machine's write path, the instruction stream at CS:IP and the
// stack in internal RAM.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/nec/address_interlock.h"
#include "core/nec/cycles.h"
#include "core/nec/fetch.h"
#include "core/nec/registers.h"
#include "core/ws/state.h"

// Linear addresses are segment * 16 + offset without masking (up to
// 0x10FFEF); they wrap at 20 bits, for reads through the bank index and for
// writes through write_byte, so a store to FFFF:0020 lands in RAM at
// 0x00010. Words whose two bytes lie in order in host memory are moved with
// one access (the host is little-endian, as the register block already
// requires).
inline constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
inline uint8_t read_byte(uint32_t a) { return pWsRomMap[(a >> 16) & 0xF][a & 0xFFFF]; }
// A word at two consecutive linear addresses is two byte reads; when both
// bytes lie in one bank (all but offset 0xFFFF) they come from one bank
// pointer.
inline uint16_t read_word(uint32_t a) {
  const uint32_t offset = a & 0xFFFF;
  if (offset != 0xFFFF) [[likely]] {
    uint16_t v;
    std::memcpy(&v, pWsRomMap[(a >> 16) & 0xF] + offset, sizeof v);
    return v;
  }
  return static_cast<uint16_t>(read_byte(a) | (read_byte(a + 1) << 8));
}
inline void write_byte(uint32_t a, uint8_t v) { cpu_writemem20(a & ADDRESS_MASK, v); }
// A word is two byte writes. Both bytes in the plain RAM below the tiles
// (the common case: variables) are stored at once; anything else goes
// through the machine's write path byte by byte, out of line.
void write_word_bytes(uint32_t a, uint16_t v);
inline void write_word(uint32_t a, uint16_t v) {
  if (a + 1 < WS_TILE_RAM_BEGIN) [[likely]] {
    std::memcpy(pWS->ram + a, &v, sizeof v);
    return;
  }
  write_word_bytes(a, v);
}

// A word at a segment's offset 0xFFFF is split: the processor adds 1 to the
// offset (wrapping at 16 bits) before it adds the segment, so the second
// byte comes from offset 0x0000 of the same segment. This holds for data,
// the stack, strings and far pointers alike.
inline constexpr uint16_t LAST_OFFSET = 0xFFFF;
inline uint16_t read_word_at(uint32_t base, uint16_t offset) {
  if (offset != LAST_OFFSET) [[likely]] return read_word(base + offset);
  return static_cast<uint16_t>(read_byte(base + LAST_OFFSET) | (read_byte(base) << 8));
}
inline void write_word_at(uint32_t base, uint16_t offset, uint16_t v) {
  if (offset != LAST_OFFSET) [[likely]] {
    write_word(base + offset, v);
    return;
  }
  write_byte(base + LAST_OFFSET, static_cast<uint8_t>(v));
  write_byte(base, static_cast<uint8_t>(v >> 8));
}

inline uint32_t seg_base(int s) { return static_cast<uint32_t>(I.sregs[s]) << 4; }

// The instruction stream. Handlers work on a host pointer `pc` to the next
// byte of the instruction stream, passed in and handed back, so that the
// instruction pointer stays in a host register between instructions instead
// of being loaded and stored for every byte. IP is (pc - nec_codeBase) & 0xFFFF
// and is written back to I.ip whenever something outside the processor may
// look at it or move it (see call_out), and at the end of every slice.
//
// Two ways to view the code segment:
// - the window: nec_codeBase is the host address of CS:0000 and bytes are
//   read straight from it, as far as the segment lies in one host block
//   (to the end of the bank it starts in, or all 64 KiB when it starts on a
//   bank boundary or spans two image banks mapped back to back);
// - the bounce buffer: for an instruction starting so near the end of that
//   block that its bytes could run past it (or wrap round to offset 0), the
//   run loop copies the next CODE_BYTES_AHEAD bytes at CS:IP (wrapping, each
//   through the bank table) into a small buffer before the instruction runs.
// The run loop takes the bounce path whenever pc is at or above
// nec_fastLimit; that is 0 (always) while no window exists.
inline constexpr uint32_t CODE_BYTES_AHEAD = 32;  // more than the longest prefixed instruction
extern uintptr_t nec_codeBase;
extern uintptr_t nec_fastLimit;
// Rebuilds the view after CS or the bank table changed.
void nec_refreshCodeWindow();
// The pointer to run the instruction at pc from: pc itself inside the
// window, else a freshly filled bounce buffer.
const uint8_t* nec_codeAhead(const uint8_t* pc);

inline uint16_t ip_of(const uint8_t* pc) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pc) - nec_codeBase);
}
// The pointer for IP ip. Outside the window it is only a number that the run
// loop turns back into ip_of(); it is never read through.
inline const uint8_t* code_at(uint16_t ip) {
  return reinterpret_cast<const uint8_t*>(nec_codeBase + ip);
}
inline bool in_fast_window(const uint8_t* pc) {
  return reinterpret_cast<uintptr_t>(pc) < nec_fastLimit;
}

inline uint8_t fetch(const uint8_t*& pc) { return *pc++; }
inline uint16_t fetch_word(const uint8_t*& pc) {
  uint16_t w;
  std::memcpy(&w, pc, sizeof w);
  pc += 2;
  return w;
}

inline void set_cs(uint16_t v) {
  I.sregs[CS] = v;
  nec_refreshCodeWindow();
}
// A transfer of control to ip, once the instruction's cycles are charged:
// the prefetch queue starts again there.
inline const uint8_t* jump_to(uint16_t ip) {
  refill_queue_at(ip);
  forget_previous_instruction();
  return code_at(ip);
}
// A far transfer: the pointer to CS:ip in the new segment.
inline const uint8_t* far_jump(uint16_t cs, uint16_t ip) {
  set_cs(cs);
  return jump_to(ip);
}

// Anything outside the processor that may read IP, take an interrupt (which
// pushes IP and moves CS:IP) or remap the banks the code is read from: I.ip
// is written back first and pc is rebuilt from it afterwards.
template <class Call>
inline const uint8_t* call_out(const uint8_t* pc, Call&& call) {
  I.ip = ip_of(pc);
  call();
  return code_at(I.ip);
}
// An interrupt the instruction itself raises (INT, a divide error, BOUND):
// the pushed IP is that of the next instruction, pc.
inline const uint8_t* raise_interrupt(const uint8_t* pc, int number) {
  return call_out(pc, [number] { nec_interrupt(number); });
}

// The stack lives in internal RAM and is written directly, without the
// machine's write effects. A word that does not lie whole in RAM below
// linear 0x10000 (SS:SP near the top of the space, the high byte of a word
// at RAM offset 0xFFFF, or SP = 0xFFFF, whose second byte is SS:0000) goes
// through the segment-relative word path instead, so the RAM buffer is
// never overrun.
inline uint16_t stack_read(uint16_t offset) {
  const uint32_t base = seg_base(SS);
  const uint32_t a = base + offset;
  if (a < 0xFFFF) [[likely]] {
    uint16_t v;
    std::memcpy(&v, pWsRomMap[0] + a, sizeof v);
    return v;
  }
  return read_word_at(base, offset);
}
inline void stack_write(uint16_t offset, uint16_t v) {
  const uint32_t base = seg_base(SS);
  const uint32_t a = base + offset;
  if (a < 0xFFFF) [[likely]] {
    std::memcpy(pWsRomMap[0] + a, &v, sizeof v);
    return;
  }
  write_word_at(base, offset, v);
}

inline void push(uint16_t v) {
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - 2);
  stack_write(I.regs[SP], v);
}
inline uint16_t pop() {
  const uint16_t v = stack_read(I.regs[SP]);
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + 2);
  return v;
}
