// The demo cartridge end to end: the real kest binary runs roms/demo.wsc
// headless, steered by recorded input files; its screenshots must match the
// reference pictures in tests/demo/reference, its sound must be the music
// and effects (not silence, not clipping), its save file must carry the high
// score into the next run, and a replayed run must be repeatable to the byte.
//
// With KEST_UPDATE_REFERENCES=1 in the environment the pictures a run makes
// are written into tests/demo/reference instead (look at them before
// committing them).
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gpu/picture.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const std::string kReferenceDir = std::string(KEST_SOURCE_DIR) + "/tests/demo/reference/";
const std::string kDataDir = std::string(KEST_SOURCE_DIR) + "/tests/demo/data/";

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
};

bool read_png(const std::string& path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool updating_references() {
  const char* v = std::getenv("KEST_UPDATE_REFERENCES");
  return v && std::strcmp(v, "1") == 0;
}

// The screenshot at path must show the same picture as reference/<name>.
void expect_matches_reference(const std::string& path, const std::string& name) {
  if (updating_references()) {
    std::filesystem::copy_file(path, kReferenceDir + name,
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  Image got, want;
  ASSERT_TRUE(read_png(path, &got)) << "no readable screenshot " << path;
  ASSERT_TRUE(read_png(kReferenceDir + name, &want)) << "no reference picture " << name;
  ASSERT_EQ(got.width, PICTURE_WIDTH);
  ASSERT_EQ(got.height, PICTURE_HEIGHT);
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  int differing = 0, first = -1;
  for (size_t i = 0; i < got.rgb.size(); i += 3)
    if (std::memcmp(&got.rgb[i], &want.rgb[i], 3) != 0) {
      if (first < 0) first = static_cast<int>(i / 3);
      differing++;
    }
  EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ, the first at x "
                          << first % got.width << " y " << first / got.width;
}

// One headless run of the demo in directory dir (where its save file lives).
RunResult run_demo(const std::string& dir, int frames, const std::string& screenshot,
                   const std::string& input = "", const std::string& wav = "") {
  std::vector<std::string> args = {rom_path("demo.wsc"), "--headless", "--frames", std::to_string(frames),
                                   "--screenshot", screenshot};
  if (!input.empty()) args.insert(args.end(), {"--play-input", kDataDir + input});
  if (!wav.empty()) args.insert(args.end(), {"--wav", wav});
  RunResult r = run_kest(args, dir, 120);
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

// The demo's save file, where kest keeps it for a run in dir.
std::string demo_save(const TempDir& dir) { return cartridge_file(dir.path(), rom_path("demo.wsc")); }

struct WavStats {
  bool valid = false;
  int frames = 0;          // stereo sample pairs
  int peak = 0;            // largest magnitude
  double rms = 0;
  int silentStretch = 0;   // longest run of all-zero pairs
};

WavStats measure_wav(const std::vector<uint8_t>& wav) {
  WavStats s;
  if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
    return s;
  // Walk the chunks to "data".
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    uint32_t len = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | static_cast<uint32_t>(wav[at + 7]) << 24;
    if (std::memcmp(wav.data() + at, "data", 4) == 0) {
      size_t end = std::min(wav.size(), at + 8 + len);
      double sum = 0;
      int run = 0;
      for (size_t i = at + 8; i + 4 <= end; i += 4) {
        int l = static_cast<int16_t>(wav[i] | wav[i + 1] << 8);
        int r = static_cast<int16_t>(wav[i + 2] | wav[i + 3] << 8);
        s.peak = std::max({s.peak, std::abs(l), std::abs(r)});
        sum += static_cast<double>(l) * l + static_cast<double>(r) * r;
        run = (l == 0 && r == 0) ? run + 1 : 0;
        s.silentStretch = std::max(s.silentStretch, run);
        s.frames++;
      }
      s.rms = s.frames ? std::sqrt(sum / (2.0 * s.frames)) : 0;
      s.valid = true;
      return s;
    }
    at += 8 + len + (len & 1);
  }
  return s;
}

// A fresh start shows the title with a high score of 0 over the scrolling
// landscape, after the fade in.
TEST(Demo, FreshStartShowsTitle) {
  TempDir dir;
  run_demo(dir.path(), 70, dir.file("title.png"));
  expect_matches_reference(dir.file("title.png"), "title.png");
}

// The high score record in SRAM counts only when whole: magic "KHI1", the
// score, and the score XOR 0x5A3C. A record with a wrong check word or a
// wrong magic reads as 0; a good one shows on the title.
TEST(Demo, HighScoreRecordIsChecked) {
  struct Case {
    const char* what;
    const char* magic;
    uint16_t score, check;
    const char* reference;
  };
  const Case cases[] = {
      {"a good record of 12340", "KHI1", 12340, 12340 ^ 0x5A3C, "title_12340.png"},
      {"a wrong check word", "KHI1", 12340, 12340 ^ 0x5A3D, "title.png"},
      {"a wrong magic", "KHI2", 12340, 12340 ^ 0x5A3C, "title.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<uint8_t> srm(32768, 0);
    std::memcpy(srm.data(), c.magic, 4);
    srm[4] = c.score & 0xFF;
    srm[5] = c.score >> 8;
    srm[6] = c.check & 0xFF;
    srm[7] = c.check >> 8;
    std::filesystem::create_directories(kest_data_dir(dir.path()));
    write_file(demo_save(dir), srm);
    run_demo(dir.path(), 70, dir.file("title.png"));
    expect_matches_reference(dir.file("title.png"), c.reference);
  }
}

// Without a player the title gives way to the attract mode: the game plays
// itself, with its status bar and the DEMO PLAY line, and sounds like the
// game.
TEST(Demo, AttractModeWithoutInput) {
  TempDir dir;
  run_demo(dir.path(), 880, dir.file("attract.png"), "", dir.file("attract.wav"));
  expect_matches_reference(dir.file("attract.png"), "attract.png");
  WavStats w = measure_wav(read_file(dir.file("attract.wav")));
  ASSERT_TRUE(w.valid);
  EXPECT_GE(w.frames, 880 * 584 * 9 / 10);
  EXPECT_GT(w.rms, 500.0);
  EXPECT_LT(w.rms, 12000.0);
  // The mix leaves headroom: it never reaches the output clamp of 32766.
  EXPECT_LT(w.peak, 30000);
  // The music never rests for as long as half a second.
  EXPECT_LT(w.silentStretch, 44100 / 2);
  // The attract mode keeps no record.
  std::vector<uint8_t> srm = read_file(demo_save(dir));
  ASSERT_EQ(srm.size(), 32768u);
  EXPECT_NE(std::memcmp(srm.data(), "KHI1", 4), 0);
}

// START during the attract mode starts a real game: three lives, score 0,
// no DEMO PLAY line, and the status bar alone through the window.
TEST(Demo, StartTakesOverFromAttractMode) {
  TempDir dir;
  run_demo(dir.path(), 560, dir.file("takeover.png"), "takeover.txt");
  expect_matches_reference(dir.file("takeover.png"), "takeover.png");
}

// A recorded game: START on the title, then the kestrel steered into gems.
// The game screen shows the player, score, lives and high score in the bar;
// the save file written at the end holds the record, and the next run in
// the same directory shows it on its title.
TEST(Demo, RecordedGameKeepsHighScore) {
  TempDir dir;
  run_demo(dir.path(), 300, dir.file("game.png"), "game.txt", dir.file("game.wav"));
  expect_matches_reference(dir.file("game.png"), "game.png");
  std::vector<uint8_t> srm = read_file(demo_save(dir));
  ASSERT_EQ(srm.size(), 32768u);
  EXPECT_EQ(std::memcmp(srm.data(), "KHI1", 4), 0);
  WavStats w = measure_wav(read_file(dir.file("game.wav")));
  ASSERT_TRUE(w.valid);
  EXPECT_GT(w.rms, 500.0);
  EXPECT_LT(w.rms, 12000.0);
  // The mix leaves headroom: it never reaches the output clamp of 32766.
  EXPECT_LT(w.peak, 30000);

  run_demo(dir.path(), 70, dir.file("title2.png"));
  expect_matches_reference(dir.file("title2.png"), "title_hiscore.png");
}

// START pauses the game: the PAUSED line shows through screen 2's window,
// and nothing moves while paused.
TEST(Demo, StartPauses) {
  TempDir dir;
  run_demo(dir.path(), 300, dir.file("paused.png"), "pause.txt");
  expect_matches_reference(dir.file("paused.png"), "paused.png");
  TempDir later;
  run_demo(later.path(), 340, later.file("paused.png"), "pause.txt");
  EXPECT_TRUE(read_file(dir.file("paused.png")) == read_file(later.file("paused.png")))
      << "the paused picture changed";
}

// The recorded game played on to its end, twice: GAME OVER shows, and both
// runs give the same picture, sound and save file, byte for byte.
TEST(Demo, ReplayIsRepeatable) {
  TempDir a, b;
  run_demo(a.path(), 1000, a.file("shot.png"), "game.txt", a.file("sound.wav"));
  run_demo(b.path(), 1000, b.file("shot.png"), "game.txt", b.file("sound.wav"));
  expect_matches_reference(a.file("shot.png"), "over.png");
  std::vector<uint8_t> wav = read_file(a.file("sound.wav"));
  EXPECT_GT(wav.size(), 1000u * 584 * 4);
  EXPECT_TRUE(read_file(a.file("shot.png")) == read_file(b.file("shot.png"))) << "pictures differ";
  EXPECT_TRUE(wav == read_file(b.file("sound.wav"))) << "sound differs";
  std::vector<uint8_t> srm = read_file(demo_save(a));
  EXPECT_EQ(srm.size(), 32768u);
  EXPECT_TRUE(srm == read_file(demo_save(b))) << "save files differ";
}

}  // namespace
