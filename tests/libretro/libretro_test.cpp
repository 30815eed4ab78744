// kest_libretro.so through the libretro API, driven by a front end of our
// own: what the core gives (pictures, samples, save memory, states) must be
// what the kest binary gives for the same cartridge, frames and buttons.
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/wav_file.h"
#include "retro_frontend.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"
#include "support/png_file.h"
#include "support/zip_builder.h"

namespace {

const std::string kDemoData = std::string(KEST_SOURCE_DIR) + "/tests/demo/data/";
const std::string kDemoReference = std::string(KEST_SOURCE_DIR) + "/tests/demo/reference/";

// Pictures as 0x00RRGGBB pixels.
using Image = XrgbImage;

Image picture_of(const RetroFrontend& f) {
  return {static_cast<int>(f.pictureWidth()), static_cast<int>(f.pictureHeight()), f.picture()};
}

// The core's picture as the console held turned a quarter anticlockwise
// shows it (kest's screenshot of a vertical cartridge).
Image turned(const Image& level) {
  Image out{level.height, level.width, std::vector<uint32_t>(level.pixels.size())};
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[y * out.width + x] = level.pixels[x * level.width + (level.width - 1 - y)];
  return out;
}

void expect_same_picture(const Image& got, const Image& want, const std::string& what) {
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  int differing = 0, first = -1;
  for (size_t i = 0; i < got.pixels.size(); ++i)
    if (got.pixels[i] != want.pixels[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++differing;
    }
  EXPECT_EQ(differing, 0) << what << ": " << differing << " pixels differ, the first at x "
                          << first % got.width << " y " << first / got.width;
}

// kest's own screenshot after the given frames, with extra options.
Image kest_screenshot(const TempDir& dir, const std::string& rom, int frames,
                      const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {rom, "--headless", "--frames", std::to_string(frames), "--screenshot",
                                   dir.file("kest.png")};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult r = run_kest(args, dir.path(), 120);
  EXPECT_EQ(r.status, 0) << r.err;
  return read_png_xrgb(dir.file("kest.png"));
}

// The buttons of a kest input file, frame by frame: each line's buttons act
// from its frame on (the frame of retro_run number FRAME, counting from 0).
class Replay {
 public:
  explicit Replay(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      int frame;
      std::string buttons;
      if (!(words >> frame >> buttons)) continue;
      std::set<unsigned> held;
      std::istringstream names(buttons);
      std::string name;
      while (std::getline(names, name, '+')) {
        if (name == "-") continue;
        const auto id = kPad.find(name);
        EXPECT_NE(id, kPad.end()) << "no RetroPad button for " << name;
        if (id != kPad.end()) held.insert(id->second);
      }
      changes_[frame] = held;
    }
  }
  std::set<unsigned> at(int frame) const {
    auto it = changes_.upper_bound(frame);
    return it == changes_.begin() ? std::set<unsigned>{} : std::prev(it)->second;
  }

 private:
  // A level game's controls: the d-pad is the X pad.
  const std::map<std::string, unsigned> kPad = {
      {"UP", RETRO_DEVICE_ID_JOYPAD_UP},       {"DOWN", RETRO_DEVICE_ID_JOYPAD_DOWN},
      {"LEFT", RETRO_DEVICE_ID_JOYPAD_LEFT},   {"RIGHT", RETRO_DEVICE_ID_JOYPAD_RIGHT},
      {"START", RETRO_DEVICE_ID_JOYPAD_START}, {"A", RETRO_DEVICE_ID_JOYPAD_A},
      {"B", RETRO_DEVICE_ID_JOYPAD_B},
  };
  std::map<int, std::set<unsigned>> changes_;
};

void run_frames(RetroFrontend& f, int count, const Replay* replay = nullptr) {
  const int first = static_cast<int>(f.pairsPerRun().size());
  for (int i = first; i < first + count; ++i) f.runFrame(replay ? replay->at(i) : std::set<unsigned>{});
}

RetroFrontend::Settings in_folder(const TempDir& dir) {
  RetroFrontend::Settings s;
  s.saveDirectory = dir.file("saves");
  s.systemDirectory = dir.file("system");
  std::filesystem::create_directories(s.saveDirectory);
  std::filesystem::create_directories(s.systemDirectory);
  return s;
}

TEST(LibretroCore, DescribesTheConsole) {
  TempDir dir;
  RetroFrontend f(in_folder(dir));
  const retro_system_info info = f.systemInfo();
  EXPECT_STREQ(info.library_name, "Kest");
  EXPECT_STREQ(info.valid_extensions, "ws|wsc|pc2");
  EXPECT_FALSE(info.need_fullpath);
  for (const char* key : {"kest_mono_scheme", "kest_rotation", "kest_lcd_ghosting", "kest_owner_name",
                          "kest_birth_year", "kest_birth_month", "kest_birth_day"})
    EXPECT_NE(std::find(f.optionKeys().begin(), f.optionKeys().end(), key), f.optionKeys().end()) << key;

  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  // Nothing of SDL came in with the core (this program links none).
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* names) {
        static_cast<std::vector<std::string>*>(names)->push_back(object->dlpi_name);
        return 0;
      },
      &loaded);
  EXPECT_NE(std::find_if(loaded.begin(), loaded.end(),
                         [](const std::string& n) { return n.find("kest_libretro") != std::string::npos; }),
            loaded.end());
  for (const std::string& name : loaded) EXPECT_EQ(name.find("SDL"), std::string::npos) << name;

  const retro_system_av_info av = f.avInfo();
  EXPECT_EQ(av.geometry.base_width, 224u);
  EXPECT_EQ(av.geometry.base_height, 144u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 224.0f / 144.0f);
  // 159 lines of 256 cycles at 3.072 MHz, and sound at 44100 Hz (584.325
  // sample pairs a frame).
  EXPECT_DOUBLE_EQ(av.timing.fps, 3072000.0 / (159 * 256));
  EXPECT_NEAR(av.timing.fps, 75.4717, 0.0001);
  EXPECT_DOUBLE_EQ(av.timing.sample_rate, 44100.0);
  // A level cartridge: not turned, and the d-pad described as the X pad.
  EXPECT_EQ(f.rotation(), 0u);
  bool dpadIsXPad = false;
  for (const retro_input_descriptor& d : f.descriptors())
    dpadIsXPad = dpadIsXPad || (d.id == RETRO_DEVICE_ID_JOYPAD_UP && std::string(d.description).find("X1") == 0);
  EXPECT_TRUE(dpadIsXPad);
  // Internal RAM at 0, the demo's 32 KiB SRAM in the bank-1 window.
  ASSERT_EQ(f.memoryMap().size(), 2u);
  EXPECT_EQ(f.memoryMap()[0].start, 0u);
  EXPECT_EQ(f.memoryMap()[0].len, 0x10000u);
  EXPECT_EQ(f.memoryMap()[0].ptr, f.memory(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(f.memoryMap()[1].start, 0x10000u);
  EXPECT_EQ(f.memoryMap()[1].len, 32768u);
  EXPECT_EQ(f.memoryMap()[1].ptr, f.memory(RETRO_MEMORY_SAVE_RAM));
}

// 600 frames of the demo left alone: one input poll and the frame's 584 or
// 585 sample pairs per retro_run, 44100 a second of the console's clock, the
// picture kest shows after 600 frames and the sound kest records over them,
// sample for sample.
TEST(LibretroCore, DemoPictureAndSoundAreKests) {
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("demo.wsc"), 600, {"--wav", dir.file("kest.wav")});
  const WavFile wav = read_wav(dir.file("kest.wav"));
  ASSERT_TRUE(wav.valid) << wav.problem;

  RetroFrontend f(in_folder(dir));
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  for (int i = 0; i < 600; ++i) {
    f.runFrame();
    ASSERT_EQ(f.pollsLastRun(), 1) << "frame " << i;
  }
  ASSERT_EQ(f.pairsPerRun().size(), 600u);
  size_t pairs = 0;
  for (size_t i = 0; i < f.pairsPerRun().size(); ++i) {
    const size_t n = f.pairsPerRun()[i];
    ASSERT_TRUE(n == 584 || n == 585) << "frame " << i << ": " << n;
    // Over every 40 frames (1628160 cycles, 0.53 s) exactly 23373 pairs.
    pairs += n;
    if ((i + 1) % 40 == 0) {
      ASSERT_EQ(pairs, (i + 1) / 40 * 23373) << "frame " << i;
    }
  }
  expect_same_picture(picture_of(f), want, "frame 600");
  EXPECT_FALSE(f.pictureIsRgb565());

  ASSERT_EQ(wav.left.size(), 600u / 40 * 23373);
  const std::vector<int16_t>& s = f.samples();
  ASSERT_EQ(s.size(), 2 * wav.left.size());
  size_t differing = 0;
  for (size_t i = 0; i < wav.left.size(); ++i)
    if (s[2 * i] != wav.left[i] || s[2 * i + 1] != wav.right[i]) ++differing;
  EXPECT_EQ(differing, 0u) << "sample pairs differ from kest's recording";
}

