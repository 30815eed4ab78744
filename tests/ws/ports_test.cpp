// The port map: reset values, special reads, write effects, general DMA.
#include "core/ws/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/nec/nec.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

class Ports : public MachineTest {
 protected:
  // The general DMA's ports exist in colour mode only.
  void startGeneralDma(uint32_t source, uint16_t destination, uint16_t length, uint8_t control = GDMA_START) {
    cpu_writeport(machine(), port::GDMA_SRC_L, static_cast<uint8_t>(source));
    cpu_writeport(machine(), port::GDMA_SRC_M, static_cast<uint8_t>(source >> 8));
    cpu_writeport(machine(), port::GDMA_SRC_H, static_cast<uint8_t>(source >> 16));
    cpu_writeport2(machine(), port::GDMA_DST_L, destination);
    cpu_writeport2(machine(), port::GDMA_LEN_L, length);
    cpu_writeport(machine(), port::GDMA_CTRL, control);
  }

  uint32_t sourceRegister() {
    return cpu_readport(machine(), port::GDMA_SRC_L) | cpu_readport(machine(), port::GDMA_SRC_M) << 8 |
           cpu_readport(machine(), port::GDMA_SRC_H) << 16;
  }
};

TEST_F(Ports, ResetLeavesThePowerOnState) {
  boot();
  std::memset(machine().ws.ram, 0x77, sizeof machine().ws.ram);
  cpu_writeport(machine(), port::BANK_ROM_LINEAR, 0x03);
  cpu_writeport(machine(), port::DISP_MODE, 0xE0);
  SWAN_Reset(machine());
  for (uint8_t b : machine().ws.ram) ASSERT_EQ(b, 0);
  EXPECT_EQ(cpu_readport(machine(), port::BANK_ROM_LINEAR), 0x2F);
  EXPECT_EQ(machine().ws.videoMode, 0);
  EXPECT_EQ(machine().display.monoPaletteDirty, 0xFFFFFFFFu);
  EXPECT_EQ(machine().display.tileDirty[700], 0xFF);
  // Every port written by the reset holds its power-on value, effects and
  // all (0xC0's read-back bits, 0xBE's completion bits, 0x91's bit 7 are
  // already in the table).
  for (int p = 0; p <= 0xC8; ++p) EXPECT_EQ(port(static_cast<uint8_t>(p)), initialIoValue[p]) << p;
  EXPECT_EQ(port(port::HW_FLAGS), 0x85);
  EXPECT_EQ(port(port::IEEP_CMD), 0x83);
  EXPECT_EQ(port(port::KEYPAD), 0x00);
  EXPECT_EQ(nec_get_reg(machine(), NEC_SP), 0x2000);
  EXPECT_EQ(nec_get_reg(machine(), NEC_CS), 0xFFFF);
  EXPECT_EQ(nec_get_reg(machine(), NEC_IP), 0x0000);
}

// The console's read-back after writing 0xFF, per port 0x00-0xB7, on a
// WonderSwan Color in monochrome and in colour mode (ports without a register
// read 0; everything written as 0 reads 0). -1: a port with its own rule
// (read-only, write-only, special reads) or one of the sound's.
constexpr int MONO_BITS[0xB8] = {
    0x3F, 0x07, -1,   0xFF, 0x1F, 0x7F, 0xFF, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // 00
    0xFF, 0xFF, 0xFF, 0xFF, -1,   0x3F, 0xFF, 0xFF, -1,   0x00, -1,   0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // 10
    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x70, 0x77, 0x70, 0x77, 0x70, 0x77, 0x70, 0x77,  // 20
    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x70, 0x77, 0x70, 0x77, 0x70, 0x77, 0x70, 0x77,  // 30
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, -1,   -1,   -1,   -1,   -1,   -1,    // 40
    -1,   -1,   -1,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 50
    -1,   0x00, -1,   0x00, -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   0x00, 0x00, 0x00, 0x00,  // 60
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 70
    -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,    // 80
    -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,    // 90
    -1,   0x00, 0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, -1,   -1,   -1,   -1,   0x00, 0x00, 0x00, 0x00,  // A0
    -1,   -1,   0xFF, -1,   -1,   -1,   0x00, 0x10,                                                // B0
};
// Colour mode differs in the background, sprite base, map bases and the
// general DMA's registers.
constexpr struct {
  uint8_t port;
  int bits;
} COLOUR_DIFFERENCES[] = {
    {0x01, 0xFF}, {0x04, 0x3F}, {0x07, 0xFF}, {0x40, 0xFE}, {0x41, 0xFF}, {0x42, 0x0F},
    {0x44, 0xFE}, {0x45, 0xFF}, {0x46, 0xFE}, {0x47, 0xFF}, {0x48, 0x40},
};

