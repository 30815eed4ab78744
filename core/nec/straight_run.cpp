// The timing tables of a straight run, from the path it took.
#include "core/nec/straight_run.h"

#include "core/nec/run_step.h"

#include <cstring>

namespace {

uint32_t opcode_word(const uint8_t* p) { return code_address(p) & ~uint32_t{1}; }

// The own cost of the path's first k instructions, for each k.
struct PathSums {
  int32_t cycles[STRAIGHT_RUN_MOST + 1];
};

void sum_path(PathSums& sums, const StraightPath& path) {
  sums.cycles[0] = 0;
  for (uint32_t i = 0; i < path.instructions; ++i) {
    sums.cycles[i + 1] = sums.cycles[i] + path.costs[i];
  }
}

// An end after the path's first n instructions.
void place_end(NecRunEnd& end, const StraightPath& path, const PathSums& sums, uint32_t n) {
  end.at = n < path.instructions ? path.starts[n] : path.end;
  end.last = path.starts[n - 1];
  end.lastTransfers = path.transfers[n - 1];
  end.cycles = sums.cycles[n];
  end.instructions = static_cast<uint8_t>(n);
}

}  // namespace

void settle_straight_run(NecStraightRun& run, const StraightPath& path) {
  const uint32_t n = path.instructions;
  run.instructions = static_cast<uint8_t>(n);
  PathSums sums;
  sum_path(sums, path);
  place_end(run.whole, path, sums, n);
  // Evenly spread, each after an instruction of its own.
  uint32_t cutAt[STRAIGHT_RUN_CUTS];
  for (uint32_t c = 0; c < STRAIGHT_RUN_CUTS; ++c) {
    cutAt[c] = n * (c + 1) / (STRAIGHT_RUN_CUTS + 1);
    if (cutAt[c] >= 1 && (c == 0 || cutAt[c] != cutAt[c - 1])) {
      place_end(run.cuts[c], path, sums, cutAt[c]);
    } else {
      run.cuts[c].at = nullptr;
    }
  }
  uint32_t checks = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!path.checks[i]) continue;
    NecRunCheck& check = run.checks[checks++];
    check.at = path.starts[i];
    check.fallsThrough = path.transfers[i] && straight_instruction(check.at[0], check.at[1]).kind ==
                                                  StraightKind::Conditional;
    check.afterTransfer = i > 0 && path.transfers[i - 1];
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* const next = i + 1 < n ? path.starts[i + 1] : path.end;
    run.steps[i] = {run_step_of(path.starts[i], next, i == 0), path.starts[i]};
  }
  run.steps[n] = {end_of_run, path.end};
  run.lowest = run.highest = path.starts[0];
  for (uint32_t i = 1; i < n; ++i) {
    if (path.starts[i] < run.lowest) run.lowest = path.starts[i];
    if (path.starts[i] > run.highest) run.highest = path.starts[i];
  }

  constexpr auto FULL = static_cast<int32_t>(FULL_QUEUE_CYCLES);
  // What each instruction adds to the slack: its cost less how far the next
  // opcode word lies; after a transfer the slack at the target is 0.
  int32_t gain[STRAIGHT_RUN_MOST];
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* const next = i + 1 < n ? path.starts[i + 1] : path.end;
    gain[i] = path.costs[i] - static_cast<int32_t>(opcode_word(next) - opcode_word(path.starts[i]));
  }
  // The queue along the path from each first slack: at each instruction's
  // start the waits so far (its own included) and the slack (clamped), and
  // the slack after it. Once a first slack's path meets the one from 0 at
  // the same slack, the two go on alike, their waits a fixed amount apart
  // (a transfer, or a wait, brings them together at the latest).
  struct Queue {
    int32_t stall[STRAIGHT_RUN_MOST];
    int32_t slack[STRAIGHT_RUN_MOST];
    int32_t after[STRAIGHT_RUN_MOST];
  };
  Queue fromZero;
  Queue q;
  uint32_t checkIndex[STRAIGHT_RUN_CHECKS];
  for (uint32_t i = 0, k = 0; i < n; ++i) {
    if (path.checks[i]) checkIndex[k++] = i;
  }
  for (int32_t entry = 0; entry <= FULL; ++entry) {
    Queue& mine = entry == 0 ? fromZero : q;
    int32_t slack = entry;
    int32_t stall = 0;
    uint32_t met = n;
    for (uint32_t i = 0; i < n; ++i) {
      if (slack < 0) {
        stall -= slack;
        slack = 0;
      } else if (slack > FULL) {
        slack = FULL;
      }
      if (entry > 0 && slack == fromZero.slack[i]) {
        met = i;
        break;
      }
      mine.stall[i] = stall;
      mine.slack[i] = slack;
      slack = path.transfers[i] ? 0 : slack + gain[i];
      mine.after[i] = slack;
    }
    const int32_t apart = met < n ? stall - fromZero.stall[met] : 0;
    // Instruction i's figures for this first slack.
    const auto stall_at = [&](uint32_t i) {
      return i < met ? mine.stall[i] : fromZero.stall[i] + apart;
    };
    const auto slack_at = [&](uint32_t i) { return i < met ? mine.slack[i] : fromZero.slack[i]; };
    const auto after = [&](uint32_t i) { return i < met ? mine.after[i] : fromZero.after[i]; };
    for (uint32_t k = 0; k < checks; ++k) {
      run.checks[k].stallThrough[entry] = static_cast<int16_t>(stall_at(checkIndex[k]));
      run.checks[k].slackBefore[entry] = static_cast<uint8_t>(slack_at(checkIndex[k]));
    }
    for (uint32_t c = 0; c < STRAIGHT_RUN_CUTS; ++c) {
      if (!run.cuts[c].at) continue;
      run.cuts[c].stall[entry] = static_cast<int16_t>(stall_at(cutAt[c] - 1));
      run.cuts[c].exitSlack[entry] = static_cast<int16_t>(after(cutAt[c] - 1));
    }
    run.whole.stall[entry] = static_cast<int16_t>(stall_at(n - 1));
    run.whole.exitSlack[entry] = static_cast<int16_t>(after(n - 1));
  }
}

void forget_straight_runs(Machine& m) {
  std::memset(m.cpu.straightRuns, 0, sizeof m.cpu.straightRuns);
}
