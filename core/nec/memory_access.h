// How the processor reaches memory: reads from internal RAM at once and
// elsewhere through the bank table, writes through the machine's write path
// (plain RAM below the tiles at once), the instruction stream at CS:IP and
// the stack in internal RAM.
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
// The word of internal RAM at linear address a (at most 0xFFFE), moved with
// one access.
inline uint16_t load_ram_word(const Machine& m, uint32_t a) {
  uint16_t v;
  std::memcpy(&v, m.ws.ram + a, sizeof v);
  return v;
}
inline void store_ram_word(Machine& m, uint32_t a, uint16_t v) {
  std::memcpy(m.ws.ram + a, &v, sizeof v);
}
// Most data reads are of RAM, bank 0: read there at once, without the bank
// table.
inline uint8_t read_byte(Machine& m, uint32_t a) {
  if (a < WS_RAM_SIZE) [[likely]] return m.ws.ram[a];
  return m.romMap[(a >> 16) & 0xF][a & 0xFFFF];
}
// A word at two consecutive linear addresses is two byte reads; when both
// bytes lie in one bank (all but offset 0xFFFF) they come from one bank
// pointer.
inline uint16_t read_word(Machine& m, uint32_t a) {
  const uint32_t offset = a & 0xFFFF;
  if (offset != 0xFFFF) [[likely]] {
    uint16_t v;
    std::memcpy(&v, m.romMap[(a >> 16) & 0xF] + offset, sizeof v);
    return v;
  }
  return static_cast<uint16_t>(read_byte(m, a) | (read_byte(m, a + 1) << 8));
}
inline void write_byte(Machine& m, uint32_t a, uint8_t v) { cpu_writemem20(m, a & ADDRESS_MASK, v); }
// Both bytes of the word at linear address a lie in the plain RAM below the
// tiles. Written against the last such address, not as a + 1 < the tiles,
// which would have the compiler form a + 1 first to honour a wrap that
// linear addresses (at most 0x10FFEF) never make.
inline bool word_below_tiles(uint32_t a) { return a <= WS_TILE_RAM_BEGIN - 2; }
// A word is two byte writes. Both bytes in the plain RAM below the tiles
// (the common case: variables) are stored at once; anything else goes
// through the machine's write path byte by byte, out of line.
void write_word_bytes(Machine& m, uint32_t a, uint16_t v);
inline void write_word(Machine& m, uint32_t a, uint16_t v) {
  if (word_below_tiles(a)) [[likely]] {
    store_ram_word(m, a, v);
    return;
  }
  write_word_bytes(m, a, v);
}

// A word at a segment's offset 0xFFFF is split: the processor adds 1 to the
// offset (wrapping at 16 bits) before it adds the segment, so the second
// byte comes from offset 0x0000 of the same segment. This holds for data,
// the stack, strings and far pointers alike.
// A word whose linear address lies below 0xFFFF is whole in RAM (bank 0)
// and, as the address is at least the offset, not at offset 0xFFFF: it is
// read at once; one below the tiles is also stored at once.
inline constexpr uint16_t LAST_OFFSET = 0xFFFF;
inline uint16_t read_word_at(Machine& m, uint32_t base, uint16_t offset) {
  const uint32_t a = base + offset;
  if (a < LAST_OFFSET) [[likely]] return load_ram_word(m, a);
  if (offset != LAST_OFFSET) return read_word(m, a);
  return static_cast<uint16_t>(read_byte(m, base + LAST_OFFSET) | (read_byte(m, base) << 8));
}
// The word that is not both in plain RAM and off offset 0xFFFF.
void write_word_at_elsewhere(Machine& m, uint32_t base, uint16_t offset, uint16_t v);
inline void write_word_at(Machine& m, uint32_t base, uint16_t offset, uint16_t v) {
  const uint32_t a = base + offset;
  if (word_below_tiles(a)) [[likely]] {
    store_ram_word(m, a, v);
    return;
  }
  write_word_at_elsewhere(m, base, offset, v);
}

inline uint32_t seg_base(Machine& m, int s) { return static_cast<uint32_t>(m.cpu.I.sregs[s]) << 4; }

// The instruction stream. Handlers work on a host pointer `pc` to the next
// byte of the instruction stream, passed in and handed back, so that the
// instruction pointer stays in a host register between instructions instead
// of being loaded and stored for every byte. IP is (pc - codeBase) & 0xFFFF
// and is written back to I.ip whenever something outside the processor may
// look at it or move it (see call_out), and at the end of every slice.
//
// Two ways to view the code segment:
// - the window: codeBase is the host address of CS:0000 and bytes are
//   read straight from it, as far as the segment lies in one host block
//   (to the end of the bank it starts in, or all 64 KiB when it starts on a
//   bank boundary or spans two image banks mapped back to back);
// - the bounce buffer: for an instruction starting so near the end of that
//   block that its bytes could run past it (or wrap round to offset 0), the
//   run loop copies the next CODE_BYTES_AHEAD bytes at CS:IP (wrapping, each
//   through the bank table) into a small buffer before the instruction runs.
// The run loop takes the bounce path whenever pc is at or above
// fastLimit; that is 0 (always) while no window exists.
// Rebuilds the view after CS or the bank table changed.
void nec_refreshCodeWindow(Machine& m);
// The pointer to run the instruction at pc from: pc itself inside the
// window, else a freshly filled bounce buffer.
const uint8_t* nec_codeAhead(Machine& m, const uint8_t* pc);