// The image as the front end hands it over: bytes it read, a path only
// (plain or zip, read as kest reads it), or a zip's bytes with its path.
TEST(LibretroCore, LoadsImagesAsKestDoes) {
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("demo.wsc"), 70);
  const std::vector<uint8_t> image = read_file(rom_path("demo.wsc"));
  const std::string zip = dir.file("demo.zip");
  ASSERT_TRUE(write_zip(zip, {{"demo.wsc", image}}));
  const std::vector<uint8_t> zipBytes = read_file(zip);

  struct Case {
    const char* what;
    std::string path;
    const std::vector<uint8_t>* data;
  };
  const Case cases[] = {
      {"bytes", rom_path("demo.wsc"), &image},
      {"bytes without a path", "", &image},
      {"a plain file's path", rom_path("demo.wsc"), nullptr},
      {"a zip archive's path", zip, nullptr},
      {"a zip archive's bytes and path", zip, &zipBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetroFrontend f(in_folder(dir));
    ASSERT_TRUE(c.data ? f.loadData(c.path, *c.data) : f.loadPath(c.path));
    run_frames(f, 70);
    expect_same_picture(picture_of(f), want, c.what);
  }
}

// retro_reset starts the cartridge again: the frames after it are those
// after loading it (the demo's save memory is still blank).
TEST(LibretroCore, ResetStartsTheCartridgeAgain) {
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("demo.wsc"), 70);
  RetroFrontend f(in_folder(dir));
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  run_frames(f, 400);
  f.reset();
  run_frames(f, 70);
  expect_same_picture(picture_of(f), want, "70 frames after the reset");
}

