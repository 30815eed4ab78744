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

#include "kest/nec/registers.h"

struct NecFetch {
  uint32_t word;  // IP / 2 of the word the queue was refilled from
  int32_t count;  // nec_ICount when that word was there
};
extern NecFetch nec_fetch;

inline constexpr int32_t CYCLES_PER_FETCHED_WORD = 2;
inline constexpr int32_t QUEUE_WORDS = 8;
inline constexpr uint32_t IP_WORD_MASK = 0x7FFF;

inline uint32_t word_of(uint16_t ip) { return static_cast<uint32_t>(ip) >> 1; }
// A transfer of control to ip has just ended (its cycles are charged).
inline void refill_queue_at(uint16_t ip) { nec_fetch = {word_of(ip), nec_ICount}; }
// The queue is full from ip on, as after a long wait.
inline void queue_full_at(uint16_t ip) {
  nec_fetch = {word_of(ip), nec_ICount + CYCLES_PER_FETCHED_WORD * QUEUE_WORDS};
}
// The value of nec_ICount by which the word holding ip has arrived.
inline int32_t arrival_of(uint16_t ip) {
  const auto k = static_cast<int32_t>((word_of(ip) - nec_fetch.word) & IP_WORD_MASK);
  return nec_fetch.count - CYCLES_PER_FETCHED_WORD * k;
}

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