inline uint16_t ip_of(Machine& m, const uint8_t* pc) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pc) - m.cpu.codeBase);
}
// The pointer for IP ip. Outside the window it is only a number that the run
// loop turns back into ip_of(); it is never read through.
inline const uint8_t* code_at(Machine& m, uint16_t ip) {
  return reinterpret_cast<const uint8_t*>(m.cpu.codeBase + ip);
}
inline bool in_fast_window(Machine& m, const uint8_t* pc) {
  return reinterpret_cast<uintptr_t>(pc) < m.cpu.fastLimit;
}

inline uint8_t fetch(const uint8_t*& pc) { return *pc++; }
inline uint16_t fetch_word(const uint8_t*& pc) {
  uint16_t w;
  std::memcpy(&w, pc, sizeof w);
  pc += 2;
  return w;
}

// Loading CS with the value it holds keeps the view: it was rebuilt when CS
// or the bank table last changed (every change of the table rebuilds it).
// An interrupt's entry and its IRET often stay in one segment.
inline void set_cs(Machine& m, uint16_t v) {
  if (v == m.cpu.I.sregs[CS]) return;
  m.cpu.I.sregs[CS] = v;
  nec_refreshCodeWindow(m);
}
// A transfer of control to ip, once the instruction's cycles are charged:
// the prefetch queue starts again there.
inline const uint8_t* jump_to(Machine& m, uint16_t ip) {
  const uint8_t* const target = code_at(m, ip);
  refill_queue_at_code(m, target);
  forget_previous_instruction(m);
  return target;
}
// A far transfer: the pointer to CS:ip in the new segment.
inline const uint8_t* far_jump(Machine& m, uint16_t cs, uint16_t ip) {
  set_cs(m, cs);
  return jump_to(m, ip);
}

// Anything outside the processor that may read IP, take an interrupt (which
// pushes IP and moves CS:IP) or remap the banks the code is read from: I.ip
// is written back first and pc is rebuilt from it afterwards.
template <class Call>
inline const uint8_t* call_out(Machine& m, const uint8_t* pc, Call&& call) {
  m.cpu.I.ip = ip_of(m, pc);
  call();
  return code_at(m, m.cpu.I.ip);
}
// An interrupt the instruction itself raises (INT, a divide error, BOUND):
// the pushed IP is that of the next instruction, pc.
inline const uint8_t* raise_interrupt(Machine& m, const uint8_t* pc, int number) {
  return call_out(m, pc, [&m, number] { nec_interrupt(m, number); });
}

// The stack lives in internal RAM and is written directly, without the
// machine's write effects. A word that does not lie whole in RAM below
// linear 0x10000 (SS:SP near the top of the space, the high byte of a word
// at RAM offset 0xFFFF, or SP = 0xFFFF, whose second byte is SS:0000) goes
// through the segment-relative word path instead, so the RAM buffer is
// never overrun.
inline uint32_t stack_base(const Machine& m) { return m.cpu.stackBase; }
inline uint16_t stack_read(Machine& m, uint16_t offset) {
  const uint32_t base = stack_base(m);
  const uint32_t a = base + offset;
  if (a < 0xFFFF) [[likely]] return load_ram_word(m, a);
  return read_word_at(m, base, offset);
}
// The rare word that does not lie whole in RAM, out of line so that a push
// needs no stack frame of its own.
void stack_write_elsewhere(Machine& m, uint32_t base, uint16_t offset, uint16_t v);
inline void stack_write(Machine& m, uint16_t offset, uint16_t v) {
  const uint32_t base = stack_base(m);
  const uint32_t a = base + offset;
  if (a < 0xFFFF) [[likely]] {
    store_ram_word(m, a, v);
    return;
  }
  stack_write_elsewhere(m, base, offset, v);
}

// The common half of stack_write alone: whether the stack word at offset
// lies whole in RAM, and its linear address. A handler given no such
// finishes in an out of line function it reaches by a tail call, so that it
// needs no stack frame of its own (a call in the middle would make it keep m
// across the call); given the address, it may store its word last, after
// its other work, as the store has no effect beyond the word (a byte store
// could alias any field, which would be loaded again after it).
struct StackSlot {
  bool inRam;
  uint32_t address;
};
inline StackSlot stack_word_in_ram(Machine& m, uint16_t offset) {
  const uint32_t a = stack_base(m) + offset;
  return {a < 0xFFFF, a};
}
inline void store_stack_word(Machine& m, StackSlot slot, uint16_t v) {
  store_ram_word(m, slot.address, v);
}
inline uint16_t load_stack_word(Machine& m, StackSlot slot) {
  return load_ram_word(m, slot.address);
}

inline void push(Machine& m, uint16_t v) {
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] - 2);
  stack_write(m, m.cpu.I.regs[SP], v);
}
inline uint16_t pop(Machine& m) {
  const uint16_t v = stack_read(m, m.cpu.I.regs[SP]);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] + 2);
  return v;
}