TEST(LibretroCore, RefusedImagesAreSaidWhy) {
  TempDir dir;
  const std::vector<uint8_t> small(4096, 0);
  write_file(dir.file("small.ws"), small);
  ASSERT_TRUE(write_zip(dir.file("empty.zip"), {{"folder/", {}}}));
  const std::vector<uint8_t> zipBytes = read_file(dir.file("empty.zip"));

  struct Case {
    const char* what;
    std::string path;
    const std::vector<uint8_t>* data;
  };
  const Case cases[] = {
      {"bytes under one bank", "", &small},
      {"a file under one bank", dir.file("small.ws"), nullptr},
      {"a missing file", dir.file("missing.ws"), nullptr},
      {"a zip without an image", dir.file("empty.zip"), nullptr},
      {"a zip's bytes without its path", "", &zipBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetroFrontend f(in_folder(dir));
    EXPECT_FALSE(c.data ? f.loadData(c.path, *c.data) : f.loadPath(c.path));
    ASSERT_EQ(f.messages().size(), 1u);
    EXPECT_EQ(f.messages()[0].find("Kest cannot run"), 0u) << f.messages()[0];
    EXPECT_FALSE(f.errorLog().empty());
    EXPECT_EQ(f.memorySize(RETRO_MEMORY_SAVE_RAM), 0u);
    EXPECT_EQ(f.serializeSize(), 0u);
  }
}

// A state taken during a game puts the console back exactly: the frames
// after loading it are the frames after taking it, picture and sound. The
// size never changes, and a damaged state is refused without effect.
TEST(LibretroCore, StatesRepeatTheFramesThatFollow) {
  TempDir dir;
  const Replay replay(kDemoData + "game.txt");
  RetroFrontend f(in_folder(dir));
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  const size_t size = f.serializeSize();
  ASSERT_GT(size, 0u);
  run_frames(f, 150, &replay);
  EXPECT_EQ(f.serializeSize(), size);
  const std::vector<uint8_t> state = f.serialize();
  ASSERT_EQ(state.size(), size);

  auto next_frames = [&](int start) {
    std::vector<std::vector<uint32_t>> pictures;
    const size_t firstSample = f.samples().size();
    for (int i = start; i < start + 100; ++i) {
      f.runFrame(replay.at(i));
      pictures.push_back(f.picture());
    }
    return std::make_pair(pictures, std::vector<int16_t>(f.samples().begin() + firstSample, f.samples().end()));
  };
  const auto first = next_frames(150);
  EXPECT_EQ(f.serializeSize(), size);

  std::vector<uint8_t> damaged = state;
  damaged[damaged.size() / 2] ^= 0x55;
  const std::vector<uint8_t> before = f.serialize();
  EXPECT_FALSE(f.unserialize(damaged));
  EXPECT_FALSE(f.unserialize(std::vector<uint8_t>(state.begin(), state.end() - 1)));
  EXPECT_TRUE(f.serialize() == before) << "a refused state changed the console";

  ASSERT_TRUE(f.unserialize(state));
  const auto second = next_frames(150);
  EXPECT_TRUE(first.first == second.first) << "pictures differ after the state was loaded";
  EXPECT_TRUE(first.second == second.second) << "sound differs after the state was loaded";
}

// A recorded game played through the RetroPad: the picture is kest's for the
// same buttons, SAVE_RAM holds what kest writes to its save file, and a save
// file the front end puts back into SAVE_RAM carries the high score to the
// next run's title.
TEST(LibretroCore, RecordedGameAndItsSaveAreKests) {
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("demo.wsc"), 300, {"--play-input", kDemoData + "game.txt"});
  const std::vector<uint8_t> kestSave = read_file(cartridge_file(dir.path(), rom_path("demo.wsc")));
  ASSERT_EQ(kestSave.size(), 32768u);

  const std::string saveFile = dir.file("saves/demo.srm");
  {
    const Replay replay(kDemoData + "game.txt");
    RetroFrontend f(in_folder(dir));
    ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
    run_frames(f, 300, &replay);
    expect_same_picture(picture_of(f), want, "frame 300 of the recorded game");
    // What a front end does at the end: SAVE_RAM into its save file.
    ASSERT_EQ(f.memorySize(RETRO_MEMORY_SAVE_RAM), 32768u);
    const uint8_t* ram = f.memory(RETRO_MEMORY_SAVE_RAM);
    write_file(saveFile, std::vector<uint8_t>(ram, ram + 32768));
  }
  EXPECT_TRUE(read_file(saveFile) == kestSave) << "the save differs from kest's";

  RetroFrontend f(in_folder(dir));
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  // What a front end does after loading: its save file into SAVE_RAM.
  const std::vector<uint8_t> save = read_file(saveFile);
  std::memcpy(f.memory(RETRO_MEMORY_SAVE_RAM), save.data(), save.size());
  run_frames(f, 70);
  expect_same_picture(picture_of(f), read_png_xrgb(kDemoReference + "title_hiscore.png"), "the next run's title");
}

