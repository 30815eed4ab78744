// Memory writes, the bank table and the cartridge footer.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

// The tile cache keeps one byte per slot, and any non-zero value means the slot must be rebuilt. A
// reset leaves the flags set, so a test clears them before the write it wants to observe and then
// counts or looks up what that write marked.
class Memory : public MachineTest {
 protected:
  void clearTileDirty() {
    std::memset(machine().display.tileDirty, 0, sizeof machine().display.tileDirty);
  }

  int dirtySlots() {
    int n = 0;
    for (uint8_t d : machine().display.tileDirty) n += d != 0;
    return n;
  }
};

// Two address ranges share the slots. From 0x2000 a tile takes 16 bytes: 0x3FFF gives 0x1FFF / 16
// = 511. From 0x4000 it takes 32: 0x8020 gives 0x4020 / 32 = 513 and 0xBFFF gives 1023. So 0x2000
// and 0x4000 both mark slot 0, while the bytes just outside, 0x1FFF and 0xC000, mark none.
TEST_F(Memory, ChangedTileBytesMarkTheirSlotAndUnchangedOnesNothing) {
  boot();
  struct Case {
    uint32_t address;
    int slot;  // -1: no tile slot
  };
  const Case cases[] = {
      {0x2000, 0},   {0x200F, 0},   {0x2010, 1},   {0x3FFF, 511}, {0x4000, 0},  {0x4020, 1},
      {0x8020, 513}, {0xBFFF, 1023}, {0x1FFF, -1}, {0xC000, -1},  {0xFDFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    clearTileDirty();
    cpu_writemem20(machine(), c.address, 0x00);  // RAM is zero after reset: unchanged
    EXPECT_EQ(dirtySlots(), 0);
    cpu_writemem20(machine(), c.address, 0x5A);
    EXPECT_EQ(machine().ws.ram[c.address], 0x5A);
    if (c.slot >= 0) {
      EXPECT_NE(machine().display.tileDirty[c.slot], 0);
    } else {
      EXPECT_EQ(dirtySlots(), 0);
    }
  }
}

// Palette words start at 0xFE00, two bytes per entry: 0xFE02 belongs to entry 1 and 0xFFFE to
// entry 0x1FE / 2 = 255. Each 4-bit component becomes the high nibble of its RGB byte, so green 5
// reads 0x50. The last write touches a low byte alone and must still update the entry.
TEST_F(Memory, EitherByteOfAPaletteWordRebuildsTheEntry) {
  boot();
  cpu_writemem20(machine(), 0xFE02, 0x5A);  // green 5, blue 10
  cpu_writemem20(machine(), 0xFE03, 0x03);  // red 3
  EXPECT_EQ(machine().display.paletteRgb[1][0], 0x30);
  EXPECT_EQ(machine().display.paletteRgb[1][1], 0x50);
  EXPECT_EQ(machine().display.paletteRgb[1][2], 0xA0);
  cpu_writemem20(machine(), 0xFFFE, 0x0F);
  EXPECT_EQ(machine().display.paletteRgb[255][2], 0xF0);
}

TEST_F(Memory, SramWindowIsWritableBeyondTheSavedSize) {
  boot({.saveType = 0x01});  // 8 KiB of SRAM
  // The window starts at 0x10000, so this is offset 0x2000, the first byte past the 8 KiB. It must
  // land there and not wrap to offset 0, although the address mask stays at the saved size.
  cpu_writemem20(machine(), 0x12000, 0xAB);
  EXPECT_EQ(machine().ws.sram[0x2000], 0xAB);
  EXPECT_EQ(cpu_readmem20(machine(), 0x12000), 0xAB);
  EXPECT_EQ(machine().sramAddressMask, 0x1FFFu);
}

TEST_F(Memory, ImageBanksAndAddressesPastOneMegabyteIgnoreWrites) {
  boot();
  // The copy is taken after the boot because SWAN_Init may itself patch the image.
  const std::vector<uint8_t> before = image;
  for (uint32_t a : {0x20000u, 0x3FFFFu, 0x40000u, 0xFFFF0u}) cpu_writemem20(machine(), a, 0x11);
  cpu_writemem20(machine(), 0x100010, 0x22);  // would wrap to RAM offset 0x0010 if masked
  EXPECT_EQ(image, before);
  EXPECT_EQ(machine().ws.ram[0x0010], 0);
}

// The port value supplies the upper part of the image bank number: 0xF0 + b wraps to b in 16
// banks, so the linear banks show the image in its own order.
TEST_F(Memory, LinearBankPortOnAOneMegabyteImage) {
  boot({.banks = 16});
  cpu_writeport(machine(), port::BANK_ROM_LINEAR, 0x0F);
  for (int b = 4; b < 16; ++b) EXPECT_EQ(machine().romMap[b] - machine().romAddr, b * 0x10000) << b;
}

TEST_F(Memory, LinearBankPortSelectsPagesCountedFromTheEnd) {
  boot({.banks = 256});  // 16 MiB: every linear bank exists
  cpu_writeport(machine(), port::BANK_ROM_LINEAR, 0x05);
  EXPECT_EQ(cpu_readport(machine(), port::BANK_ROM_LINEAR), 0x25);
  // Value 5 puts linear bank b at image bank 0x50 + b; bank 4, for example, starts at 0x54 *
  // 0x10000.
  for (int b = 4; b < 16; ++b)
    EXPECT_EQ(machine().romMap[b] - machine().romAddr, (0x50 + b) * 0x10000) << b;
}

// Every bank pointer addresses a whole 64 KiB inside the image, whatever the
// image size and the values of the bank ports.
TEST_F(Memory, EveryBankStaysInsideSmallAndOddImages) {
  for (uint32_t banks : {1u, 3u, 8u}) {
    for (uint32_t extra : {0u, 0x1234u}) {
      SCOPED_TRACE(testing::Message() << banks << " banks + " << extra);
      boot({.banks = banks, .extraBytes = extra});
      const uint8_t* first = machine().romAddr;
      // The highest start that still leaves a full 64 KiB before the end of the image. With one
      // bank and no extra bytes it equals the first, so only one pointer value passes.
      const uint8_t* last = machine().romAddr + machine().romSize - 0x10000;
      for (int v = 0; v < 256; ++v) {
        cpu_writeport(machine(), port::BANK_ROM_LINEAR, static_cast<uint8_t>(v));
        cpu_writeport(machine(), port::BANK_ROM0, static_cast<uint8_t>(v));
        cpu_writeport(machine(), port::BANK_ROM1, static_cast<uint8_t>(v));
        // Banks 0 and 1 are RAM and SRAM and do not point into the image.
        for (int b = 2; b < 16; ++b) {
          ASSERT_GE(machine().romMap[b], first) << "bank " << b << " value " << v;
          ASSERT_LE(machine().romMap[b], last) << "bank " << b << " value " << v;
        }
      }
      SWAN_Exit(machine());
    }
  }
}

TEST_F(Memory, SmallImagesAreMirroredFromTheirEnd) {
  // 512 KiB after the power-on value 0x2F: banks 8-15 are the image, banks
  // 4-7 repeat its upper half.
  boot({.banks = 8});
  for (int b = 8; b < 16; ++b)
    EXPECT_EQ(machine().romMap[b] - machine().romAddr, (b - 8) * 0x10000) << b;
  for (int b = 4; b < 8; ++b) EXPECT_EQ(machine().romMap[b], machine().romMap[b + 8]) << b;
  SWAN_Exit(machine());
  // 64 KiB: every linear bank is the one bank; the processor's entry point
  // at 0xFFFF0 reads the image's last 16 bytes.
  boot({.banks = 1});
  for (int b = 2; b < 16; ++b) EXPECT_EQ(machine().romMap[b], machine().romAddr) << b;
  EXPECT_EQ(cpu_readmem20(machine(), 0xFFFF0), 0xEB);
}

// With 8 banks, 0x0B wraps to 0x0B - 8 = 3. Only the mapping wraps: the port keeps the value as
// written.
TEST_F(Memory, RomBankPortsCountFromTheStartWrappedToTheSize) {
  boot({.banks = 8});
  cpu_writeport(machine(), port::BANK_ROM0, 0x0B);
  cpu_writeport(machine(), port::BANK_ROM1, 0x02);
  EXPECT_EQ(machine().romMap[2] - machine().romAddr, 3 * 0x10000);
  EXPECT_EQ(machine().romMap[3] - machine().romAddr, 2 * 0x10000);
  EXPECT_EQ(port(port::BANK_ROM0), 0x0B);
}

// The bank number wraps to the number of 64 KiB banks the save type provides. Type 0x03 has two,
// so value 3 selects bank 1; type 0x04 has four, so 6 selects bank 2. Types with less than one
// bank, or no SRAM, stay at offset 0.
TEST_F(Memory, SramBankPortFollowsTheSramSize) {
  struct Case {
    uint8_t saveType;
    uint8_t value;
    uint32_t offset;
  };
  const Case cases[] = {
      {0x03, 0x03, 0x10000}, {0x04, 0x03, 0x30000}, {0x04, 0x06, 0x20000},
      {0x02, 0x03, 0x00000}, {0x00, 0x01, 0x00000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "save type " << int(c.saveType) << " value " << int(c.value));
    boot({.saveType = c.saveType});
    cpu_writeport(machine(), port::BANK_SRAM, c.value);
    EXPECT_EQ(machine().romMap[1] - machine().ws.sram, static_cast<ptrdiff_t>(c.offset));
    SWAN_Exit(machine());
  }
}

// The masks are the size in bytes minus one, and 0 stands for no such memory, which is also what
// the unassigned types 0x05 and 0xFF give.
TEST_F(Memory, FooterSelectsSaveMemoryAndOrientation) {
  struct Case {
    uint8_t saveType;
    uint32_t sram;
    uint32_t eeprom;
  };
  const Case cases[] = {
      {0x00, 0, 0},       {0x01, 0x1FFF, 0}, {0x02, 0x7FFF, 0}, {0x03, 0x1FFFF, 0},
      {0x04, 0x3FFFF, 0}, {0x05, 0, 0},      {0x10, 0, 0x7F},   {0x20, 0, 0x7FF},
      {0x50, 0, 0xFF},    {0xFF, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.saveType));
    // Bit 0 of the save type doubles as the orientation flag, so the table covers both
    // orientations without another column.
    boot({.saveType = c.saveType, .flags = static_cast<uint8_t>(c.saveType & 1)});
    EXPECT_EQ(machine().sramAddressMask, c.sram);
    EXPECT_EQ(machine().eEepromAddressMask, c.eeprom);
    EXPECT_EQ(machine().display.verticalOrientation, c.saveType & 1u);
    SWAN_Exit(machine());
  }
}

