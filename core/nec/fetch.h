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

// Word k after the refill point arrives 2k cycles after it. Kept as one
// number, so that the run loop's check is a subtraction: the value of
// nec_ICount by which the word holding ip has arrived is origin - (ip & ~1)
// (origin: nec_ICount at the refill, plus the refill point's even address).
struct NecFetch {
  int32_t origin;
};
extern NecFetch nec_fetch;

inline constexpr int32_t CYCLES_PER_FETCHED_WORD = 2;
inline constexpr int32_t QUEUE_WORDS = 8;
inline constexpr uint16_t WORD_ADDRESS_MASK = 0xFFFE;

inline int32_t even_address(uint16_t ip) { return ip & WORD_ADDRESS_MASK; }
// A transfer of control to ip has just ended (its cycles are charged).
inline void refill_queue_at(uint16_t ip) { nec_fetch.origin = nec_ICount + even_address(ip); }
// The queue is full from ip on, as after a long wait.
inline void queue_full_at(uint16_t ip) {
  nec_fetch.origin = nec_ICount + CYCLES_PER_FETCHED_WORD * QUEUE_WORDS + even_address(ip);
}
// The value of nec_ICount by which the word holding ip has arrived (one
// byte a cycle: the word's address counts the cycles). An ip below the
// refill point (the segment wrapped round) reads as long arrived.
inline int32_t arrival_of(uint16_t ip) { return nec_fetch.origin - even_address(ip); }

// Before the instruction at ip: waits for its opcode's word, or notes that
// the queue ran full while the code was busy elsewhere.
inline void wait_for_fetch(uint16_t ip) {
  const int32_t ready = arrival_of(ip);
  if (nec_ICount > ready) {
    nec_ICount = ready;
  } else if (nec_ICount < ready - CYCLES_PER_FETCHED_WORD * QUEUE_WORDS) {
    queue_full_at(ip);
  }
}