// Seconds since 2000-01-01 00:00:00 of a calendar time, counted as the
// cartridge clock counts them.
int64_t seconds_since_2000(std::tm t) {
  constexpr int64_t EPOCH_TO_2000 = 946684800;
  return static_cast<int64_t>(timegm(&t)) - EPOCH_TO_2000;
}

// The host's local time now, as the core hands it to the clock.
int64_t host_local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  return seconds_since_2000(local);
}

int bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// The clock program's power-on read (SRAM 0x00-0x06: year, month, day,
// weekday, hour, minute, second in BCD) as seconds since 2000.
int64_t clock_read_at_power_on(const uint8_t* sram) {
  std::tm t = {};
  t.tm_year = 100 + bcd(sram[0]);
  t.tm_mon = bcd(sram[1]) - 1;
  t.tm_mday = bcd(sram[2]);
  t.tm_hour = bcd(sram[4]);
  t.tm_min = bcd(sram[5]);
  t.tm_sec = bcd(sram[6]);
  return seconds_since_2000(t);
}

int64_t record_offset(const std::vector<uint8_t>& record) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(record[4 + i]) << (8 * i);
  return static_cast<int64_t>(u);
}

// A cartridge clock's record is the RTC memory, what a front end keeps in its
// .rtc file: after the program set the clock (to 2031-07-15 12:34:56, with
// START held) it holds the setting's offset from the host's time; written
// back after the next load, the clock found at power-on is the host's time
// moved by that offset. Bytes that are not a record leave the host's time,
// said in the log; a cartridge without a clock has no RTC memory.
TEST(LibretroCore, ClockMemoryKeepsWhatTheGameSet) {
  TempDir dir;
  const std::string rom = rom_path("machine_clock.wsc");
  std::tm settingTime = {};
  settingTime.tm_year = 131;
  settingTime.tm_mon = 6;
  settingTime.tm_mday = 15;
  settingTime.tm_hour = 12;
  settingTime.tm_min = 34;
  settingTime.tm_sec = 56;
  const int64_t setting = seconds_since_2000(settingTime);
  // Each run: what the RTC memory is given after the load (empty: nothing),
  // the offset the clock found at power-on shows from the host's time, and
  // the record afterwards.
  auto run = [&](const std::vector<uint8_t>& given, int64_t* foundOffsetLow, int64_t* foundOffsetHigh) {
    RetroFrontend f(in_folder(dir));
    EXPECT_TRUE(f.loadPath(rom));
    EXPECT_EQ(f.memorySize(RETRO_MEMORY_RTC), 16u);
    std::vector<uint8_t> record;
    if (f.memorySize(RETRO_MEMORY_RTC) != 16u) return record;
    const int64_t before = host_local_now();
    if (!given.empty()) std::memcpy(f.memory(RETRO_MEMORY_RTC), given.data(), given.size());
    for (int i = 0; i < 5; ++i) f.runFrame({RETRO_DEVICE_ID_JOYPAD_START});
    const int64_t after = host_local_now();
    const int64_t found = clock_read_at_power_on(f.memory(RETRO_MEMORY_SAVE_RAM));
    // The core took the host's time between the two readings here (the
    // load came just before the first one: a second's slack).
    *foundOffsetLow = found - after;
    *foundOffsetHigh = found - before + 1;
    const uint8_t* rtc = f.memory(RETRO_MEMORY_RTC);
    record.assign(rtc, rtc + 16);
    return record;
  };
  int64_t low = 0, high = 0;
  const std::vector<uint8_t> record = run({}, &low, &high);
  ASSERT_EQ(record.size(), 16u);
  EXPECT_LE(low, 0);
  EXPECT_GE(high, 0);
  EXPECT_EQ(std::string(record.begin(), record.begin() + 4), "KRTC");
  const int64_t offset = record_offset(record);
  EXPECT_GE(offset, setting - host_local_now() - 1);
  EXPECT_LE(offset, setting - host_local_now() + 60);

  run(record, &low, &high);
  EXPECT_LE(low, offset);
  EXPECT_GE(high, offset);

  run(std::vector<uint8_t>(16, 0), &low, &high);
  EXPECT_LE(low, 0);
  EXPECT_GE(high, 0);

  {
    RetroFrontend f(in_folder(dir));
    ASSERT_TRUE(f.loadPath(rom));
    std::memset(f.memory(RETRO_MEMORY_RTC), 0xEE, 16);
    f.runFrame();
    bool said = false;
    for (const std::string& line : f.errorLog()) said = said || line.find("clock") != std::string::npos;
    EXPECT_TRUE(said) << "a record refused without a word";
  }
  RetroFrontend f(in_folder(dir));
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  EXPECT_EQ(f.memorySize(RETRO_MEMORY_RTC), 0u);
  EXPECT_EQ(f.memory(RETRO_MEMORY_RTC), nullptr);
}

