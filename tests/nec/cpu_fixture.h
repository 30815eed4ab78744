// A processor running on the real machine's memory and port paths: a fresh
// machine state block, internal RAM as bank 0, the SRAM window as bank 1 and
// a test-owned 64 KiB image bank behind banks 2-15. Programs are placed in
// RAM at CODE_SEGMENT:0000.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/nec/nec.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

inline constexpr uint16_t CODE_SEGMENT = 0x0100;  // linear 0x1000
inline constexpr uint16_t STACK_TOP = 0x2000;

// Flag bits as the flags word shows them.
namespace fl {
inline constexpr uint16_t C = 0x0001, P = 0x0004, A = 0x0010, Z = 0x0040, S = 0x0080,
                          T = 0x0100, I = 0x0200, D = 0x0400, O = 0x0800;
inline constexpr uint16_t ARITH = C | P | A | Z | S | O;
}  // namespace fl

// The processor tests' own machine (made once: it is large; each test
// clears what it uses).
Machine& machine();

class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a program to CODE_SEGMENT:0000 and points CS:IP at it.
  void load(std::initializer_list<uint8_t> code);
  void load(const std::vector<uint8_t>& code);
  // Runs one slice, from a full prefetch queue and without the last slice's
  // overrun; returns the cycles nec_execute reports.
  int run(int budget) {
    nec_drop_cycle_carry(machine());
    return nec_execute(machine(), budget);
  }
  // Runs exactly one instruction costing at least 1 cycle; returns its cost.
  // A repeated string instruction goes on over as many one-cycle slices as
  // it needs, each resuming it where the last one stopped.
  int step() {
    int cycles = run(1);
    while (nec_repeat_pending(machine()))
      cycles += nec_execute(machine(), 1 - nec_cycles_left(machine()));
    return cycles;
  }

  int reg(int id) const { return nec_get_reg(machine(), id); }
  void set(int id, int value) { nec_set_reg(machine(), id, value); }
  uint16_t flags() const { return static_cast<uint16_t>(nec_get_reg(machine(), NEC_FLAGS)); }
  uint8_t& ram(uint32_t offset) { return machine().ws.ram[offset & 0xFFFF]; }
  uint16_t ram_word(uint32_t offset) {
    return static_cast<uint16_t>(ram(offset) | (ram(offset + 1) << 8));
  }
  void set_ram_word(uint32_t offset, uint16_t v) {
    ram(offset) = static_cast<uint8_t>(v);
    ram(offset + 1) = static_cast<uint8_t>(v >> 8);
  }
  // Installs an interrupt vector (in RAM, at number * 4) to handler CS:IP.
  void set_vector(int number, uint16_t cs, uint16_t ip) {
    set_ram_word(number * 4u, ip);
    set_ram_word(number * 4u + 2, cs);
  }
  // Makes the machine hold the interrupt cause pending and enabled.
  void pend_interrupt(uint8_t cause, uint8_t base);

  std::vector<uint8_t> rom;
};
