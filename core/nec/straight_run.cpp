// Which instructions a straight run may hold, and its timing tables.
#include "core/nec/straight_run.h"

#include <climits>
#include <cstring>

namespace {

uint32_t opcode_word(const uint8_t* p) { return code_address(p) & ~uint32_t{1}; }

}  // namespace

void find_straight_run(Machine& m, NecStraightRun& run, const uint8_t* pc) {
  run = NecStraightRun{};
  run.start = pc;
  const StraightInstruction head = straight_instruction(pc[0], pc[1]);
  if (head.length == 0 || head.jump) return;
  // The first instruction's address interlock depends on whatever ran
  // before it: such a one runs on its own and the run begins after it,
  // where each instruction's predecessor is fixed.
  const uint8_t* p = head.addressRegister ? pc + head.length : pc;
  // Every instruction starts inside the window below windowLimit, so that
  // all its bytes lie in the window, and as far before the image's end.
  const auto window = reinterpret_cast<const uint8_t*>(m.cpu.codeWindow);
  const auto windowLimit = reinterpret_cast<const uint8_t*>(m.cpu.windowLimit);
  const uint8_t* const imageLimit = m.romAddr + m.romSize - CODE_BYTES_AHEAD;
  const uint8_t* const limit = windowLimit < imageLimit ? windowLimit : imageLimit;
  const uint8_t* starts[STRAIGHT_RUN_MOST + 1];
  uint32_t n = 0;
  const auto seen = [&](const uint8_t* q) {
    for (uint32_t i = 0; i < n; ++i) {
      if (starts[i] == q) return true;
    }
    return false;
  };
  while (n < STRAIGHT_RUN_MOST && p >= window && p < limit && !seen(p)) {
    if (straight_instruction(p[0], p[1]).length == 0) break;
    starts[n++] = p;
    p = straight_next(p);
  }
  // The end is the byte after the last instruction, and the last two are
  // no jumps.
  const auto is_jump = [](const uint8_t* q) { return straight_instruction(q[0], q[1]).jump; };
  while (n > 0 && (seen(p) || is_jump(starts[n - 1]) || (n > 1 && is_jump(starts[n - 2])))) {
    p = starts[--n];
  }
  if (n < STRAIGHT_RUN_LEAST) return;
  run.first = starts[0];
  run.instructions = static_cast<uint8_t>(n);
  run.end = p;
  for (uint32_t c = 0; c < STRAIGHT_RUN_CUTS; ++c) {
    uint32_t k = n * (c + 1) / (STRAIGHT_RUN_CUTS + 1);
    while (k >= 2 && (is_jump(starts[k - 1]) || is_jump(starts[k - 2]))) --k;
    if (k < 2) continue;
    run.cuts[c].end = starts[k];
    run.cuts[c].instructions = static_cast<uint8_t>(k);
  }
  run.lowest = run.highest = starts[0];
  for (uint32_t i = 1; i < n; ++i) {
    if (starts[i] < run.lowest) run.lowest = starts[i];
    if (starts[i] > run.highest) run.highest = starts[i];
  }
}

void time_straight_run(NecStraightRun& run, const int32_t* costs) {
  constexpr auto FULL = static_cast<int32_t>(FULL_QUEUE_CYCLES);
  // What each instruction adds to the slack: its cost less how far the next
  // opcode word lies.
  int32_t gain[STRAIGHT_RUN_MOST];
  run.cycles = 0;
  // A jump empties the queue: the slack at its target is 0 (marked here by
  // a gain of JUMPED).
  constexpr int32_t JUMPED = INT32_MIN;
  const uint8_t* p = run.first;
  for (uint32_t i = 0; i < run.instructions; ++i) {
    const uint8_t* next = straight_next(p);
    gain[i] = straight_instruction(p[0], p[1]).jump
                  ? JUMPED
                  : costs[i] - static_cast<int32_t>(opcode_word(next) - opcode_word(p));
    run.cycles += costs[i];
    for (NecRunCut& cut : run.cuts) {
      if (i < cut.instructions) cut.cycles += costs[i];
    }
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
      slack = gain[i] == JUMPED ? 0 : slack + gain[i];
      for (NecRunCut& cut : run.cuts) {
        if (i + 1 == cut.instructions) {
          cut.stall[entry] = static_cast<int16_t>(stall);
          cut.exitSlack[entry] = static_cast<int16_t>(slack);
        }
      }
    }
    run.stall[entry] = static_cast<int16_t>(stall);
    run.exitSlack[entry] = static_cast<int16_t>(slack);
  }
  run.timed = true;
}

void forget_straight_runs(Machine& m) {
  std::memset(m.cpu.straightRuns, 0, sizeof m.cpu.straightRuns);
}
