// A reset: what the machine keeps through it; a loaded state: what the
// processor takes from it.
#include "core/ws/machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/nec/nec.h"
#include "core/state/save_state.h"
#include "core/ws/eeprom.h"
#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

class Machine : public MachineTest {};

TEST_F(Machine, ResetKeepsSaveMemoryAndFooterFacts) {
  boot({.saveType = 0x02, .flags = 1});
  machine().ws.sram[0x7FFF] = 0x31;
  machine().ws.cartEeprom[3] = 0x32;
  machine().ws.ioPorts[port::INT_STATUS] = INT_VBLANK;
  SWAN_Reset(machine());
  EXPECT_EQ(machine().ws.sram[0x7FFF], 0x31);
  EXPECT_EQ(machine().ws.cartEeprom[3], 0x32);
  EXPECT_EQ(machine().sramAddressMask, 0x7FFFu);
  EXPECT_EQ(machine().display.verticalOrientation, 1u);
  // No cause stays latched through a reset.
  EXPECT_EQ(port(port::INT_STATUS), 0);
}

// The processor keeps the segment bases and the string step by DF worked
// out: a loaded state's segments and DF, not the ones set after it was
// taken, address the next operands, the stack and the next elements.
TEST_F(Machine, LoadedStateAddressesOperandsThroughItsOwnSegments) {
  boot();
  ::Machine& m = machine();
  const uint8_t code[] = {0xA0, 0x10, 0x00,  // mov al, [0x0010]
                          0x8A, 0x66, 0x10,  // mov ah, [bp+0x10]
                          0x50,              // push ax
                          0xAC,              // lodsb
                          0xAA,              // stosb
                          0xEB, 0xFE};       // jmp $
  std::memcpy(&m.ws.ram[0x1000], code, sizeof code);
  m.ws.ram[0x2010] = 0x11;  // DS 0x0200
  m.ws.ram[0x3010] = 0x22;  // SS 0x0300
  m.ws.ram[0x2020] = 0x55;
  m.ws.ram[0x4010] = 0x33;
  m.ws.ram[0x5010] = 0x44;
  nec_set_reg(m, NEC_CS, 0x0100);
  nec_set_reg(m, NEC_IP, 0);
  nec_set_reg(m, NEC_BP, 0);
  nec_set_reg(m, NEC_SP, 0x0100);
  nec_set_reg(m, NEC_SI, 0x0020);
  nec_set_reg(m, NEC_DI, 0x0030);
  nec_set_reg(m, NEC_ES, 0x0600);
  nec_set_reg(m, NEC_DS, 0x0200);
  nec_set_reg(m, NEC_SS, 0x0300);
  constexpr uint16_t DF = 0x0400;
  nec_set_reg(m, NEC_FLAGS, DF);
  std::vector<uint8_t> state(machine_state_size(m));
  machine_state_capture(m, state.data());
  nec_set_reg(m, NEC_DS, 0x0400);
  nec_set_reg(m, NEC_SS, 0x0500);
  nec_set_reg(m, NEC_ES, 0x0700);
  nec_set_reg(m, NEC_FLAGS, 0);
  machine_state_restore(m, state.data());
  nec_execute(m, 16);
  EXPECT_EQ(nec_get_reg(m, NEC_AX), 0x2255);
  EXPECT_EQ(m.ws.ram[0x30FE] | m.ws.ram[0x30FF] << 8, 0x2211);  // SS:00FE
  EXPECT_EQ(nec_get_reg(m, NEC_SI), 0x001F);
  EXPECT_EQ(m.ws.ram[0x6030], 0x55);  // ES 0x0600
  EXPECT_EQ(nec_get_reg(m, NEC_DI), 0x002F);
}

}  // namespace
