// Runs the processor test cartridge (tests/roms/cputest.asm) through the
// real kest binary and reads the result table it leaves in cartridge SRAM,
// which kest writes to its save file (cputest-CRC.srm) at the end of the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cpu_cart/check_names.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

// Record layout, as the cartridge writes it (see the header of cputest.asm).
constexpr size_t kMagic = 0x0000;
// Read through word_at as a 16-bit little-endian number, as kFails is; it alone decides how many
// records are parsed.
constexpr size_t kCount = 0x0004;
constexpr size_t kFails = 0x0006;
constexpr size_t kDone = 0x0008;
constexpr size_t kRecords = 0x0010;
// The stride from one record to the next. The parser uses 14 of the 16 bytes: the id at 0, the
// pass byte at 2 and five words at 4, 6, 8, 10 and 12.
constexpr size_t kRecordSize = 16;
constexpr size_t kSramSize = 32 * 1024;
// The cartridge finishes within 25 frames; the rest is margin.
constexpr const char* kFrames = "60";

// The id is the high byte of the check ids that belong to the group, so record 0x0203 falls under
// 0x02. The name becomes the suffix of the test's name.
struct Group {
  uint8_t id;
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Group& g, std::ostream* os) { *os << g.name; }
constexpr Group kGroups[] = {
    {0x01, "Arithmetic"}, {0x02, "ShiftsAndRotates"}, {0x03, "MultiplyAndDivide"},
    {0x04, "DecimalAdjust"}, {0x05, "Strings"}, {0x06, "ControlTransfer"},
    {0x07, "Interrupts"}, {0x08, "StackAndMisc"}, {0x09, "UndefinedOpcodes"},
    {0x0A, "CycleCounts"}, {0x0B, "MachineTiming"}, {0x0F, "Epilogue"},
};

struct Record {
  uint16_t id;
  bool cartridgePass;
  uint16_t observed, observedFlags, expected, expectedFlags, flagMask;

  // Judged again here, so that a fault in the cartridge's own compare
  // cannot hide a failure.
  bool passes() const {
    // Only the observed flags are masked, so expectedFlags may hold no bit outside flagMask. With
    // mask 0x0001, observed flags 0xF247 reduce to 0x0001 and match an expected 0x0001. With mask
    // 0, expectedFlags must be 0.
    return cartridgePass && observed == expected &&
           (observedFlags & flagMask) == expectedFlags;
  }
};

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) {
  // Low byte first, with no bounds check: the caller must make sure that at + 1 lies inside b.
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string hex4(unsigned v) {
  char buf[8];
  // The mask keeps the text to six characters and its terminator, which fit the 8-byte buffer.
  std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFF);
  return buf;
}

const char* name_of(uint16_t id) {
  auto it = kCheckNames.find(id);
  return it == kCheckNames.end() ? "(not in the name table)" : it->second;
}

std::string describe(const Record& r) {
  std::string s = hex4(r.id) + " " + name_of(r.id) + ": observed " + hex4(r.observed);
  // Shown after masking, so that the value printed is the one passes() compares. A check with mask
  // 0 has no flags to report.
  if (r.flagMask != 0) s += " flags " + hex4(r.observedFlags & r.flagMask);
  s += ", expected " + hex4(r.expected);
  if (r.flagMask != 0) s += " flags " + hex4(r.expectedFlags) + " (mask " + hex4(r.flagMask) + ")";
  return s;
}

// One run of the cartridge, shared by every test of this program.
struct CartridgeRun {
  RunResult run;
  std::vector<uint8_t> sram;
  std::string problem;  // empty when the table could be read
  // In table order, and empty whenever problem is set, since each fault returns before the first
  // record is read.
  std::vector<Record> records;
};

