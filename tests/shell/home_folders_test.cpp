// The player's folders through the real binary, with HOME and the XDG
// variables pointed at temporary folders: where the saves land, portable
// mode, the one-time move of an old save from the working directory, and
// cartridges with the same file name that keep separate saves.
#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/home_folders.h"
#include "host/common/save_files.h"
#include "host/platform/player.h"
#include "shell_util.h"
#include "support/files.h"
#include "support/process.h"
#include "support/zip_builder.h"

namespace {

// The save-name suffix, worked out here from the image's bytes.
std::string crc_suffix(const std::vector<uint8_t>& image) {
  char hex[16];
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size()));
  std::snprintf(hex, sizeof hex, "-%08lx", crc);
  return hex;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// 8 KiB of SRAM in the footer, so the cartridge has a save file.
const std::vector<uint8_t> GAME = nop_image(64 * KIB, 0x01);

TEST(HomeFolders, SavesGoToTheXdgDataFolderOrItsDefaultUnderHome) {
  struct Case {
    const char* name;
    std::vector<std::string> env;  // relative to the run's folder, "@" standing for it
    const char* data;              // the folder the saves must land in
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", {"HOME=@/home", "XDG_DATA_HOME=@/xdg-data"}, "xdg-data/kest"},
      {"HOME only", {"HOME=@/home", "XDG_DATA_HOME=", "XDG_CONFIG_HOME="}, "home/.local/share/kest"},
      // The convention says to ignore a relative path.
      {"relative XDG_DATA_HOME", {"HOME=@/home", "XDG_DATA_HOME=relative/data"}, "home/.local/share/kest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.file("play"));
    write_file(dir.file("play/Game.ws"), GAME);
    std::vector<std::string> env;
    for (std::string e : c.env) {
      const size_t at = e.find('@');
      if (at != std::string::npos) e.replace(at, 1, dir.path());
      env.push_back(e);
    }
    RunResult r = run_kest({"Game.ws", "--headless", "--frames", "3"}, dir.file("play"), 30, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.err, "kest: "), 0u) << "nothing to say on an ordinary run: " << r.err;
    const std::string data = dir.file(c.data);
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"Game" + crc_suffix(GAME) + ".srm", "swan.eep"}));
    EXPECT_EQ(read_file(data + "/Game" + crc_suffix(GAME) + ".srm").size(), 8 * KIB);
    EXPECT_EQ(read_file(data + "/swan.eep").size(), 1024u);
    EXPECT_EQ(names_in(dir.file("play")), std::vector<std::string>{"Game.ws"}) << "nothing in the working folder";
    struct stat st;
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folders it makes are the player's alone";
  }
}

// Two different images called demo.ws, in two folders: each keeps its own
// save, and the 8 KiB one never cuts down the 32 KiB one.
TEST(HomeFolders, SameNamedCartridgesKeepSeparateSaves) {
  TempDir dir;
  const auto big = nop_image(128 * KIB, 0x02);  // 32 KiB of SRAM
  const auto small = nop_image(64 * KIB, 0x01);  // 8 KiB
  std::filesystem::create_directories(dir.file("a"));
  std::filesystem::create_directories(dir.file("b"));
  write_file(dir.file("a/demo.ws"), big);
  write_file(dir.file("b/demo.ws"), small);
  // The same image zipped is the same cartridge, with the same save.
  ASSERT_TRUE(write_zip(dir.file("demo.zip"), {{"demo.ws", small}}));
  for (const char* image : {"a/demo.ws", "b/demo.ws", "a/demo.ws", "demo.zip"})
    ASSERT_EQ(run_kest({dir.file(image), "--headless", "--frames", "2"}, dir.path()).status, 0) << image;
  const std::string data = kest_data_dir(dir.path());
  ASSERT_NE(crc_suffix(big), crc_suffix(small));
  EXPECT_EQ(names_in(data), (std::vector<std::string>{"demo" + crc_suffix(big) + ".srm",
                                                      "demo" + crc_suffix(small) + ".srm", "swan.eep"}));
  EXPECT_EQ(read_file(data + "demo" + crc_suffix(big) + ".srm").size(), 32 * KIB);
  EXPECT_EQ(read_file(data + "demo" + crc_suffix(small) + ".srm").size(), 8 * KIB);
}

