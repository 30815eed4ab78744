// Owner data from the command line ends up in swan.eep, in the console's
// character code, and bad values stop the run before anything is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

// The name fills 16 bytes, 0x360 to 0x36F, so the birthday follows it directly and takes 0x370 to
// 0x373.
constexpr size_t kNameOffset = 0x360;
constexpr size_t kBirthdayOffset = 0x370;

// The first run, without owner options, makes the baseline file that the second run's result is
// compared with byte by byte.
TEST(OwnerData, NameAndBirthdayAreWrittenInTheConsolesCodeAndKept) {
  TempDir dir;
  ASSERT_EQ(run_kest({rom_path("demo.wsc"), "--headless", "--frames", "2"}, dir.path()).status, 0);
  const std::vector<uint8_t> before = read_file(eeprom_file(dir.path()));
  ASSERT_EQ(before.size(), 1024u);

  RunResult r = run_kest({rom_path("demo.wsc"), "--headless", "--frames", "2", "--owner-name", "Kest 2000 z",
                          "--owner-birthday", "1999-02-28"},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> after = read_file(eeprom_file(dir.path()));
  ASSERT_EQ(after.size(), 1024u);
  // K E S T space 2 0 0 0 space Z, then spaces to 16 characters.
  const std::vector<uint8_t> name = {0x15, 0x0F, 0x1D, 0x1E, 0x00, 0x03, 0x01, 0x01,
                                     0x01, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + kNameOffset, after.begin() + kNameOffset + 16), name);
  // Two decimal digits to a byte, century first: 1999-02-28 reads as 19 99 02 28 in hex.
  const std::vector<uint8_t> birthday = {0x19, 0x99, 0x02, 0x28};
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + kBirthdayOffset, after.begin() + kBirthdayOffset + 4), birthday);
  // Only the 20 bytes from 0x360 to 0x373 may differ from the baseline.
  for (size_t i = 0; i < after.size(); ++i) {
    if (i >= kNameOffset && i < kBirthdayOffset + 4) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i << " changed";
  }

  // A later run without the options keeps them.
  ASSERT_EQ(run_kest({rom_path("demo.wsc"), "--headless", "--frames", "2"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(eeprom_file(dir.path())), after);
}

struct BadOwner {
  const char* option;
  const char* value;
};

// Each value breaks one rule closely: the first name has 17 characters, one too many, 2001 is no
// leap year, April has 30 days, and 1999-1-01 lacks a digit in the month.
const BadOwner kBadOwners[] = {
    {"--owner-name", "SEVENTEEN LETTERS"}, {"--owner-name", "A-B"},          {"--owner-name", "caf\xc3\xa9"},
    {"--owner-birthday", "1999-13-01"},    {"--owner-birthday", "2001-02-29"}, {"--owner-birthday", "1999-1-01"},
    {"--owner-birthday", "19990101"},      {"--owner-birthday", "1999-04-31"}, {"--owner-birthday", "99-01-01x"},
};

// All the bad values share one directory, so the missing EEPROM file shows that no run so far has
// written one. The valid leap day has to come last, since a run that succeeds may create that
// file.
TEST(OwnerData, BadValuesStopTheRunWithOneLine) {
  TempDir dir;
  for (const BadOwner& bad : kBadOwners) {
    SCOPED_TRACE(std::string(bad.option) + " " + bad.value);
    RunResult r = run_kest({rom_path("demo.wsc"), "--headless", "--frames", "2", bad.option, bad.value}, dir.path());
    EXPECT_EQ(r.status, 2);
    // Character 8 is the first after "--owner-", so 'n' picks the text for the name and the 'b' of
    // birthday the one for the date. Comparing the whole of stderr also rules out further lines.
    EXPECT_EQ(r.err, std::string("kest: invalid value \"") + bad.value + "\" for " + bad.option + " (expected " +
                         (bad.option[8] == 'n' ? "up to 16 letters, digits and spaces" : "a date YYYY-MM-DD") +
                         ")\n");
    EXPECT_FALSE(file_exists(eeprom_file(dir.path())));
  }
  // The leap day of a leap year is a date.
  EXPECT_EQ(run_kest({rom_path("demo.wsc"), "--headless", "--frames", "1", "--owner-birthday", "2000-02-29"},
                     dir.path())
                .status,
            0);
}

}  // namespace