const CartridgeRun& cartridge_run() {
  // The static local runs the lambda on the first call only. Whichever test comes first, even
  // under a filter, pays for the run, and the others read the same result.
  static const CartridgeRun result = [] {
    CartridgeRun r;
    if (!file_exists(rom_path("cputest.wsc"))) {
      r.problem = "the cartridge " + rom_path("cputest.wsc") + " has not been assembled";
      return r;
    }
    TempDir dir;
    const std::string rom = dir.file("cputest.wsc");
    write_file(rom, read_file(rom_path("cputest.wsc")));
    // A bad status or a timeout is kept in r.run, not turned into a problem here; RunsToTheEnd
    // judges both.
    r.run = run_kest({rom, "--headless", "--frames", kFrames}, dir.path(), 120);
    const std::string srm = cartridge_file(dir.path(), rom);
    if (!file_exists(srm)) {
      r.problem = "kest wrote no cputest.srm";
      return r;
    }
    r.sram = read_file(srm);
    // The exact size is settled first, because the magic, the header words and the records are
    // then read at fixed offsets without further checks.
    if (r.sram.size() != kSramSize) {
      r.problem = "cputest.srm has " + std::to_string(r.sram.size()) + " bytes, expected 32 KiB";
      return r;
    }
    if (std::string(r.sram.begin() + kMagic, r.sram.begin() + kMagic + 4) != "CPUT") {
      r.problem = "the cartridge never started: no CPUT magic in SRAM";
      return r;
    }
    const size_t count = word_at(r.sram, kCount);
    // Up to 2047 records fit: 16 + 2047 * 16 is exactly 32768. A count of 2048 is refused before
    // the loop could read past the end.
    if (kRecords + count * kRecordSize > kSramSize) {
      r.problem = "record count " + std::to_string(count) + " overruns SRAM";
      return r;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t at = kRecords + i * kRecordSize;
      // The values fill Record by position, so their order must follow its fields. Only a pass
      // byte of exactly 1 counts as a pass.
      r.records.push_back({word_at(r.sram, at), r.sram[at + 2] == 1, word_at(r.sram, at + 4),
                           word_at(r.sram, at + 6), word_at(r.sram, at + 8),
                           word_at(r.sram, at + 10), word_at(r.sram, at + 12)});
    }
    return r;
  }();
  return result;
}

std::string run_output(const CartridgeRun& r) {
  return "kest status " + std::to_string(r.run.status) + (r.run.timedOut ? " (timed out)" : "") +
         "\nstdout:\n" + r.run.out + "\nstderr:\n" + r.run.err;
}

TEST(CpuCartridge, RunsToTheEnd) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_FALSE(r.run.timedOut) << run_output(r);
  EXPECT_EQ(r.run.status, 0) << run_output(r);
  // Must stop the test here: with a problem set, sram may be empty, and the lines below index into
  // it.
  ASSERT_TRUE(r.problem.empty()) << r.problem << "\n" << run_output(r);
  const std::string done(r.sram.begin() + kDone, r.sram.begin() + kDone + 4);
  std::string last = r.records.empty() ? "none" : describe(r.records.back());
  EXPECT_EQ(done, "DONE") << "the cartridge stopped before its last check; last record: "
                          << last;
  size_t failed = 0;
  // Counts the cartridge's own verdicts, not passes(), because the header's total was made from
  // those same verdicts.
  for (const Record& rec : r.records) failed += rec.cartridgePass ? 0 : 1;
  EXPECT_EQ(word_at(r.sram, kFails), failed) << "failure count in the header";
}

TEST(CpuCartridge, EveryNamedCheckRanOnce) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_TRUE(r.problem.empty()) << r.problem;
  std::map<uint16_t, int> seen;
  for (const Record& rec : r.records) ++seen[rec.id];
  std::string missing, unknown, repeated;
  // Names are collected into strings, so that one failure lists all the missing checks instead of
  // just the first.
  for (const auto& [id, name] : kCheckNames)
    if (seen.find(id) == seen.end()) missing += "\n  " + hex4(id) + " " + name;
  for (const auto& [id, times] : seen) {
    if (kCheckNames.find(id) == kCheckNames.end()) unknown += " " + hex4(id);
    if (times > 1) repeated += " " + hex4(id);
  }
  EXPECT_TRUE(missing.empty()) << "checks that did not run:" << missing;
  EXPECT_TRUE(unknown.empty()) << "records without a name:" << unknown;
  EXPECT_TRUE(repeated.empty()) << "checks recorded more than once:" << repeated;
}

class CpuCartridgeGroup : public ::testing::TestWithParam<Group> {};

TEST_P(CpuCartridgeGroup, EveryCheckPasses) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_TRUE(r.problem.empty()) << r.problem << "\n" << run_output(r);
  const uint8_t group = GetParam().id;
  int ran = 0;
  std::string failures;
  for (const Record& rec : r.records) {
    // The high byte selects the group: 0x0A03 >> 8 is 0x0A, CycleCounts.
    if ((rec.id >> 8) != group) continue;
    ++ran;
    if (!rec.passes()) failures += "\n  " + describe(rec);
  }
  // With no records in the group, failures would stay empty and the test would pass without having
  // checked anything.
  EXPECT_GT(ran, 0) << "no check of this group ran";
  EXPECT_TRUE(failures.empty()) << "failing checks:" << failures;
}

INSTANTIATE_TEST_SUITE_P(Groups, CpuCartridgeGroup, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique.
                           return std::string(info.param.name);
                         });

}  // namespace
