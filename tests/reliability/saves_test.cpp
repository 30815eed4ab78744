// Save data against faults: killed runs, signals, a full disk, a read-only
// folder and save files of the wrong length, all through the real binary on
// our own cartridges.
//
// reliability_saves.wsc (8 KiB SRAM) changes its save data only after 60
// frames: "KEST" at SRAM 0, +1 at SRAM 0x10, a 16-byte pattern copied to SRAM
// 0x100 by a string copy, and +1 to word 0x40 of the internal EEPROM.
// machine_eeprom.wsc (2 KiB cartridge EEPROM) adds 1 to the EEPROM's last
// word at start.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "limited_run.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

constexpr size_t SRAM_SIZE = 8 * 1024;
constexpr size_t INTERNAL_EEPROM_SIZE = 1024;
const std::string SAVES_ROM = "reliability_saves.wsc";
const std::vector<uint8_t> MARKER = {'K', 'E', 'S', 'T'};
const std::string COPIED_PATTERN = std::string("string-copied!!") + '\0';

bool wait_until(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool holds_at(const std::vector<uint8_t>& file, size_t at, const std::vector<uint8_t>& bytes) {
  return file.size() >= at + bytes.size() && std::equal(bytes.begin(), bytes.end(), file.begin() + at);
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The copy of the cartridge the run uses, in the run's own folder.
std::string copy_rom(const TempDir& dir, const std::string& rom) {
  const std::string image = dir.file(rom.substr(0, rom.find('.')) + ".ws");
  write_file(image, read_file(rom_path(rom)));
  return image;
}

// Where the run in dir keeps the save file named like saveFile: the
// internal EEPROM's "swan.eep", or the cartridge's own save of image.
std::string save_of(const TempDir& dir, const std::string& image, const std::string& saveFile) {
  return saveFile == "swan.eep" ? eeprom_file(dir.path()) : cartridge_file(dir.path(), image);
}

// The run's data folder, made beforehand for tests that put old saves there.
std::string data_folder(const TempDir& dir) {
  std::filesystem::create_directories(kest_data_dir(dir.path()));
  return kest_data_dir(dir.path());
}

bool no_temporary_files(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(kest_data_dir(dir.path())))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return false;
  return true;
}

struct KillCase {
  const char* name;
  bool headless;
  const char* rom;
  const char* saveFile;
  size_t fileSize;
  size_t offset;
  std::vector<uint8_t> expected;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledRun : public testing::TestWithParam<KillCase> {};

// Nothing is written at a SIGKILL: whatever is on disk came from the
// once-a-second write-back while the game ran.
TEST_P(KilledRun, SaveOnDiskHoldsTheChangeAfterThePeriodicWrite) {
  const KillCase& c = GetParam();
  TempDir dir;
  const std::string image = copy_rom(dir, c.rom);
  std::vector<std::string> args = {image};
  if (c.headless) args.push_back("--headless");
  const int pid = spawn_program(KEST_BINARY, args, dir.path(), dir.file("out.txt"), dir.file("err.txt"));
  ASSERT_GT(pid, 0);
  const std::string save = save_of(dir, image, c.saveFile);
  const bool written = wait_until([&] { return holds_at(read_file(save), c.offset, c.expected); }, 30);
  kill(pid, SIGKILL);
  EXPECT_EQ(wait_program(pid, 30), 128 + SIGKILL);
  ASSERT_TRUE(written) << "the change never reached " << c.saveFile << "\n" << file_text(dir.file("err.txt"));
  // Each file is whole: the kill may leave a temporary file of a write in
  // progress, never a half-written save.
  EXPECT_EQ(read_file(save).size(), c.fileSize);
  EXPECT_TRUE(holds_at(read_file(save), c.offset, c.expected));
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), INTERNAL_EEPROM_SIZE);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, KilledRun,
    testing::Values(KillCase{"SramHeadless", true, "reliability_saves.wsc", "reliability_saves.srm", SRAM_SIZE,
                             0, MARKER},
                    KillCase{"StringCopyIntoSramHeadless", true, "reliability_saves.wsc", "reliability_saves.srm",
                             SRAM_SIZE, 0x100, bytes_of(COPIED_PATTERN)},
                    KillCase{"SramInAWindow", false, "reliability_saves.wsc", "reliability_saves.srm",
                             SRAM_SIZE, 0, MARKER},
                    // Factory word 0xFFFF plus one.
                    KillCase{"InternalEepromHeadless", true, "reliability_saves.wsc", "swan.eep",
                             INTERNAL_EEPROM_SIZE, 0x80, {0, 0}},
                    KillCase{"CartridgeEepromHeadless", true, "machine_eeprom.wsc", "machine_eeprom.srm", 2048,
                             0x7FE, {1, 0}}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

class SignalledRun : public testing::TestWithParam<int> {};

// The run is caught after the game's change has been written back; the files
// are then removed, so what is found afterwards was written at the shut-down
// that the signal started.
TEST_P(SignalledRun, ShutsDownAndWritesTheSaves) {
  const int signal = GetParam();
  TempDir dir;
  const std::string image = copy_rom(dir, SAVES_ROM);
  const int pid = spawn_program(KEST_BINARY, {image, "--headless"}, dir.path(), dir.file("out.txt"),
                                dir.file("err.txt"));
  ASSERT_GT(pid, 0);
  const std::string sram = cartridge_file(dir.path(), image);
  const bool flushed = wait_until([&] { return holds_at(read_file(sram), 0, MARKER); }, 30);
  std::filesystem::remove(sram);
  std::filesystem::remove(eeprom_file(dir.path()));
  kill(pid, signal);
  EXPECT_EQ(wait_program(pid, 30), 0);
  ASSERT_TRUE(flushed);
  const auto saved = read_file(sram);
  ASSERT_EQ(saved.size(), SRAM_SIZE);
  EXPECT_TRUE(holds_at(saved, 0, MARKER));
  EXPECT_EQ(saved[0x10], 1);
  EXPECT_TRUE(holds_at(saved, 0x100, bytes_of(COPIED_PATTERN)));
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), INTERNAL_EEPROM_SIZE);
  EXPECT_NE(file_text(dir.file("out.txt")).find("Exiting...\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Saves, SignalledRun, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

struct FaultCase {
  const char* name;
  Limits limits;
  bool readOnlyFolder;
  bool eepromFails;  // the 1 KiB internal EEPROM file cannot be written either
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WriteFault : public testing::TestWithParam<FaultCase> {};

// The game changes its save data at 0.8 s and the run lasts 8 s, so the
// write-back tries again every second and once more at the end: one line on
// standard error for each file, the old saves untouched, the run unharmed.
TEST_P(WriteFault, KeepsThePreviousSaveAndSaysSoOnce) {
  const FaultCase& c = GetParam();
  TempDir dir;
  const std::string image = copy_rom(dir, SAVES_ROM);
  const auto oldSram = byte_pattern(SRAM_SIZE, 0x31);
  const auto oldEeprom = byte_pattern(INTERNAL_EEPROM_SIZE, 0x75);
  const std::string folder = data_folder(dir);
  const std::string sram = cartridge_file(dir.path(), image);
  const std::string eeprom = eeprom_file(dir.path());
  write_file(sram, oldSram);
  write_file(eeprom, oldEeprom);
  // The run's own folders, the data folder among them, open to the
  // unprivileged user that runs kest, but none of them writable.
  const std::vector<std::string> folders = {dir.path(), dir.path() + "/data", folder};
  if (c.readOnlyFolder)
    for (const std::string& f : folders) chmod(f.c_str(), 0555);
  RunResult r = run_kest_limited({image, "--headless", "--frames", "600"}, dir.path(), c.limits);
  for (const std::string& f : folders) chmod(f.c_str(), 0700);
  if (c.limits.unprivileged && geteuid() == 0 && (r.status == 126 || r.status == 127))
    GTEST_SKIP() << "cannot run kest as an unprivileged user here (status " << r.status << ")";
  // The run ends normally, but its status says that a save is not up to date.
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("Exiting...\n"), std::string::npos) << r.out;
  EXPECT_EQ(occurrences(r.err, "kest: cannot write save file " + sram + ": "), 1u) << r.err;
  EXPECT_EQ(occurrences(r.err, "kest: cannot write save file " + eeprom + ": "), c.eepromFails ? 1u : 0u) << r.err;
  EXPECT_EQ(read_file(sram), oldSram);
  if (c.eepromFails) {
    EXPECT_EQ(read_file(eeprom), oldEeprom);
  }
  EXPECT_TRUE(no_temporary_files(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, WriteFault,
    testing::Values(FaultCase{"ReadOnlyFolder", Limits{-1, true}, true, true},
                    // Room for the 1 KiB EEPROM file but not for 8 KiB of SRAM.
                    FaultCase{"FileSizeLimit", Limits{4096, false}, false, false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A save file of the wrong length: a short one fills the start and the rest
// keeps what it held before (zeros in SRAM, the factory contents in the
// internal EEPROM); a long one gives its first bytes. Either way the file is
// written back at its proper length.
TEST(WrongLength, ShortAndLongSaveFilesLoadTheirFirstBytes) {
  TempDir fresh;
  ASSERT_EQ(run_kest({copy_rom(fresh, SAVES_ROM), "--headless", "--frames", "100"}, fresh.path()).status, 0);
  const auto factoryEeprom = read_file(eeprom_file(fresh.path()));
  ASSERT_EQ(factoryEeprom.size(), INTERNAL_EEPROM_SIZE);

  for (const size_t sramLength : {size_t{40}, size_t{3000}, SRAM_SIZE + 100, size_t{32 * 1024}}) {
    for (const size_t eepromLength : {size_t{16}, INTERNAL_EEPROM_SIZE + 1000}) {
      SCOPED_TRACE(testing::Message() << "SRAM file " << sramLength << ", EEPROM file " << eepromLength);
      TempDir dir;
      const auto sramFile = byte_pattern(sramLength, 0x10);
      const auto eepromFile = byte_pattern(eepromLength, 0x20);
      const std::string image = copy_rom(dir, SAVES_ROM);
      data_folder(dir);
      write_file(cartridge_file(dir.path(), image), sramFile);
      write_file(eeprom_file(dir.path()), eepromFile);
      RunResult r = run_kest({image, "--headless", "--frames", "100"}, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;

      std::vector<uint8_t> sram(SRAM_SIZE, 0);
      std::copy_n(sramFile.begin(), std::min(sramLength, SRAM_SIZE), sram.begin());
      std::copy(MARKER.begin(), MARKER.end(), sram.begin());
      sram[0x10] = static_cast<uint8_t>(sram[0x10] + 1);
      std::copy(COPIED_PATTERN.begin(), COPIED_PATTERN.end(), sram.begin() + 0x100);
      EXPECT_EQ(read_file(cartridge_file(dir.path(), image)), sram);

      std::vector<uint8_t> eeprom = factoryEeprom;
      if (eepromLength >= INTERNAL_EEPROM_SIZE) {
        std::copy_n(eepromFile.begin(), INTERNAL_EEPROM_SIZE, eeprom.begin());
        const uint16_t word = static_cast<uint16_t>((eeprom[0x80] | eeprom[0x81] << 8) + 1);
        eeprom[0x80] = static_cast<uint8_t>(word);
        eeprom[0x81] = static_cast<uint8_t>(word >> 8);
      } else {
        std::copy_n(eepromFile.begin(), eepromLength, eeprom.begin());
      }
      EXPECT_EQ(read_file(eeprom_file(dir.path())), eeprom);
    }
  }
}

}  // namespace
