// Image names through the real binary: odd characters work, and long names
// either work or are refused with one line, never overflowing a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const std::string SAVES_ROM = "reliability_saves.wsc";
constexpr size_t SRAM_SIZE = 8 * 1024;

struct NameCase {
  const char* image;  // as given on the command line, relative to the run's folder
  const char* save;   // the name its save file starts with, before "-CRC.srm"
};

// The first argument is always the image, whatever it looks like.
TEST(ImageNames, OddCharactersGiveTheirOwnSaveFile) {
  const NameCase cases[] = {
      {"my  game (v1.1).ws", "my  game (v1.1)"},
      {"-game.ws", "-game"},
      {"--headless", "--headless"},
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 caf\xc3\xa9.wsc", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 caf\xc3\xa9"},
      {" leading space.ws", " leading space"},
  };
  const auto image = read_file(rom_path(SAVES_ROM));
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.image);
    TempDir dir;
    write_file(dir.file(c.image), image);
    RunResult r = run_kest({c.image, "--headless", "--frames", "100"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("kest:"), std::string::npos) << r.err;
    const std::string save = cartridge_file(dir.path(), dir.file(c.image));
    EXPECT_EQ(save.rfind(kest_data_dir(dir.path()) + c.save + "-", 0), 0u) << save;
    const auto saved = read_file(save);
    ASSERT_EQ(saved.size(), SRAM_SIZE);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "KEST");
  }
}

// A 1000-character path of folders whose file name (the save's name) fits
// works; a file name too long to take the save's "-CRC.srm" (13 bytes) within
// a file name's 255 gives a save named after its first 242 bytes, the
// checksum keeping it apart; a 1000-character name that cannot exist is an
// invalid image.
TEST(ImageNames, ThousandCharacterNamesWorkOrAreRefusedCleanly) {
  TempDir dir;
  const auto image = read_file(rom_path(SAVES_ROM));
  std::string folder = dir.path();
  while (folder.size() < 1000 - 260) folder += "/" + std::string(150, 'd');
  std::filesystem::create_directories(folder);

  const std::string fits(1000 - folder.size() - 1 - 3, 'f');
  ASSERT_LE(fits.size() + 13, 255u);
  const std::string longPath = folder + "/" + fits + ".ws";
  ASSERT_EQ(longPath.size(), 1000u);
  write_file(longPath, image);
  RunResult ok = run_kest({longPath, "--headless", "--frames", "100"}, dir.path());
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("[INFO] ROM: " + longPath + "\n"), std::string::npos);
  EXPECT_EQ(read_file(cartridge_file(dir.path(), longPath)).size(), SRAM_SIZE);

  const std::string tooLong(252, 't');
  write_file(folder + "/" + tooLong + ".ws", image);
  RunResult cut = run_kest({folder + "/" + tooLong + ".ws", "--headless", "--frames", "200"}, dir.path());
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.err.find("kest: "), std::string::npos) << cut.err;
  const std::string save = cartridge_file(dir.path(), folder + "/" + tooLong + ".ws");
  EXPECT_EQ(save.rfind(kest_data_dir(dir.path()) + std::string(242, 't') + "-", 0), 0u) << save;
  EXPECT_EQ(read_file(save).size(), SRAM_SIZE);
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), 1024u) << "the internal EEPROM is still kept";

  const std::string missing(1000, 'm');
  RunResult invalid = run_kest({missing, "--headless", "--frames", "10"}, dir.path());
  EXPECT_EQ(invalid.status, 1);
  EXPECT_NE(invalid.out.find("ERROR: File " + missing + " is not valid.\n"), std::string::npos);
}

}  // namespace