// Each RetroPad control reaches the console's keypad port, read there by a
// cartridge program: held level, and turned with the picture (as a
// vertical cartridge is by default, or as the rotation option forces).
TEST(LibretroCore, RetroPadReachesTheKeypad) {
  enum : uint32_t {
    START = 0x2, A = 0x4, B = 0x8, X1 = 0x10, X2 = 0x20, X3 = 0x40, X4 = 0x80,
    Y1 = 0x100, Y2 = 0x200, Y3 = 0x400, Y4 = 0x800,
  };
  struct Control {
    const char* what;
    std::set<unsigned> buttons;
    int16_t stickX, stickY;
    uint32_t level, turned;
  };
  const Control controls[] = {
      {"up", {RETRO_DEVICE_ID_JOYPAD_UP}, 0, 0, X1, Y2},
      {"right", {RETRO_DEVICE_ID_JOYPAD_RIGHT}, 0, 0, X2, Y3},
      {"down", {RETRO_DEVICE_ID_JOYPAD_DOWN}, 0, 0, X3, Y4},
      {"left", {RETRO_DEVICE_ID_JOYPAD_LEFT}, 0, 0, X4, Y1},
      {"A", {RETRO_DEVICE_ID_JOYPAD_A}, 0, 0, A, X3},
      {"B", {RETRO_DEVICE_ID_JOYPAD_B}, 0, 0, B, X4},
      {"X", {RETRO_DEVICE_ID_JOYPAD_X}, 0, 0, 0, X2},
      {"Y", {RETRO_DEVICE_ID_JOYPAD_Y}, 0, 0, 0, X1},
      {"L", {RETRO_DEVICE_ID_JOYPAD_L}, 0, 0, 0, B},
      {"R", {RETRO_DEVICE_ID_JOYPAD_R}, 0, 0, 0, A},
      {"Start", {RETRO_DEVICE_ID_JOYPAD_START}, 0, 0, START, START},
      {"Start with up and A", {RETRO_DEVICE_ID_JOYPAD_START, RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_A},
       0, 0, START | A | X1, START | X3 | Y2},
      {"right stick up", {}, 0, -32767, Y1, X2},
      {"right stick right", {}, 32767, 0, Y2, X3},
      {"right stick down", {}, 0, 32767, Y3, X4},
      {"right stick left", {}, -32767, 0, Y4, X1},
      {"right stick a little right", {}, 8000, 0, 0, 0},
  };
  struct Layout {
    const char* rotation;
    unsigned announced;
    bool turned;
  };
  // machine_keys.wsc is a vertical cartridge.
  const Layout layouts[] = {{"auto", 1, true}, {"horizontal", 0, false}, {"vertical", 1, true}};
  TempDir dir;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.rotation);
    RetroFrontend::Settings settings = in_folder(dir);
    settings.options["kest_rotation"] = layout.rotation;
    RetroFrontend f(settings);
    ASSERT_TRUE(f.loadPath(rom_path("machine_keys.wsc")));
    EXPECT_EQ(f.rotation(), layout.announced);
    for (const Control& c : controls) {
      SCOPED_TRACE(c.what);
      // The first frame latches the keys, the second one reads them.
      f.runFrame(c.buttons, c.stickX, c.stickY);
      f.runFrame(c.buttons, c.stickX, c.stickY);
      ASSERT_EQ(f.memorySize(RETRO_MEMORY_SYSTEM_RAM), 0x10000u);
      const uint8_t* ram = f.memory(RETRO_MEMORY_SYSTEM_RAM);
      const uint32_t keys = (ram[0x100] & 0xF) | (ram[0x101] & 0xF) << 4 | (ram[0x102] & 0xF) << 8;
      EXPECT_EQ(keys, layout.turned ? c.turned : c.level) << std::hex << keys;
    }
    // Turned in the menu: the picture, the controls and their descriptions
    // follow at once.
    f.setOption("kest_rotation", layout.turned ? "horizontal" : "vertical");
    f.runFrame({RETRO_DEVICE_ID_JOYPAD_UP});
    f.runFrame({RETRO_DEVICE_ID_JOYPAD_UP});
    EXPECT_EQ(f.rotation(), layout.turned ? 0u : 1u);
    const uint8_t* ram = f.memory(RETRO_MEMORY_SYSTEM_RAM);
    EXPECT_EQ(layout.turned ? ram[0x101] & 0xF : ram[0x102] & 0xF, layout.turned ? 0x1 : 0x2);
    bool upDescribed = false;
    for (const retro_input_descriptor& d : f.descriptors())
      if (d.device == RETRO_DEVICE_JOYPAD && d.id == RETRO_DEVICE_ID_JOYPAD_UP)
        upDescribed = std::string(d.description).find(layout.turned ? "X1" : "Y2") == 0;
    EXPECT_TRUE(upDescribed);
  }
}

