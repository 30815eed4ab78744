// Creation and shut-down: the screen blanked, save files in and out (the
// host's part of a run, around the machine).
#include "host/common/machine_saves.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/ws/eeprom.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/platform/platform.h"
#include "run_console_fixture.h"

namespace {

// The name "game" set here gives the cartridge save its file name, game.srm, which the tests below
// write before the boot and read after the shut-down. The internal EEPROM has its own file,
// swan.eep, whatever the game is called.
class Machine : public RunConsoleTest {
 protected:
  void SetUp() override {
    RunConsoleTest::SetUp();
    std::strcpy(roms_name, "game");
  }
  void TearDown() override {
    RunConsoleTest::TearDown();
    // The name is a global, so it is emptied again lest a later test in the same process inherit
    // "game".
    roms_name[0] = '\0';
  }
  // As kest starts and ends a run: the console powered on, its save files
  // read into it; written back before it goes.
  void boot_with_saves(const ImageSpec& spec = {}) {
    image = make_image(spec);
    kest::PowerOnData power;
    power.image = image;
    // A failed ASSERT returns from this helper only, not from the test that called it; it keeps
    // the save files from being read into a console that did not start.
    ASSERT_EQ(run_console().powerOn(power), kest::PowerOnResult::Started);
    machine_saves_load(run_console());
  }
  static void shut_down() {
    machine_saves_write_at_exit(run_console());
    run_console().powerOff();
  }
};

// The frame is first filled with 0x12, so a blanking that did nothing, or stopped early, would
// show. The OR of the three components is 0 only if each of them is 0.
TEST_F(Machine, CreationClearsTheScreenToTheBorderIndex) {
  std::memset(platform_frame, 0x12, 320 * 240);
  boot();
  platform_blank_screens();
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(platform_frame[i], 0xFF) << i;
  for (const auto& rgb : run_machine().display.paletteRgb) ASSERT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
}

TEST_F(Machine, UnknownSaveTypeReadsAndWritesNoCartridgeFile) {
  const std::vector<uint8_t> old(8192, 0x55);
  write_file(dir.file("game.srm"), old);
  boot_with_saves({.saveType = 0x05});
  for (uint8_t b : run_machine().ws.sram) ASSERT_EQ(b, 0);
  cpu_writemem20(run_machine(), 0x10000, 0x66);
  shut_down();
  EXPECT_EQ(read_file(dir.file("game.srm")), old);
  EXPECT_EQ(read_file(dir.file("swan.eep")).size(), 1024u);
}

TEST_F(Machine, SaveFileOfAnotherSizeLoadsWhatFitsAndIsRewrittenAtTheFooterSize) {
  std::vector<uint8_t> old(32768);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 13);
  write_file(dir.file("game.srm"), old);
  boot_with_saves({.saveType = 0x01});  // 8 KiB
  EXPECT_EQ(std::memcmp(run_machine().ws.sram, old.data(), 8192), 0);
  EXPECT_EQ(run_machine().ws.sram[8192], 0);
  shut_down();
  const std::vector<uint8_t> saved = read_file(dir.file("game.srm"));
  EXPECT_EQ(saved, std::vector<uint8_t>(old.begin(), old.begin() + 8192));
}

// 256 bytes are 128 words, so the last word is 0x7F, bytes 254 and 255, low byte first. The
// pattern 255 - i puts 0x01 and 0x00 there, and writing 0x99 to the high data port must change
// byte 255 alone in the saved file.
TEST_F(Machine, CartridgeEepromFileFillsTheEepromOfItsSize) {
  std::vector<uint8_t> old(256);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(255 - i);
  write_file(dir.file("game.srm"), old);
  boot_with_saves({.saveType = 0x50});
  cpu_writeport2(run_machine(), port::CEEP_ADDR_L, 0x7F);  // the last word
  EXPECT_EQ(cpu_readport(run_machine(), port::CEEP_DATA_L), 0x01);
  EXPECT_EQ(cpu_readport(run_machine(), port::CEEP_DATA_H), 0x00);
  cpu_writeport(run_machine(), port::CEEP_DATA_H, 0x99);
  shut_down();
  old[255] = 0x99;
  EXPECT_EQ(read_file(dir.file("game.srm")), old);
}

// Word address 1 covers bytes 2 and 3, and the low data port writes byte 2, so 0x58 (2 ^ 0x5A)
// becomes 0xEE. The reset must neither clear the EEPROM nor bring back what the file held.
TEST_F(Machine, InternalEepromFromItsFileSurvivesReset) {
  std::vector<uint8_t> owner(1024);
  for (size_t i = 0; i < owner.size(); ++i) owner[i] = static_cast<uint8_t>(i ^ 0x5A);
  write_file(dir.file("swan.eep"), owner);
  boot_with_saves();
  EXPECT_EQ(std::memcmp(run_machine().internalEeprom, owner.data(), 1024), 0);
  cpu_writeport2(run_machine(), port::IEEP_ADDR_L, 0x01);
  cpu_writeport(run_machine(), port::IEEP_DATA_L, 0xEE);
  SWAN_Reset(run_machine());
  owner[2] = 0xEE;
  EXPECT_EQ(std::memcmp(run_machine().internalEeprom, owner.data(), 1024), 0);
  shut_down();
  EXPECT_EQ(read_file(dir.file("swan.eep")), owner);
}

}  // namespace
