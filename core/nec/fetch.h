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

// IPs are taken as 32-bit values below 0x10000, so that the run loop's IP,
// a plain pointer difference, needs no masking.
inline int32_t even_address(uint32_t ip) { return static_cast<int32_t>(ip & WORD_ADDRESS_MASK); }
// A transfer of control to ip has just ended (its cycles are charged).
inline void refill_queue_at(Machine& m, uint32_t ip) {
  m.cpu.fetch.origin = m.cpu.ICount + even_address(ip);
}
// The queue is full from ip on, as after a long wait.
inline void queue_full_at(Machine& m, uint32_t ip) {
  m.cpu.fetch.origin = m.cpu.ICount + CYCLES_PER_FETCHED_WORD * QUEUE_WORDS + even_address(ip);
}
// The value of the cycle count by which the word holding ip has arrived (one
// byte a cycle: the word's address counts the cycles). An ip below the
// refill point (the segment wrapped round) reads as long arrived.
inline int32_t arrival_of(Machine& m, uint32_t ip) { return m.cpu.fetch.origin - even_address(ip); }

// Before the instruction at ip: waits for its opcode's word, or notes that
// the queue ran full while the code was busy elsewhere.
inline void wait_for_fetch(Machine& m, uint32_t ip) {
  const int32_t ready = arrival_of(m, ip);
  if (m.cpu.ICount > ready) {
    m.cpu.ICount = ready;
  } else if (m.cpu.ICount < ready - CYCLES_PER_FETCHED_WORD * QUEUE_WORDS) {
    queue_full_at(m, ip);
  }
}