TEST_F(Ports, RegistersReadBackTheConsolesBits) {
  boot();
  int colourBits[0xB8];
  std::copy(std::begin(MONO_BITS), std::end(MONO_BITS), colourBits);
  for (const auto& d : COLOUR_DIFFERENCES) colourBits[d.port] = d.bits;
  for (const bool colour : {false, true}) {
    cpu_writeport(machine(), port::DISP_MODE, colour ? 0x80 : 0x00);
    const int* bits = colour ? colourBits : MONO_BITS;
    for (int p = 0; p < 0xB8; ++p) {
      if (bits[p] < 0) continue;
      SCOPED_TRACE(testing::Message() << (colour ? "colour" : "mono") << " port 0x" << std::hex << p);
      cpu_writeport(machine(), p, 0xFF);
      EXPECT_EQ(cpu_readport(machine(), p), bits[p]);
      cpu_writeport(machine(), p, 0x00);
      EXPECT_EQ(cpu_readport(machine(), p), 0);
    }
  }
}

TEST_F(Ports, SpecialReads) {
  boot();
  struct Case {
    uint8_t port;
    uint8_t written;
    uint8_t read;
  };
  const Case cases[] = {
      // 0xA0: the boot-ROM lock and bit 7 stay, bit 1 reads the Color, bits 2-3 are stored.
      {port::HW_FLAGS, 0x85, 0x87},   {port::HW_FLAGS, 0x00, 0x83},   {port::HW_FLAGS, 0xFF, 0x8F},
      {port::INT_ACK, 0xFF, 0x00},     {port::INT_NMI_CTRL, 0xFF, 0x10},
      {port::INT_BASE, 0xFF, 0xF8},    {port::HTMR_COUNTER_H, 0x12, 0x00},
      {0x62, 0xFF, 0x7F},  // bit 7 would mean a SwanCrystal
      {port::SER_STATUS, 0x7F, 0x40},  {port::SER_STATUS, 0x80, 0x84},
      {port::SER_STATUS, 0xBF, 0x84},  {port::SER_STATUS, 0xC0, 0xC4},
      {0xF0, 0x12, 0xD1},              {0xFF, 0x12, 0xD1},
      {port::SND_OUTPUT, 0x05, 0x85},
      {0xEF, 0x5C, 0x5C},              {port::SCR1_X, 0x99, 0x99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.port) << " <- " << int(c.written));
    cpu_writeport(machine(), c.port, c.written);
    EXPECT_EQ(cpu_readport(machine(), c.port), c.read);
  }
}

TEST_F(Ports, InterruptAcknowledge) {
  boot();
  struct Case {
    uint8_t status;
    uint8_t written;
    uint8_t left;
  };
  const Case cases[] = {{0x50, 0x14, 0x40}, {0x50, 0x00, 0x50}, {0xF0, 0xFF, 0x00}, {0x80, 0x40, 0x80}};
  for (const Case& c : cases) {
    machine().ws.ioPorts[port::INT_STATUS] = c.status;
    cpu_writeport(machine(), port::INT_ACK, c.written);
    EXPECT_EQ(cpu_readport(machine(), port::INT_STATUS), c.left)
        << int(c.status) << " ack " << int(c.written);
  }
}

TEST_F(Ports, OnlyTheLowEightBitsOfThePortNumberCount) {
  boot();
  machine().ws.ioPorts[port::INT_STATUS] = 0xC0;
  cpu_writeport(machine(), 0x100 | port::INT_ACK, 0x40);
  EXPECT_EQ(port(port::INT_STATUS), 0x80);
  EXPECT_EQ(cpu_readport(machine(), 0x300 | port::HW_FLAGS), 0x87);
  cpu_writeport2(machine(), 0x1FF, 0x1234);  // low byte to 0xFF, high byte wraps to 0x00
  EXPECT_EQ(port(0xFF), 0x34);
  EXPECT_EQ(port(port::DISPLAY_CTRL), 0x12);
}

TEST_F(Ports, DisplayModeSetsVideoModeAndInvalidatesCaches) {
  boot();
  const struct {
    uint8_t value;
    uint8_t mode;
  } cases[] = {{0xE0, 7}, {0xC0, 6}, {0x80, 4}, {0xA0, 0}, {0x40, 0}, {0x0A, 0}, {0xFF, 7}};
  for (const auto& c : cases) {
    std::memset(machine().display.tileDirty, 0, sizeof machine().display.tileDirty);
    machine().display.monoPaletteDirty = 0;
    cpu_writeport(machine(), port::DISP_MODE, c.value);
    EXPECT_EQ(machine().ws.videoMode, c.mode) << int(c.value);
    EXPECT_EQ(port(port::DISP_MODE), c.value);
    EXPECT_EQ(machine().display.monoPaletteDirty, 0xFFFFFFFFu);
    EXPECT_NE(machine().display.tileDirty[1023], 0);
  }
}