// A monochrome vertical cartridge in the green scheme, in both picture
// formats: the core's picture, turned as the front end turns it, is kest's
// screenshot with --color green (through RGB565 to the precision it keeps).
// Changing the option in the menu takes effect at once. The RGB565 front
// end also lacks the v2 options API, so it gets the options as variables.
TEST(LibretroCore, MonoSchemeAndVerticalPicture) {
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("gpu_vertical.wsc"), 3, {"--color", "green"});
  const Image white = kest_screenshot(dir, rom_path("gpu_vertical.wsc"), 3);
  auto as_rgb565 = [](Image image) {
    for (uint32_t& p : image.pixels) {
      const uint32_t r = p >> 19 & 0x1F, g = p >> 10 & 0x3F, b = p >> 3 & 0x1F;
      p = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    return image;
  };
  for (const bool xrgb : {true, false}) {
    SCOPED_TRACE(xrgb ? "XRGB8888" : "RGB565");
    RetroFrontend::Settings settings = in_folder(dir);
    settings.acceptXrgb8888 = xrgb;
    settings.optionsVersion = xrgb ? 2 : 0;
    settings.options["kest_mono_scheme"] = "green";
    RetroFrontend f(settings);
    EXPECT_EQ(f.optionKeys().size(), 7u);
    ASSERT_TRUE(f.loadPath(rom_path("gpu_vertical.wsc")));
    EXPECT_EQ(f.rotation(), 1u);
    run_frames(f, 3);
    EXPECT_EQ(f.pictureIsRgb565(), !xrgb);
    expect_same_picture(turned(picture_of(f)), xrgb ? want : as_rgb565(want), "green");
    f.setOption("kest_mono_scheme", "white");
    run_frames(f, 1);
    expect_same_picture(turned(picture_of(f)), xrgb ? white : as_rgb565(white), "white");
  }
}

// Palettes written in the middle of the frame and the LCD turned off for a
// band of lines: each line of the core's picture in its own colours, as
// kest's screenshot has them.
TEST(LibretroCore, LinesKeepTheColoursTheyWereDrawnIn) {
  for (const char* rom : {"gpu_palette_raster.wsc", "gpu_lcd.wsc"}) {
    SCOPED_TRACE(rom);
    TempDir dir;
    const Image want = kest_screenshot(dir, rom_path(rom), 3);
    RetroFrontend f(in_folder(dir));
    ASSERT_TRUE(f.loadPath(rom_path(rom)));
    run_frames(f, 3);
    expect_same_picture(picture_of(f), want, rom);
  }
}

// Ghosting shows each frame half blended with the one before.
TEST(LibretroCore, GhostingBlendsEachFrameWithTheLast) {
  TempDir dir;
  std::vector<std::vector<uint32_t>> plain;
  {
    RetroFrontend f(in_folder(dir));
    ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
    for (int i = 0; i < 200; ++i) {
      f.runFrame();
      plain.push_back(f.picture());
    }
  }
  RetroFrontend::Settings settings = in_folder(dir);
  settings.options["kest_lcd_ghosting"] = "enabled";
  RetroFrontend f(settings);
  ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
  run_frames(f, 200);
  const std::vector<uint32_t>& now = plain[199];
  const std::vector<uint32_t>& last = plain[198];
  ASSERT_NE(now, last) << "the demo should move between these frames";
  std::vector<uint32_t> blended(now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    uint32_t p = 0;
    for (int shift : {0, 8, 16}) p |= (((now[i] >> shift & 0xFF) + (last[i] >> shift & 0xFF)) / 2) << shift;
    blended[i] = p;
  }
  EXPECT_TRUE(f.picture() == blended);
}

