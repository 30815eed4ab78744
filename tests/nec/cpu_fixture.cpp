#include "cpu_fixture.h"

#include <cstring>

#include "core/nec/registers.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine_globals.h"

void CpuTest::SetUp() {
  std::memset(pWS, 0, sizeof *pWS);  // the machine's block, cleared
  rom.assign(0x10000, 0xA5);
  pWsRomMap[0] = pWS->ram;
  pWsRomMap[1] = pWS->sram;
  for (int b = 2; b < 16; ++b) pWsRomMap[b] = rom.data();
  nec_reset(the_machine());
  set(NEC_SP, STACK_TOP);
}

void CpuTest::TearDown() {
  for (auto& bank : pWsRomMap) bank = nullptr;
}

void CpuTest::load(std::initializer_list<uint8_t> code) { load(std::vector<uint8_t>(code)); }

void CpuTest::load(const std::vector<uint8_t>& code) {
  std::memcpy(&pWS->ram[CODE_SEGMENT * 16u], code.data(), code.size());
  set(NEC_CS, CODE_SEGMENT);
  set(NEC_IP, 0);
  the_machine().cpu.I.halted = 0;  // a freshly loaded program runs, whatever HLT ran before
}

void CpuTest::pend_interrupt(uint8_t cause, uint8_t base) {
  pWS->ioPorts[port::INT_BASE] = base;
  pWS->ioPorts[port::INT_ENABLE] |= cause;
  pWS->ioPorts[port::INT_STATUS] |= cause;
}