TEST_F(Ports, ShadePoolAndPalettePortsMarkTheMonochromePalettes) {
  boot();
  machine().display.monoPaletteDirty = 0;
  cpu_writeport(machine(), port::PALMONO_0 + 5, 0x21);  // palette 2
  EXPECT_EQ(machine().display.monoPaletteDirty, 1u << 2);
  cpu_writeport(machine(), port::PALMONO_POOL_0 + 1, 0xF0);  // shades 2 and 3
  EXPECT_EQ(machine().display.monoPaletteDirty, 0xFFFFFFFFu);
  EXPECT_EQ(std::memcmp(machine().display.shadeRgb[2], machine().display.schemeRgb[0x0], 3), 0);
  EXPECT_EQ(std::memcmp(machine().display.shadeRgb[3], machine().display.schemeRgb[0xF], 3), 0);
}

TEST_F(Ports, GeneralDmaMarksChangedTilesOnly) {
  boot();
  cpu_writeport(machine(), port::DISP_MODE, 0x80);
  // Linear bank 0x2F maps the image's last 64 KiB at 0xF0000, full of 0x90.
  std::memset(machine().display.tileDirty, 0, sizeof machine().display.tileDirty);
  const int cyclesBefore = nec_cycles_left(machine());
  startGeneralDma(0xF0000, 0x2000, 0x20);
  // The processor waits 5 cycles and one for each of the 32 bytes.
  EXPECT_EQ(cyclesBefore - nec_cycles_left(machine()), 5 + 0x20);
  for (int i = 0; i < 0x20; ++i) ASSERT_EQ(machine().ws.ram[0x2000 + i], 0x90);
  EXPECT_NE(machine().display.tileDirty[0], 0);
  EXPECT_NE(machine().display.tileDirty[1], 0);
  EXPECT_EQ(machine().display.tileDirty[2], 0);
  // Registers after the copy: advanced addresses, no length, start bit clear.
  EXPECT_EQ(sourceRegister(), 0xF0020u);
  EXPECT_EQ(port(port::GDMA_DST_L), 0x20);
  EXPECT_EQ(port(port::GDMA_DST_M), 0x20);
  EXPECT_EQ(port(port::GDMA_LEN_L), 0);
  EXPECT_EQ(port(port::GDMA_LEN_H), 0);
  EXPECT_EQ(cpu_readport(machine(), port::GDMA_CTRL), 0);

  std::memset(machine().display.tileDirty, 0, sizeof machine().display.tileDirty);
  startGeneralDma(0xF0000, 0x2000, 0x20);
  for (uint8_t d : machine().display.tileDirty) ASSERT_EQ(d, 0);
}

// Whole words, into internal RAM only, downwards with bit 6; the source must
// be readable without a wait state.
TEST_F(Ports, GeneralDmaWordsDirectionAndSources) {
  boot();
  cpu_writeport(machine(), port::DISP_MODE, 0x80);
  for (int i = 0; i < 16; ++i) machine().ws.ram[0x1000 + i] = static_cast<uint8_t>(0xA0 + i);
  startGeneralDma(0x01001, 0x3001, 5);  // bit 0 of addresses and length does not exist
  EXPECT_EQ(machine().ws.ram[0x3000], 0xA0);
  EXPECT_EQ(machine().ws.ram[0x3003], 0xA3);
  EXPECT_EQ(machine().ws.ram[0x3004], 0x00);
  EXPECT_EQ(sourceRegister(), 0x01004u);

  startGeneralDma(0x01008, 0x4008, 4, GDMA_START | GDMA_DECREMENT);
  EXPECT_EQ(machine().ws.ram[0x4008], 0xA8);
  EXPECT_EQ(machine().ws.ram[0x4009], 0xA9);
  EXPECT_EQ(machine().ws.ram[0x4006], 0xA6);
  EXPECT_EQ(machine().ws.ram[0x4007], 0xA7);
  EXPECT_EQ(sourceRegister(), 0x01004u);
  EXPECT_EQ(cpu_readport(machine(), port::GDMA_CTRL), GDMA_DECREMENT);

  const struct {
    const char* what;
    uint32_t source;
    uint8_t systemControl;
  } refused[] = {{"SRAM", 0x10000, 0x00}, {"ROM with its wait state", 0x20000, HW_FLAGS_ROM_WAIT}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    cpu_writeport(machine(), port::HW_FLAGS, r.systemControl);
    std::memset(&machine().ws.ram[0x5000], 0x11, 4);
    startGeneralDma(r.source, 0x5000, 4);
    EXPECT_EQ(machine().ws.ram[0x5000], 0x11);
    EXPECT_EQ(cpu_readport(machine(), port::GDMA_LEN_L), 4);  // left as written
    EXPECT_EQ(sourceRegister(), r.source);
  }

  // Monochrome mode: the ports ignore writes, nothing starts.
  cpu_writeport(machine(), port::HW_FLAGS, 0);
  cpu_writeport(machine(), port::DISP_MODE, 0x00);
  cpu_writeport(machine(), port::GDMA_CTRL, GDMA_START);
  EXPECT_EQ(cpu_readport(machine(), port::GDMA_LEN_L), 0);
  EXPECT_EQ(machine().ws.ram[0x5000], 0x11);
}

}  // namespace
