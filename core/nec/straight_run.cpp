// Which instructions a straight run may hold, and its timing tables.
#include "core/nec/straight_run.h"

#include <cstring>

namespace {

uint32_t opcode_word(const uint8_t* p) { return code_address(p) & ~uint32_t{1}; }

}  // namespace

uint32_t straight_instruction_length(const uint8_t* p) {
  return straight_instruction(p[0], p[1]).length;
}

void find_straight_run(Machine& m, NecStraightRun& run, const uint8_t* pc) {
  run = NecStraightRun{};
  run.start = pc;
  const StraightInstruction head = straight_instruction(pc[0], pc[1]);
  if (head.length == 0) return;
  // The first instruction's address interlock depends on whatever ran
  // before it: such a one runs on its own and the run begins after it,
  // where each instruction's predecessor is fixed.
  const uint8_t* p = head.addressRegister ? pc + head.length : pc;
  run.first = p;
  // Every instruction starts below windowLimit, so that all its bytes lie in
  // the window, and as far before the image's end.
  const auto windowLimit = reinterpret_cast<const uint8_t*>(m.cpu.windowLimit);
  const uint8_t* const imageLimit = m.romAddr + m.romSize - CODE_BYTES_AHEAD;
  const uint8_t* const limit = windowLimit < imageLimit ? windowLimit : imageLimit;
  const uint8_t* last = p;
  uint32_t n = 0;
  while (n < STRAIGHT_RUN_MOST && p < limit) {
    const uint32_t length = straight_instruction(p[0], p[1]).length;
    if (length == 0) break;
    last = p;
    p += length;
    ++n;
  }
  if (n < STRAIGHT_RUN_LEAST) return;
  run.instructions = static_cast<uint8_t>(n);
  run.last = last;
  run.end = p;
}

void time_straight_run(NecStraightRun& run, const int32_t* costs) {
  constexpr auto FULL = static_cast<int32_t>(FULL_QUEUE_CYCLES);
  // What each instruction adds to the slack: its cost less how far the next
  // opcode word lies.
  int32_t gain[STRAIGHT_RUN_MOST];
  run.cycles = 0;
  const uint8_t* p = run.first;
  for (uint32_t i = 0; i < run.instructions; ++i) {
    const uint8_t* next = p + straight_instruction(p[0], p[1]).length;
    gain[i] = costs[i] - static_cast<int32_t>(opcode_word(next) - opcode_word(p));
    run.cycles += costs[i];
    p = next;
  }
  for (int32_t entry = 0; entry <= FULL; ++entry) {
    int32_t slack = entry;
    int32_t stall = 0;
    for (uint32_t i = 0; i < run.instructions; ++i) {
      if (slack < 0) {
        stall -= slack;
        slack = 0;
      } else if (slack > FULL) {
        slack = FULL;
      }
      slack += gain[i];
    }
    run.stall[entry] = static_cast<int16_t>(stall);
    run.exitSlack[entry] = static_cast<int16_t>(slack);
  }
  run.timed = true;
}

void forget_straight_runs(Machine& m) {
  std::memset(m.cpu.straightRuns, 0, sizeof m.cpu.straightRuns);
}