// The console's own EEPROM lives in the front end's save folder (its system
// folder when there is none) and changes as it does in kest, run after run;
// a cartridge EEPROM is SAVE_RAM. The owner options write the name and
// birthday into it.
TEST(LibretroCore, InternalEepromKeptInTheFrontEndsFolder) {
  TempDir kestDir, dir;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const RunResult r = run_kest({rom_path("machine_eeprom.wsc"), "--headless", "--frames", "3"}, kestDir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saveFile = dir.file("saves/machine_eeprom.srm");
    {
      RetroFrontend f(in_folder(dir));
      ASSERT_TRUE(f.loadPath(rom_path("machine_eeprom.wsc")));
      ASSERT_EQ(f.memorySize(RETRO_MEMORY_SAVE_RAM), 2048u);
      if (run > 1) {
        const std::vector<uint8_t> save = read_file(saveFile);
        std::memcpy(f.memory(RETRO_MEMORY_SAVE_RAM), save.data(), save.size());
      }
      run_frames(f, 3);
      const uint8_t* save = f.memory(RETRO_MEMORY_SAVE_RAM);
      write_file(saveFile, std::vector<uint8_t>(save, save + 2048));
    }
    EXPECT_TRUE(read_file(dir.file("saves/kest/swan.eep")) == read_file(eeprom_file(kestDir.path())));
    EXPECT_TRUE(read_file(saveFile) == read_file(cartridge_file(kestDir.path(), rom_path("machine_eeprom.wsc"))));
  }

  TempDir owner;
  RetroFrontend::Settings settings = in_folder(owner);
  settings.saveDirectory.clear();
  settings.userName = "Kest-Tester 9!";
  settings.options = {{"kest_owner_name", "username"},
                      {"kest_birth_year", "1999"},
                      {"kest_birth_month", "12"},
                      {"kest_birth_day", "31"}};
  {
    RetroFrontend f(settings);
    ASSERT_TRUE(f.loadPath(rom_path("demo.wsc")));
    run_frames(f, 1);
  }
  const std::vector<uint8_t> eeprom = read_file(owner.file("system/kest/swan.eep"));
  ASSERT_EQ(eeprom.size(), 1024u);
  // "KESTTESTER 9": letters 0x0B + n, digits 0x01 + n, space 0x00.
  const std::vector<uint8_t> name = {0x15, 0x0F, 0x1D, 0x1E, 0x1E, 0x0F, 0x1D, 0x1E,
                                     0x0F, 0x1C, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00};
  EXPECT_TRUE(std::vector<uint8_t>(eeprom.begin() + 0x360, eeprom.begin() + 0x370) == name);
  const std::vector<uint8_t> birthday = {0x19, 0x99, 0x12, 0x31};
  EXPECT_TRUE(std::vector<uint8_t>(eeprom.begin() + 0x370, eeprom.begin() + 0x374) == birthday);
}

