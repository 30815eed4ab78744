// Internal and cartridge EEPROMs and the clock, through their ports.
#include "core/ws/eeprom.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

// The address helpers use the 16-bit port write, so one call sets the low address port and the one
// after it. An address counts words: word n is bytes 2n and 2n+1 of the storage array, reached
// through the low and high data ports. The tests compare what the ports answer with what the
// arrays hold.
class Eeprom : public MachineTest {
 protected:
  void internalAddress(uint16_t word) { cpu_writeport2(machine(), port::IEEP_ADDR_L, word); }
  void cartAddress(uint16_t word) { cpu_writeport2(machine(), port::CEEP_ADDR_L, word); }
};

// SetUp copies the default table into the internal EEPROM, and the boot's reset leaves that
// storage alone, so these reads show the table itself. Addresses are written as byte offset / 2:
// 0x1B0 / 2 is word 0xD8, and 0x200 + 0xD8 wraps back to the same word.
TEST_F(Eeprom, BuiltInDefaultsAnswerAFreshConsole) {
  boot();
  struct Case {
    uint16_t word;
    uint8_t low, high;
  };
  const Case cases[] = {
      {0x1B0 / 2, 0x87, 0x05}, {0x006 / 2, 0xC0, 0xFF}, {0x01A / 2, 0x7F, 0x00},
      {0x060 / 2, 0x00, 0xFC}, {0x062 / 2, 0xFF, 0x01}, {0x06E / 2, 0xFF, 0xFD},
      {0x1C4 / 2, 0xFF, 0x7F}, {0x1FE / 2, 0xFF, 0x7F}, {0x360 / 2, 0x1A, 0x16},
      {0x37E / 2, 0x35, 0x01}, {0x3FE / 2, 0xFF, 0xFF}, {0x314 / 2, 0x00, 0x00},
      // Word addresses wrap at 512 words.
      {0x200 + 0x1B0 / 2, 0x87, 0x05},
  };
  for (const Case& c : cases) {
    internalAddress(c.word);
    EXPECT_EQ(cpu_readport(machine(), port::IEEP_DATA_L), c.low) << std::hex << c.word;
    EXPECT_EQ(cpu_readport(machine(), port::IEEP_DATA_H), c.high) << std::hex << c.word;
  }
}

// The test issues no command of its own before the data writes, yet both bytes must reach storage.
TEST_F(Eeprom, DataPortsWriteAtOnceWhateverTheCommand) {
  boot();
  internalAddress(0x0123);  // bytes 0x246, 0x247
  cpu_writeport(machine(), port::IEEP_DATA_L, 0xA1);
  cpu_writeport(machine(), port::IEEP_DATA_H, 0xB2);
  EXPECT_EQ(machine().internalEeprom[0x246], 0xA1);
  EXPECT_EQ(machine().internalEeprom[0x247], 0xB2);
  EXPECT_EQ(cpu_readport(machine(), port::IEEP_DATA_L), 0xA1);
}

// The low bits that appear depend on the command: 0x10 gains 1, 0x20 and 0x30 gain 2, 0x40 and
// 0x00 gain 3. A save type with EEPROM is needed, since without one the cartridge command port
// returns the plain byte.
TEST_F(Eeprom, CommandPortsReadBackWithTheirCompletionBits) {
  boot({.saveType = 0x10});
  const struct {
    uint8_t written, read;
  } cases[] = {{0x10, 0x11}, {0x20, 0x22}, {0x40, 0x43}, {0x30, 0x32}, {0x00, 0x03}};
  for (const auto& c : cases) {
    cpu_writeport(machine(), port::IEEP_CMD, c.written);
    EXPECT_EQ(cpu_readport(machine(), port::IEEP_CMD), c.read) << int(c.written);
    cpu_writeport(machine(), port::CEEP_CMD, c.written);
    EXPECT_EQ(cpu_readport(machine(), port::CEEP_CMD), c.read) << int(c.written);
  }
}

TEST_F(Eeprom, CartridgeEepromWrapsToItsSize) {
  boot({.saveType = 0x10});  // 128 bytes
  // 128 bytes are 64 words, so word 0x41 wraps to word 1, bytes 2 and 3.
  cartAddress(0x41);
  cpu_writeport(machine(), port::CEEP_DATA_L, 0x5A);
  cpu_writeport(machine(), port::CEEP_DATA_H, 0xA5);
  EXPECT_EQ(machine().ws.cartEeprom[0x02], 0x5A);
  EXPECT_EQ(machine().ws.cartEeprom[0x03], 0xA5);
  cartAddress(0x01);
  EXPECT_EQ(cpu_readport(machine(), port::CEEP_DATA_L), 0x5A);
  EXPECT_EQ(cpu_readport(machine(), port::CEEP_DATA_H), 0xA5);
  // The next boot replaces the image buffer this machine was given, so the machine is closed
  // first.
  SWAN_Exit(machine());

  boot({.saveType = 0x20});  // 2 KiB: the last word
  // Word 0x3FF covers bytes 0x7FE and 0x7FF; the high data port reaches the last one.
  cartAddress(0x3FF);
  cpu_writeport(machine(), port::CEEP_DATA_H, 0x77);
  EXPECT_EQ(machine().ws.cartEeprom[0x7FF], 0x77);
}

TEST_F(Eeprom, WithoutCartridgeEepromThePortsAnswerPlainly) {
  boot();
  cartAddress(0x10);
  EXPECT_EQ(cpu_readport(machine(), port::CEEP_DATA_L), 0xFF);
  cpu_writeport(machine(), port::CEEP_DATA_H, 0x3C);
  EXPECT_EQ(cpu_readport(machine(), port::CEEP_DATA_H), 0x3C);
  cpu_writeport(machine(), port::CEEP_CMD, 0x10);
  EXPECT_EQ(cpu_readport(machine(), port::CEEP_CMD), 0x10);
}

TEST_F(Eeprom, ResetWritesTheDataPortsWithoutTouchingStorage) {
  boot({.saveType = 0x50});
  // Both arrays are filled whole, beyond the cartridge's own EEPROM size, so that a stray write
  // anywhere in them shows up.
  std::memset(machine().internalEeprom, 0x6B, sizeof machine().internalEeprom);
  std::memset(machine().ws.cartEeprom, 0x6C, sizeof machine().ws.cartEeprom);
  SWAN_Reset(machine());
  for (uint8_t b : machine().internalEeprom) ASSERT_EQ(b, 0x6B);
  for (uint8_t b : machine().ws.cartEeprom) ASSERT_EQ(b, 0x6C);
  // port() returns stored bytes, which shows that the reset did write these ports while the
  // storage kept its fill.
  EXPECT_EQ(port(port::IEEP_DATA_L), 0x01);
  EXPECT_EQ(port(port::IEEP_ADDR_L), 0x42);
  EXPECT_EQ(port(port::CEEP_CMD), 0xD1);
}

}  // namespace