// A save (and a state slot) where older versions wrote it (the working
// directory) is moved into the data folder once, with one line each, and
// the game finds it there.
TEST(HomeFolders, AnOldSaveInTheWorkingDirectoryIsMovedOnce) {
  TempDir dir;
  write_file(dir.file("Game.ws"), GAME);
  std::vector<uint8_t> oldSram(8 * KIB);
  for (size_t i = 0; i < oldSram.size(); ++i) oldSram[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> oldEeprom(1024, 0x5A);
  write_file(dir.file("Game.srm"), oldSram);
  write_file(dir.file("swan.eep"), oldEeprom);
  write_file(dir.file("Game.st4"), {4, 4, 4});

  RunResult first = run_kest({dir.file("Game.ws"), "--headless", "--frames", "2"}, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string sram = kest_data_dir(dir.path()) + "Game" + crc_suffix(GAME) + ".srm";
  const std::string eeprom = kest_data_dir(dir.path()) + "swan.eep";
  EXPECT_EQ(count_of(first.err, "kest: "), 3u) << first.err;
  EXPECT_NE(first.err.find("kest: moved the save " + dir.file("Game.srm") + " from the working directory to " + sram),
            std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find("kest: moved the save " + dir.file("swan.eep") + " from the working directory to " +
                           eeprom),
            std::string::npos)
      << first.err;
  EXPECT_FALSE(file_exists(dir.file("Game.srm")));
  EXPECT_FALSE(file_exists(dir.file("Game.st4")));
  EXPECT_EQ(read_file(kest_data_dir(dir.path()) + "Game" + crc_suffix(GAME) + ".st4"),
            (std::vector<uint8_t>{4, 4, 4}));
  EXPECT_FALSE(file_exists(dir.file("swan.eep")));
  // The NOP cartridge never writes its SRAM, so what it saved is what it loaded.
  EXPECT_EQ(read_file(sram), oldSram);
  EXPECT_EQ(read_file(eeprom), oldEeprom);

  // A stray old file that turns up later is left alone: the data folder's save wins.
  write_file(dir.file("Game.srm"), std::vector<uint8_t>(8 * KIB, 0xEE));
  RunResult second = run_kest({dir.file("Game.ws"), "--headless", "--frames", "2"}, dir.path());
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(count_of(second.err, "kest: "), 0u) << second.err;
  EXPECT_EQ(read_file(sram), oldSram);
  EXPECT_EQ(read_file(dir.file("Game.srm")).size(), 8 * KIB);
}

// An old save that is a link to a file kept elsewhere: the data folder gets a
// link to the same file, which the game then reads and writes.
TEST(HomeFolders, AnOldLinkedSaveStaysWhereItLinksTo) {
  TempDir dir;
  write_file(dir.file("Game.ws"), GAME);
  std::filesystem::create_directories(dir.file("store"));
  const std::vector<uint8_t> kept(8 * KIB, 0x3C);
  write_file(dir.file("store/real.srm"), kept);
  std::filesystem::create_symlink("store/real.srm", dir.file("Game.srm"));
  RunResult r = run_kest({dir.file("Game.ws"), "--headless", "--frames", "2"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string sram = kest_data_dir(dir.path()) + "Game" + crc_suffix(GAME) + ".srm";
  EXPECT_TRUE(std::filesystem::is_symlink(sram));
  EXPECT_EQ(std::filesystem::read_symlink(sram), std::filesystem::path(dir.file("store/real.srm")));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("Game.srm")));
  EXPECT_EQ(read_file(dir.file("store/real.srm")), kept);
  EXPECT_EQ(count_of(r.err, "kest: moved the save " + dir.file("Game.srm")), 1u) << r.err;
}

// Portable: everything beside the binary, when a kest.ini sits there, when
// --portable asks for it or when the config file says so; the XDG data
// folder stays untouched.
TEST(HomeFolders, PortableModeKeepsEverythingBesideTheBinary) {
  enum How { ConfigBesideBinary, Option, ConfigKey };
  for (const How how : {ConfigBesideBinary, Option, ConfigKey}) {
    SCOPED_TRACE(how == ConfigBesideBinary ? "kest.ini beside the binary"
                 : how == Option             ? "--portable"
                                             : "portable = true");
    TempDir dir;
    std::filesystem::create_directories(dir.file("app"));
    std::filesystem::copy_file(KEST_BINARY, dir.file("app/kest"));
    if (how == ConfigBesideBinary) write_file(dir.file("app/kest.ini"), {});
    if (how == ConfigKey) {
      std::filesystem::create_directories(dir.file("config/kest"));
      const std::string text = "[kest]\nportable = true\n";
      write_file(dir.file("config/kest/kest.ini"), {text.begin(), text.end()});
    }
    write_file(dir.file("Game.ws"), GAME);
    std::vector<std::string> args = {dir.file("Game.ws"), "--headless", "--frames", "2"};
    if (how == Option) args.push_back("--portable");
    RunResult r = run_program(dir.file("app/kest"), args, dir.path(), 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir.file("app/swan.eep")));
    EXPECT_EQ(read_file(dir.file("app/Game" + crc_suffix(GAME) + ".srm")).size(), 8 * KIB);
    EXPECT_FALSE(file_exists(kest_data_dir(dir.path()))) << "the XDG data folder was made";
  }
}

// A data folder that cannot be made (HOME is a file): one line, and the
// saves stay in the working directory as they used to.
TEST(HomeFolders, WithoutADataFolderTheSavesStayInTheWorkingDirectory) {
  TempDir dir;
  write_file(dir.file("Game.ws"), GAME);
  write_file(dir.file("home"), {1});
  RunResult r = run_kest({dir.file("Game.ws"), "--headless", "--frames", "2"}, dir.path(), 30,
                         {"HOME=" + dir.file("home"), "XDG_DATA_HOME=", "XDG_CONFIG_HOME="});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "kest: "), 1u) << r.err;
  EXPECT_NE(r.err.find("kest: cannot make the data folder " + dir.file("home") + "/.local/share/kest/: "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(file_exists(dir.file("swan.eep")));
  EXPECT_TRUE(file_exists(dir.file("Game" + crc_suffix(GAME) + ".srm")));
}

// The desktop's own files in this process: state slots beside the saves,
// screenshots in the data folder's screenshots/ named after the game.
TEST(HomeFolders, SlotsAndScreenshotsAreNamedAfterTheGameInTheDataFolder) {
  TempDir dir;
  HomeFolders folders;
  folders.config = dir.file("config/kest/");
  folders.data = dir.file("data/kest/");
  ASSERT_TRUE(home_folders_use(folders));
  ASSERT_TRUE(home_set_cartridge("/somewhere/My Game.wsc", GAME.data(), static_cast<uint32_t>(GAME.size())));
  char path[SAVE_PATH_SIZE];
  ASSERT_TRUE(player_slot_path(3, path, sizeof path));
  EXPECT_EQ(std::string(path), folders.data + "My Game" + crc_suffix(GAME) + ".st3");
  ASSERT_TRUE(home_next_screenshot_path(path, sizeof path));
  EXPECT_EQ(std::string(path), folders.data + "screenshots/My Game-001.png");
  write_file(path, {1});
  ASSERT_TRUE(home_next_screenshot_path(path, sizeof path));
  EXPECT_EQ(std::string(path), folders.data + "screenshots/My Game-002.png");
  // Back to the working directory, as the other tests of this program expect.
  home_folders_reset();
}

// A file name holds 255 bytes: a longer image name is cut to 242 for its
// saves (checksum and ".srm" take the rest), never inside a UTF-8 character.
TEST(HomeFolders, LongNamesAreCutAtAWholeCharacter) {
  const std::string e = "\xc3\xa9";  // é, two bytes
  const struct {
    std::string image;
    std::string stem;
  } cases[] = {
      {std::string(242, 'a') + ".ws", std::string(242, 'a')},
      {std::string(250, 'a') + ".ws", std::string(242, 'a')},
      {std::string(240, 'a') + e + "xyz.ws", std::string(240, 'a') + e},
      {std::string(241, 'a') + e + "xyz.ws", std::string(241, 'a')},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(home_set_cartridge(c.image.c_str(), GAME.data(), static_cast<uint32_t>(GAME.size())));
    EXPECT_EQ(std::string(roms_name), c.stem + crc_suffix(GAME)) << c.image.size();
  }
  home_folders_reset();
}

}  // namespace
