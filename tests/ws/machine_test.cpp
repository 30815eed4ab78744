// A reset: what the machine keeps through it.
#include "core/ws/machine.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