// The patch needs the whole match: the same footer on 8 banks, or 0x26 in place of 0x27 on 16,
// leaves the image untouched. The jump goes to 2000:0000 and is written at 0xFFFE8, 24 bytes
// before the end of the 1 MiB image.
TEST_F(Memory, OneCartridgeIsPatchedWithAFarJump) {
  const uint8_t jump[] = {0xEA, 0x00, 0x00, 0x00, 0x20};
  struct Case {
    uint32_t banks;
    uint8_t patchB;
    bool patched;
  };
  const Case cases[] = {{16, 0x27, true}, {16, 0x26, false}, {8, 0x27, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.banks << " banks, footer " << int(c.patchB));
    const std::vector<uint8_t> original = make_image({.banks = c.banks, .patchA = 1, .patchB = c.patchB});
    bootImage(original);
    if (c.patched) {
      EXPECT_EQ(std::memcmp(&image[0xFFFE8], jump, sizeof jump), 0);
      std::vector<uint8_t> unpatched = image;
      // Putting the five original bytes back must restore the image exactly, which proves that
      // nothing else was changed.
      std::memcpy(&unpatched[0xFFFE8], &original[0xFFFE8], sizeof jump);
      EXPECT_EQ(unpatched, original);
    } else {
      EXPECT_EQ(image, original);
    }
    SWAN_Exit(machine());
  }
}

}  // namespace
