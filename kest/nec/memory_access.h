// How the processor reaches memory: reads through the bank table, writes
// through the machine's write path, the instruction stream at CS:IP and the
// stack in internal RAM.
#pragma once
#include <cstdint>
#include <cstring>

#include "kest/nec/registers.h"
#include "kest/ws/state.h"

// Linear addresses are segment * 16 + offset without masking (up to
// 0x10FFEF); the bank index folds them into the 1 MiB space. Words whose two
// bytes lie in order in host memory are moved with one access (the host is
// little-endian, as the register block already requires).
inline uint8_t read_byte(uint32_t a) { return pWsRomMap[(a >> 16) & 0xF][a & 0xFFFF]; }
// A word is two byte reads; when both bytes lie in one bank (all but offset
// 0xFFFF) they come from one bank pointer.
inline uint16_t read_word(uint32_t a) {
  const uint32_t offset = a & 0xFFFF;
  if (offset != 0xFFFF) [[likely]] {
    uint16_t v;
    std::memcpy(&v, pWsRomMap[(a >> 16) & 0xF] + offset, sizeof v);
    return v;
  }
  return static_cast<uint16_t>(read_byte(a) | (read_byte(a + 1) << 8));
}
inline void write_byte(uint32_t a, uint8_t v) { cpu_writemem20(a, v); }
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

inline uint32_t seg_base(int s) { return static_cast<uint32_t>(I.sregs[s]) << 4; }

// The host bytes of the whole code segment, when all 64 KiB of it lie in one
// contiguous block (a segment starting on a bank boundary, or one spanning two
// image banks that the bank table maps back to back): nec_codeWindow[ip] is
// the byte at CS:IP. Null otherwise, and the instruction stream is read
// through the bank table. Rebuilt by nec_refreshCodeWindow whenever CS or the
// bank table changes, and at the start of every slice.
extern const uint8_t* nec_codeWindow;
void nec_refreshCodeWindow();

inline void set_cs(uint16_t v) {
  I.sregs[CS] = v;
  nec_refreshCodeWindow();
}

inline uint8_t fetch() {
  const uint16_t ip = I.ip;
  I.ip = static_cast<uint16_t>(ip + 1);
  if (const uint8_t* window = nec_codeWindow) [[likely]] return window[ip];
  return read_byte(seg_base(CS) + ip);
}
// The second byte is read at (IP + 1) & 0xFFFF.
inline uint16_t fetch_word() {
  const uint16_t ip = I.ip;
  I.ip = static_cast<uint16_t>(ip + 2);
  const uint16_t next = static_cast<uint16_t>(ip + 1);
  if (const uint8_t* window = nec_codeWindow) [[likely]] {
    if (ip != 0xFFFF) [[likely]] {
      uint16_t w;
      std::memcpy(&w, window + ip, sizeof w);
      return w;
    }
    return static_cast<uint16_t>(window[ip] | (window[next] << 8));
  }
  const uint32_t base = seg_base(CS);
  return static_cast<uint16_t>(read_byte(base + ip) | (read_byte(base + next) << 8));
}

// The stack lives in internal RAM and is written directly, without the
// machine's write effects. A stack placed so high that a byte lands at linear
// 0x10000 or above (SS:SP near the top of the space, or the high byte of a
// word at RAM offset 0xFFFF) goes through the normal bank lookup and write
// path instead, so the RAM buffer is never overrun.
inline uint16_t stack_read(uint32_t a) {
  if (a < 0xFFFF) {
    uint16_t v;
    std::memcpy(&v, pWsRomMap[0] + a, sizeof v);
    return v;
  }
  return read_word(a);
}
inline void stack_write(uint32_t a, uint16_t v) {
  if (a < 0xFFFF) {
    std::memcpy(pWsRomMap[0] + a, &v, sizeof v);
    return;
  }
  write_word(a, v);
}

inline void push(uint16_t v) {
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - 2);
  stack_write(seg_base(SS) + I.regs[SP], v);
}
inline uint16_t pop() {
  const uint16_t v = stack_read(seg_base(SS) + I.regs[SP]);
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + 2);
  return v;
}
