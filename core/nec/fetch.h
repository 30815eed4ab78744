// The prefetch queue, as far as it shows in time. After a transfer of
// control the queue starts empty at the target and fills one word (two
// bytes, from the even address down) every two cycles; an instruction cannot
// start before the word holding its opcode has arrived. The target's own
// word is there when the transfer ends. The queue holds eight words: during
// a long instruction the fetcher gets at most that far ahead.
//
// A NOP also waits for the byte after it (see i_nop). Between them these make
// a loop of NOP NOP NOP IN DEC JNZ take 14 cycles where its instructions add
// up to 13 while DEC CX, JNZ takes 5, and give a branch to an odd address
// its extra cycle.
#pragma once
#include <cstdint>

#include "core/nec/registers.h"

// The queue is kept as one number, NecFetch::origin (processor.h).

inline constexpr int32_t CYCLES_PER_FETCHED_WORD = 2;
inline constexpr int32_t QUEUE_WORDS = 8;
inline constexpr uint16_t WORD_ADDRESS_MASK = 0xFFFE;

inline constexpr uint32_t FULL_QUEUE_CYCLES = CYCLES_PER_FETCHED_WORD * QUEUE_WORDS;

// The low half of codeBase, which the refill point and the noted instruction
// starts carry while the machine runs (processor.h), and that of a code
// pointer: their difference is the IP.
inline uint32_t code_base_low(const Machine& m) { return static_cast<uint32_t>(m.cpu.codeBase); }
inline uint32_t code_address(const uint8_t* pc) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pc));
}

// IPs are taken as 32-bit values below 0x10000.
inline uint32_t even_address(uint32_t ip) { return ip & WORD_ADDRESS_MASK; }
// A transfer of control to ip has just ended (its cycles are charged). One
// back to the instruction itself or before it (a loop's head) has the run
// loop look at the target first, for a straight run from there
// (straight_run.h); the transfer's start is the noted current one.
inline void refill_queue_at(Machine& m, uint32_t ip) {
  const uint32_t target = ip + code_base_low(m);
  m.cpu.fetch.origin = static_cast<uint32_t>(m.cpu.ICount) + even_address(ip) + code_base_low(m);
  if (target <= m.cpu.decode.current) m.cpu.fastLimit = 0;
}
// The same with the target as a code pointer: codeBase is even, so the
// pointer's even address already carries codeBase's low half (one host
// instruction fewer per jump).
inline void refill_queue_at_code(Machine& m, const uint8_t* target) {
  m.cpu.fetch.origin = static_cast<uint32_t>(m.cpu.ICount) + (code_address(target) & ~uint32_t{1});
  if (code_address(target) <= m.cpu.decode.current) m.cpu.fastLimit = 0;
}
// The queue is full from ip on, as after a long wait.
inline void queue_full_at(Machine& m, uint32_t ip) {
  m.cpu.fetch.origin = static_cast<uint32_t>(m.cpu.ICount) + FULL_QUEUE_CYCLES + even_address(ip) +
                       code_base_low(m);
}
// The value of the cycle count by which the word holding ip has arrived (one
// byte a cycle: the word's address counts the cycles). An ip below the
// refill point (the segment wrapped round) reads as long arrived.
inline int32_t arrival_of(Machine& m, uint32_t ip) {
  return static_cast<int32_t>(m.cpu.fetch.origin - code_base_low(m) - even_address(ip));
}

// Before the instruction at pc, with the cycle count at count: waits for its
// opcode's word, or notes that the queue ran full while the code was busy
// elsewhere. codeBase is even, so pc's even address is the opcode word's
// plus codeBase.
inline void wait_for_fetch(Machine& m, const uint8_t* pc, int32_t count) {
  const uint32_t word = code_address(pc) & ~uint32_t{1};
  const auto ready = static_cast<int32_t>(m.cpu.fetch.origin - word);
  if (count > ready) {
    m.cpu.ICount = ready;
  } else if (count < ready - static_cast<int32_t>(FULL_QUEUE_CYCLES)) {
    m.cpu.fetch.origin = static_cast<uint32_t>(count) + FULL_QUEUE_CYCLES + word;
  }
}