// A RetroArch configuration in dir: no sound, input or menu, the folders in
// dir, and the settings given.
std::string retroarch_config(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& extra) {
  for (const char* folder : {"saves", "states", "system"}) std::filesystem::create_directories(dir.file(folder));
  std::vector<std::pair<std::string, std::string>> settings = {
      {"audio_driver", "null"},          {"input_driver", "null"},
      {"joypad_driver", "null"},         {"menu_driver", "null"},
      {"midi_driver", "null"},           {"config_save_on_exit", "false"},
      {"savefile_directory", dir.file("saves")}, {"savestate_directory", dir.file("states")},
      {"system_directory", dir.file("system")},
  };
  settings.insert(settings.end(), extra.begin(), extra.end());
  std::string text;
  for (const auto& [key, value] : settings) text += key + " = \"" + value + "\"\n";
  const std::string path = dir.file("retroarch.cfg");
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

// RetroArch on a cartridge for some frames, its screenshot at the end in
// dir/retroarch.png.
RunResult run_retroarch(const TempDir& dir, const std::string& config, const std::string& core,
                        const std::string& rom, int frames, const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment = {"HOME=" + dir.path(),
                                          // RetroArch aborts on a D-Bus warning where no session bus runs.
                                          "DBUS_FATAL_WARNINGS=0"};
  environment.insert(environment.end(), env.begin(), env.end());
  return run_program(RETROARCH_BINARY,
                     {"--config", config, "-L", core, rom, "--max-frames=" + std::to_string(frames),
                      "--max-frames-ss", "--max-frames-ss-path=" + dir.file("retroarch.png"), "--verbose"},
                     dir.path(), 120, environment);
}

// Debian's RetroArch itself, headless (no window, sound or input devices),
// on the core as the install rule lays it out (found by its short name in
// the cores folder, beside its info file): it runs the demo for 300 frames,
// exits cleanly and takes the picture kest shows after as many frames; its
// save file is the cartridge SRAM. With run-ahead, which lives on states,
// the picture stays exact.
TEST(RetroArch, RunsTheInstalledCoreHeadless) {
#ifdef KEST_SANITIZED
  GTEST_SKIP() << "RetroArch cannot load a core built with the sanitizers";
#endif
  if (!file_exists(RETROARCH_BINARY)) GTEST_SKIP() << "RetroArch is not installed (scripts/setup-deps)";
  TempDir dir;
  const RunResult install = run_program(CMAKE_BINARY, {"--install", KEST_BUILD_DIR}, "", 120,
                                        {"DESTDIR=" + dir.file("root")});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string cores = dir.file("root") + KEST_LIBRETRO_CORE_DIR;
  const std::string infos = dir.file("root") + KEST_LIBRETRO_INFO_DIR;
  ASSERT_TRUE(file_exists(cores + "/kest_libretro.so"));
  ASSERT_TRUE(file_exists(infos + "/kest_libretro.info"));

  const Image want = kest_screenshot(dir, rom_path("demo.wsc"), 300);
  const std::string config = retroarch_config(dir, {{"video_driver", "null"},
                                                   {"libretro_directory", cores},
                                                   {"libretro_info_path", infos}});
  const RunResult r = run_retroarch(dir, config, "kest_libretro", rom_path("demo.wsc"), 300);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string log = r.out + r.err;
  EXPECT_NE(log.find("matches core file \"" + cores + "/kest_libretro.so\""), std::string::npos) << log;
  EXPECT_NE(log.find("[Kest]"), std::string::npos) << "the core's log did not reach RetroArch";
  const Image shot = read_png_xrgb(dir.file("retroarch.png"));
  ASSERT_GT(shot.width, 0) << "no screenshot";
  expect_same_picture(shot, want, "RetroArch's screenshot");
  EXPECT_EQ(read_file(dir.file("saves/demo.srm")).size(), 32768u);
  EXPECT_EQ(read_file(dir.file("saves/kest/swan.eep")).size(), 1024u);

  // Run-ahead, which the info file's deterministic states allow: every frame
  // RetroArch runs one, takes a state, runs two more to show, and goes back
  // to the state. What it shows after 300 frames is kest's frame 302.
  const Image ahead = kest_screenshot(dir, rom_path("demo.wsc"), 302);
  std::filesystem::remove(dir.file("saves/demo.srm"));
  const std::string runAhead = retroarch_config(dir, {{"video_driver", "null"},
                                                     {"libretro_directory", cores},
                                                     {"libretro_info_path", infos},
                                                     {"run_ahead_enabled", "true"},
                                                     {"run_ahead_frames", "2"},
                                                     {"run_ahead_secondary_instance", "false"}});
  const RunResult a = run_retroarch(dir, runAhead, "kest_libretro", rom_path("demo.wsc"), 300);
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  EXPECT_EQ((a.out + a.err).find("Run-Ahead unavailable"), std::string::npos) << a.out << a.err;
  expect_same_picture(read_png_xrgb(dir.file("retroarch.png")), ahead, "RetroArch's screenshot with run-ahead");
}

// Under an X server of its own (Xvfb) with the OpenGL driver, RetroArch shows
// a vertical cartridge turned, upright and in its own proportions: its
// window screenshot is kest's turned picture, scaled.
TEST(RetroArch, ShowsAVerticalCartridgeTurnedUnderXvfb) {
#ifdef KEST_SANITIZED
  GTEST_SKIP() << "RetroArch cannot load a core built with the sanitizers";
#endif
  if (!file_exists(RETROARCH_BINARY) || !file_exists(XVFB_BINARY))
    GTEST_SKIP() << "RetroArch or Xvfb is not installed (scripts/setup-deps)";
  TempDir dir;
  const Image want = kest_screenshot(dir, rom_path("gpu_vertical.wsc"), 30);
  ASSERT_EQ(want.width, 144);

  // Xvfb picks a free display and writes its number to standard output.
  const int xvfb = spawn_program(XVFB_BINARY, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                                 dir.path(), dir.file("xvfb.out"), dir.file("xvfb.err"));
  std::string display;
  for (int i = 0; i < 500 && display.empty(); ++i) {
    const std::vector<uint8_t> out = read_file(dir.file("xvfb.out"));
    if (!out.empty() && out.back() == '\n') display = std::string(out.begin(), out.end() - 1);
    if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (display.empty()) {
    kill(xvfb, SIGKILL);
    wait_program(xvfb, 10);
    GTEST_SKIP() << "Xvfb did not start here";
  }
  const std::string config = retroarch_config(dir, {{"video_driver", "gl"},
                                                   {"video_gpu_screenshot", "true"},
                                                   {"video_smooth", "false"},
                                                   {"video_scale", "2.0"}});
  const RunResult r = run_retroarch(dir, config, KEST_LIBRETRO_CORE, rom_path("gpu_vertical.wsc"), 30,
                                    {"DISPLAY=:" + display});
  kill(xvfb, SIGTERM);
  wait_program(xvfb, 10);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Image shot = read_png_xrgb(dir.file("retroarch.png"));
  ASSERT_GT(shot.width, 0) << "no screenshot";
  // Upright, 144:224 (the window is whole pixels, so within a pixel or two).
  EXPECT_NEAR(static_cast<double>(shot.width) / shot.height, 144.0 / 224.0, 0.02);
  // Each window pixel shows the picture pixel under its centre.
  int same = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const int sx = (2 * x + 1) * want.width / (2 * shot.width);
      const int sy = (2 * y + 1) * want.height / (2 * shot.height);
      same += shot.pixels[y * shot.width + x] == want.pixels[sy * want.width + sx];
    }
  // Nearest sampling gives every pixel; a driver that rounds a border
  // differently may move a row or column.
  EXPECT_GT(same, shot.width * shot.height * 99 / 100) << same << " of " << shot.width * shot.height;
}


}  // namespace
