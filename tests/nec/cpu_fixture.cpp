/*
 * Gives the processor tests one shared machine, rebuilds its memory state and bank map before each
 * test, and places programs and interrupt requests directly in its memory.
 */
#include "cpu_fixture.h"

#include <cstring>
#include <memory>

#include "core/nec/registers.h"
#include "core/ws/io_ports.h"

Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

void CpuTest::SetUp() {
  std::memset(&machine().ws, 0, sizeof machine().ws);  // the machine's block, cleared
  rom.assign(0x10000, 0xA5);
  machine().romMap[0] = machine().ws.ram;
  machine().romMap[1] = machine().ws.sram;
  // All fourteen banks alias one buffer, so resizing rom after this would leave these pointers
  // dangling.
  for (int b = 2; b < 16; ++b) machine().romMap[b] = rom.data();
  nec_reset(machine());
  set(NEC_SP, STACK_TOP);
}

void CpuTest::TearDown() {
  // The machine outlives the fixture, so its pointers into rom go before that vector is freed.
  for (auto& bank : machine().romMap) bank = nullptr;
}

void CpuTest::load(std::initializer_list<uint8_t> code) { load(std::vector<uint8_t>(code)); }

void CpuTest::load(const std::vector<uint8_t>& code) {
  std::memcpy(&machine().ws.ram[CODE_SEGMENT * 16u], code.data(), code.size());
  set(NEC_CS, CODE_SEGMENT);
  set(NEC_IP, 0);
  machine().cpu.I.halted = 0;  // a freshly loaded program runs, whatever HLT ran before
}

void CpuTest::pend_interrupt(uint8_t cause, uint8_t base) {
  machine().ws.ioPorts[port::INT_BASE] = base;
  // Causes accumulate over calls, while the base is replaced by the latest one.
  machine().ws.ioPorts[port::INT_ENABLE] |= cause;
  machine().ws.ioPorts[port::INT_STATUS] |= cause;
}
