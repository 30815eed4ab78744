// State files through the real kest binary on the demo cartridge, steered by
// the recorded game of the demo tests: a run saved at frame 150 and resumed
// from its state must give the very pictures, sound and save file of the run
// that went straight on, and a state file that is not right for the running
// cartridge and this build is refused without anything changing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/wav_file.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const std::string kGame = std::string(KEST_SOURCE_DIR) + "/tests/demo/data/game.txt";
// The samples at 44100 Hz made before frame n starts, the first on the first
// cycle: n frames of 40704 cycles at 3.072 MHz are n x 584.325 sample periods.
constexpr size_t samples_before_frame(size_t n) { return (n * 5983488 + 10239) / 10240; }
constexpr int kHalfway = 150;
constexpr int kEnd = 300;

std::vector<std::string> demo_run(std::vector<std::string> extra) {
  std::vector<std::string> args = {rom_path("demo.wsc"), "--headless", "--play-input", kGame};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(StateFile, ResumedRunGivesTheFramesSoundAndSaveOfTheStraightRun) {
  TempDir straight, resumed;
  RunResult a = run_kest(demo_run({"--frames", std::to_string(kEnd), "--screenshot", "a.png", "--wav", "a.wav"}),
                         straight.path());
  ASSERT_EQ(a.status, 0) << a.err;
  RunResult b = run_kest(demo_run({"--frames", std::to_string(kHalfway), "--save-state", "s",
                                   "--screenshot", "b.png"}),
                         resumed.path());
  ASSERT_EQ(b.status, 0) << b.err;
  RunResult c = run_kest(demo_run({"--load-state", "s", "--frames", std::to_string(kEnd), "--screenshot", "c.png",
                                   "--wav", "c.wav"}),
                         resumed.path());
  ASSERT_EQ(c.status, 0) << c.err;

  // The game moves between the two frames, so equal pictures mean the
  // resumed run went on from the state rather than standing still.
  ASSERT_NE(read_file(resumed.file("b.png")), read_file(straight.file("a.png")));
  EXPECT_EQ(read_file(resumed.file("c.png")), read_file(straight.file("a.png")));

  const WavFile wa = read_wav(straight.file("a.wav"));
  const WavFile wc = read_wav(resumed.file("c.wav"));
  ASSERT_TRUE(wa.valid) << wa.problem;
  ASSERT_TRUE(wc.valid) << wc.problem;
  ASSERT_EQ(wa.left.size(), samples_before_frame(kEnd));
  ASSERT_EQ(wc.left.size(), samples_before_frame(kEnd) - samples_before_frame(kHalfway));
  const auto halfway = static_cast<std::ptrdiff_t>(samples_before_frame(kHalfway));
  const std::vector<int16_t> tailLeft(wa.left.begin() + halfway, wa.left.end());
  const std::vector<int16_t> tailRight(wa.right.begin() + halfway, wa.right.end());
  EXPECT_EQ(wc.left, tailLeft);
  EXPECT_EQ(wc.right, tailRight);
  bool sound = false;
  for (int16_t s : tailLeft) sound = sound || s != 0;
  EXPECT_TRUE(sound) << "the compared stretch is silence";

  EXPECT_EQ(read_file(cartridge_file(resumed.path(), rom_path("demo.wsc"))), read_file(cartridge_file(straight.path(), rom_path("demo.wsc"))));
  EXPECT_EQ(read_file(eeprom_file(resumed.path())), read_file(eeprom_file(straight.path())));
}

// Offsets in the file: the version at 8, the payload from 28.
constexpr size_t kVersionOffset = 8;
constexpr size_t kPayloadOffset = 28;

struct BadState {
  const char* name;
  const char* reason;  // in the refusal line
  void (*spoil)(std::vector<uint8_t>* state, const std::vector<uint8_t>& foreign);
};

const BadState kBadStates[] = {
    {"one byte flipped", "damaged", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) {
       (*s)[kPayloadOffset + 70000] ^= 0x10;
     }},
    {"truncated", "truncated", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) {
       s->resize(s->size() - 1000);
     }},
    {"cut inside the header", "truncated", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) {
       s->resize(12);
     }},
    {"another cartridge", "another cartridge", [](std::vector<uint8_t>* s, const std::vector<uint8_t>& f) {
       *s = f;
     }},
    {"another version", "another version", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) {
       (*s)[kVersionOffset] += 1;
     }},
    {"not a state", "not a kest state file", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) {
       (*s)[0] = 'X';
     }},
    {"empty", "empty", [](std::vector<uint8_t>* s, const std::vector<uint8_t>&) { s->clear(); }},
};

TEST(StateFile, UnfitStatesAreRefusedAndNothingChanges) {
  TempDir dir;
  ASSERT_EQ(run_kest(demo_run({"--frames", "100", "--save-state", "good"}), dir.path()).status, 0);
  ASSERT_EQ(run_kest({rom_path("tone.wsc"), "--headless", "--frames", "10", "--save-state", "foreign"}, dir.path())
                .status,
            0);
  const std::vector<uint8_t> good = read_file(dir.file("good"));
  const std::vector<uint8_t> foreign = read_file(dir.file("foreign"));
  const std::vector<uint8_t> srm = read_file(cartridge_file(dir.path(), rom_path("demo.wsc")));
  const std::vector<uint8_t> eep = read_file(eeprom_file(dir.path()));
  ASSERT_FALSE(srm.empty());

  for (const BadState& bad : kBadStates) {
    SCOPED_TRACE(bad.name);
    std::vector<uint8_t> state = good;
    bad.spoil(&state, foreign);
    write_file(dir.file("bad"), state);
    RunResult r = run_kest(demo_run({"--load-state", "bad", "--frames", "50", "--screenshot", "shot.png",
                                     "--owner-name", "CHANGED"}),
                           dir.path());
    EXPECT_NE(r.status, 0);
    const std::string line = "kest: cannot load state bad: ";
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Exiting"), std::string::npos) << "the run went on";
    EXPECT_FALSE(file_exists(dir.file("shot.png")));
    EXPECT_EQ(read_file(cartridge_file(dir.path(), rom_path("demo.wsc"))), srm);
    EXPECT_EQ(read_file(eeprom_file(dir.path())), eep);
    EXPECT_EQ(read_file(dir.file("bad")), state);
  }
  RunResult missing = run_kest(demo_run({"--load-state", "nowhere", "--frames", "5"}), dir.path());
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("kest: cannot load state nowhere: No such file"), std::string::npos) << missing.err;
}

TEST(StateFile, UnwritableStateEndsTheRunWithAFailureAndKeepsTheSaves) {
  TempDir dir;
  RunResult r = run_kest(demo_run({"--frames", "20", "--save-state", "no/such/folder/s"}), dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no/such/folder/s"), std::string::npos) << r.err;
  EXPECT_TRUE(file_exists(cartridge_file(dir.path(), rom_path("demo.wsc"))));
}

}  // namespace
