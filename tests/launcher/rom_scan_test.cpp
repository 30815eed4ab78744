// The directory scan that fills the ROM list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/kestmenu/rom_list.h"
#include "support/files.h"

namespace {

std::vector<std::string> scanned(const std::string& dir) {
  // The scan fills the globals rom_list and rom_count, so the names are copied out before the next
  // scan replaces them.
  scan_rom_directory(dir.c_str());
  return std::vector<std::string>(rom_list, rom_list + rom_count);
}

void touch(const TempDir& dir, const std::string& name) { std::ofstream(dir.file(name)).put('\0'); }

TEST(RomScan, KeepsOnlyLowerCaseWonderSwanAndZipSuffixes) {
  TempDir dir;
  for (const char* name : {"game.ws", "game.wsc", "game.zip", "game.WS", "game.gb", "game.ws.bak", "ws", "zip",
                           "game.Zip", "old.wsc.zip", ".ws"})
    touch(dir, name);
  std::filesystem::create_directory(dir.file("folder.zip"));  // folders are not told apart
  // The expected names are in byte order: '.' comes before letters, and "game.ws" before
  // "game.wsc", which it begins. "ws" and "zip" drop out for lack of a dot.
  EXPECT_EQ(scanned(dir.path()), (std::vector<std::string>{".ws", "folder.zip", "game.ws", "game.wsc",
                                                           "game.zip", "old.wsc.zip"}));
}

TEST(RomScan, SortsInByteOrder) {
  TempDir dir;
  for (const char* name : {"b.ws", "B.ws", "a.ws", "_x.ws", "10.ws", "9.ws"}) touch(dir, name);
  // Names compare as text, not as numbers: '1' is below '9', so "10.ws" comes first, and '_'
  // (0x5F) falls between 'B' and 'a'.
  EXPECT_EQ(scanned(dir.path()), (std::vector<std::string>{"10.ws", "9.ws", "B.ws", "_x.ws", "a.ws", "b.ws"}));
}

TEST(RomScan, MissingDirectoryGivesAnEmptyListAfterAFullOne) {
  TempDir dir;
  touch(dir, "game.ws");
  // This scan must put a name in slot 0, or the last check could not show that a failed scan
  // clears it.
  ASSERT_EQ(scanned(dir.path()).size(), 1u);
  EXPECT_TRUE(scanned(dir.file("absent")).empty());
  EXPECT_EQ(rom_list[0][0], '\0');
}

TEST(RomScan, StopsAcceptingAtTheListsCapacity) {
  TempDir dir;
  char name[32];
  // The inclusive bound makes one file more than the list holds.
  for (int i = 0; i <= kRomListCapacity; ++i) {
    std::snprintf(name, sizeof name, "rom%03d.ws", i);
    touch(dir, name);
  }
  const auto names = scanned(dir.path());
  ASSERT_EQ(names.size(), size_t(kRomListCapacity));
  EXPECT_EQ(names.front(), "rom000.ws");
  EXPECT_EQ(names.back(), "rom349.ws");
}

TEST(RomScan, KeepsANameOfTheLongestLengthWhole) {
  TempDir dir;
  // 251 + 4 gives 255 bytes, the usual limit for a file name on Linux.
  const std::string longest = std::string(251, 'n') + ".wsc";
  touch(dir, longest);
  EXPECT_EQ(scanned(dir.path()), std::vector<std::string>{longest});
}

}  // namespace
