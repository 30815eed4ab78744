// The config file: remapped keys and controller buttons reaching the
// console through the desktop backend, every bad line reported with its file
// and line and the rest still used, and the commented defaults written by
// --write-config read back as the defaults.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/gpu/picture.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "frontends/kest/options.h"
#include "host/common/run_console.h"
#include "host/config/settings.h"
#include "host/platform/backend.h"
#include "host/platform/buttons.h"
#include "host/platform/keymap.h"
#include "host/platform/platform.h"
#include "host/platform/player.h"
#include "shell_util.h"
#include "support/files.h"
#include "support/process.h"
#include "support/sdl_keys.h"

namespace {

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

uint8_t read_group(uint8_t group) {
  cpu_writeport(run_machine(), port::KEYPAD, group);
  return cpu_readport(run_machine(), port::KEYPAD);
}

// The machine on a NOP image with the desktop backend open, in a folder of
// its own, for key events sent as a player's.
class ConfiguredDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    platform_options = PlatformOptions();
  }
  void start() {
    platform_init();
    ASSERT_STREQ(platform_backend_name(), "desktop");
    ASSERT_EQ(SWAN_Init(run_machine(), static_cast<uint32_t>(image_.size()), image_.data()), 1);
    SWAN_Reset(run_machine());
  }
  void TearDown() override {
    SWAN_Exit(run_machine());
    platform_shut_down();
    platform_options = PlatformOptions();
    settings_reset();
    ASSERT_EQ(chdir(cwd_), 0);
    std::free(cwd_);
  }
  // Port 0xB5 for the group after the key word is read again.
  uint8_t keypad(uint8_t group) {
    run_machine().key = check_keys();
    return read_group(group);
  }
  TempDir dir_;
  char* cwd_ = nullptr;
  std::vector<uint8_t> image_ = std::vector<uint8_t>(0x10000, 0x90);
};

TEST_F(ConfiguredDesktop, RemappedKeysReachTheConsoleAndTheOldOnesNoLonger) {
  settings_load_text("test.ini",
                     "[keyboard]\n"
                     "a = Space, J\n"
                     "start = Right Shift\n"
                     "up = I\n"
                     "right = none\n"
                     "y1 = Keypad 8\n");
  start();
  const struct {
    SDL_Scancode key;
    uint8_t group;
    uint8_t expected;  // port 0xB5 with the key held
  } cases[] = {
      {SDL_SCANCODE_SPACE, KEYPAD_SCAN_BUTTONS, 0x44},   // A
      {SDL_SCANCODE_J, KEYPAD_SCAN_BUTTONS, 0x44},       // A, its second key
      {SDL_SCANCODE_X, KEYPAD_SCAN_BUTTONS, 0x40},       // A's old key: nothing
      {SDL_SCANCODE_RSHIFT, KEYPAD_SCAN_BUTTONS, 0x42},  // START
      {SDL_SCANCODE_RETURN, KEYPAD_SCAN_BUTTONS, 0x40},  // START's old key
      {SDL_SCANCODE_I, KEYPAD_SCAN_X, 0x21},             // X1
      {SDL_SCANCODE_RIGHT, KEYPAD_SCAN_X, 0x20},         // X2 unbound
      {SDL_SCANCODE_KP_8, KEYPAD_SCAN_Y, 0x11},          // Y1
      {SDL_SCANCODE_Z, KEYPAD_SCAN_BUTTONS, 0x48},       // B as it was
  };
  for (const auto& c : cases) {
    push_key(c.key, true);
    EXPECT_EQ(keypad(c.group), c.expected) << SDL_GetScancodeName(c.key);
    push_key(c.key, false);
    EXPECT_EQ(keypad(c.group), c.group) << SDL_GetScancodeName(c.key) << " released";
  }
}

TEST_F(ConfiguredDesktop, RemappedHotkeysAndControllerButtons) {
  settings_load_text("test.ini",
                     "[keyboard]\n"
                     "quit = Q\n"
                     "[controller]\n"
                     "a = x\n"
                     "b = leftstick\n"
                     "quit = guide\n"
                     "x_pad_stick = right\n"
                     "y_pad_stick = none\n");
  start();
  push_key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(run_machine().key = check_keys(), 0u) << "Escape no longer quits";
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(keypad(KEYPAD_SCAN_BUTTONS), 0x40) << "the controller is picked up";
  const struct {
    SDL_GameControllerButton button;
    uint8_t group, expected;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_X, KEYPAD_SCAN_BUTTONS, 0x44},          // A
      {SDL_CONTROLLER_BUTTON_A, KEYPAD_SCAN_BUTTONS, 0x40},          // A's old button
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, KEYPAD_SCAN_BUTTONS, 0x48},  // B
      {SDL_CONTROLLER_BUTTON_DPAD_UP, KEYPAD_SCAN_X, 0x21},          // X1 as it was
  };
  for (const auto& b : buttons) {
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
    EXPECT_EQ(keypad(b.group), b.expected) << SDL_GameControllerGetStringForButton(b.button);
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
    EXPECT_EQ(keypad(b.group), b.group);
  }
  // The right stick drives the X pad now, and nothing the Y pad.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  EXPECT_EQ(keypad(KEYPAD_SCAN_X), 0x21);
  EXPECT_EQ(read_group(KEYPAD_SCAN_Y), 0x10);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 0);
  EXPECT_EQ(keypad(KEYPAD_SCAN_X), 0x20);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_GUIDE, SDL_PRESSED);
  EXPECT_NE(check_keys() & KEY_QUIT, 0u) << "the guide button quits";
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

// The [kest] settings become the options' starting values: the window opens
// at the scale asked for, the view turned as asked, the sound clock holds at
// the latency asked for.
TEST_F(ConfiguredDesktop, KestSettingsBecomeTheStartingOptions) {
  settings_load_text("test.ini",
                     "[kest]\n"
                     "scale = 2\n"
                     "color = amber\n"
                     "ghosting = yes\n"
                     "rotation = vertical\n"
                     "audio_latency = 100\n"
                     "volume = 55\n"
                     "[owner]\n"
                     "name = ME\n");
  KestOptions o;
  apply_settings(&o);
  EXPECT_EQ(o.scheme, 1);
  EXPECT_STREQ(o.ownerName, "ME");
  EXPECT_TRUE(platform_options.ghosting);
  EXPECT_EQ(platform_options.audioLatencyMs, 100);
  EXPECT_EQ(settings().volume, 54) << "the keys step by 2: an odd volume would step past 0";
  start();
  ASSERT_EQ(run_machine().display.verticalOrientation, 0u) << "a horizontal cartridge";
  EXPECT_TRUE(player_view_turned()) << "rotation = vertical turns every view";
  platform_flip();
  // The turned picture, 144 x 224, twice.
  int w = 0, h = 0;
  SDL_GetWindowSize(desktop_window(), &w, &h);
  EXPECT_EQ(w, 2 * TURNED_WIDTH);
  EXPECT_EQ(h, 2 * TURNED_HEIGHT);
  EXPECT_TRUE(player_ghosting());
}

// Every kind of bad line, through the real binary: one line each naming the
// file, the line and the key, and the good lines around them still count
// (the owner's name reaches the console's EEPROM).
const std::string LONG_COMMENT = "# " + std::string(150, 'x') + " scale = 9 " + std::string(150, 'y');

TEST(ConfigFile, BadLinesAreReportedWithFileAndLineAndIgnored) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  const struct {
    const char* text;     // one line of the file
    const char* message;  // what kest says of it, after "kest: FILE:LINE: "
  } lines[] = {
      {"[kest]", nullptr},
      {"scale = 0", "bad value \"0\" for scale (expected 1 to 16); ignored"},
      {"scael = 2", "unknown key \"scael\" in [kest]; ignored"},
      {"fullscreen = maybe", "bad value \"maybe\" for fullscreen (expected true or false); ignored"},
      {"color = red", "bad value \"red\" for color (expected white, amber, green or blue); ignored"},
      {"volume = 101", "bad value \"101\" for volume (expected 0 to 100); ignored"},
      {"audio_latency = 5", "bad value \"5\" for audio_latency (expected 20 to 500 milliseconds); ignored"},
      {"rotation = sideways", "bad value \"sideways\" for rotation (expected auto, horizontal or vertical); ignored"},
      {"just some words", "not a \"key = value\" line or a [section]; ignored"},
      {"[owner]", nullptr},
      {"name = KEST", nullptr},
      {"birthday = 2001-02-29", "bad value \"2001-02-29\" for birthday (expected a date YYYY-MM-DD); ignored"},
      {"[keyboard]", nullptr},
      {"a = Spacebar", "bad value \"Spacebar\" for a: no key is called \"Spacebar\"; ignored"},
      {"jump = Space", "unknown key \"jump\" in [keyboard]; ignored"},
      {"[controller]", nullptr},
      {"a = triangle", "bad value \"triangle\" for a: no controller button is called \"triangle\"; ignored"},
      {"x_pad_stick = middle", "bad value \"middle\" for x_pad_stick (expected left, right or none); ignored"},
      // inih reads 199 bytes of a line at most: the end of a longer one is
      // dropped, not taken for a line of its own.
      {LONG_COMMENT.c_str(), "line longer than 198 bytes; its end is ignored"},
      {"[extras]", nullptr},
      {"colour = green", "unknown section [extras] (key \"colour\"); ignored"},
  };
  std::string text;
  for (const auto& l : lines) text += std::string(l.text) + "\n";
  const std::string config = dir.file("my.ini");
  write_file(config, {text.begin(), text.end()});
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "2", "--config", config}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  size_t said = 0;
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    if (!lines[i].message) continue;
    ++said;
    const std::string line = "kest: " + config + ":" + std::to_string(i + 1) + ": " + lines[i].message + "\n";
    EXPECT_EQ(count_of(r.err, line), 1u) << line << r.err;
  }
  EXPECT_EQ(count_of(r.err, "kest: "), said) << r.err;
  // K E S T in the console's character code, at the owner's name.
  const auto eeprom = read_file(eeprom_file(dir.path()));
  ASSERT_EQ(eeprom.size(), 1024u);
  EXPECT_EQ(std::vector<uint8_t>(eeprom.begin() + 0x360, eeprom.begin() + 0x364),
            (std::vector<uint8_t>{0x15, 0x0F, 0x1D, 0x1E}));
}

TEST(ConfigFile, AMissingConfigFileStopsTheRunWithOneLine) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "2", "--config", dir.file("none.ini")},
                         dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kest: cannot read config file " + dir.file("none.ini") + ": No such file or directory\n");
  EXPECT_FALSE(file_exists(eeprom_file(dir.path())));
}

// --write-config puts the commented defaults in the config folder, where the
// next run reads them without a word; it never replaces a file.
TEST(ConfigFile, DefaultsAreWrittenWithCommentsAndReadBackAsTheDefaults) {
  TempDir dir;
  RunResult w = run_kest({"--write-config"}, dir.path());
  ASSERT_EQ(w.status, 0) << w.err;
  const std::string config = dir.file("config/kest/kest.ini");
  EXPECT_NE(w.out.find("kest: wrote the default settings to " + config + "\n"), std::string::npos) << w.out;
  const auto bytes = read_file(config);
  const std::string text(bytes.begin(), bytes.end());
  for (const InputControl& c : INPUT_CONTROLS)
    EXPECT_GE(count_of(text, "\n" + std::string(c.name) + " = "), 2u) << c.name << ": keyboard and controller";
  for (const char* key : {"scale = 3", "fullscreen = false", "color = white", "ghosting = false", "volume = 100",
                          "audio_latency = 40", "rotation = auto", "boot_rom =", "name =", "birthday =",
                          "start = Return, Keypad Enter", "x_pad_stick = left", "portable = false"})
    EXPECT_NE(text.find("\n" + std::string(key) + "\n"), std::string::npos) << key;
  EXPECT_GT(count_of(text, "\n# "), 40u) << "every key has its comment";

  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "2"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "kest: "), 0u) << r.err;

  // Read in this process: every setting and binding is the default one.
  settings_reset();
  char before[INPUT_CONTROL_COUNT][2][128];
  for (int i = 0; i < INPUT_CONTROL_COUNT; ++i)
    for (int pad = 0; pad < 2; ++pad) input_binding_text(INPUT_CONTROLS[i].name, pad, before[i][pad], 128);
  ASSERT_TRUE(settings_load(config.c_str(), true));
  const KestSettings defaults;
  const KestSettings& s = settings();
  EXPECT_EQ(s.scale, defaults.scale);
  EXPECT_EQ(s.scheme, defaults.scheme);
  EXPECT_EQ(s.volume, defaults.volume);
  EXPECT_EQ(s.audioLatencyMs, defaults.audioLatencyMs);
  EXPECT_EQ(s.rotation, defaults.rotation);
  EXPECT_EQ(s.bootRom, "");
  EXPECT_EQ(s.ownerName, "");
  for (int i = 0; i < INPUT_CONTROL_COUNT; ++i) {
    for (int pad = 0; pad < 2; ++pad) {
      char after[128];
      input_binding_text(INPUT_CONTROLS[i].name, pad, after, sizeof after);
      EXPECT_STREQ(after, before[i][pad]) << INPUT_CONTROLS[i].name;
    }
  }
  settings_reset();

  // Or to a file named.
  RunResult named = run_kest({"--write-config", dir.file("mine.ini")}, dir.path());
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(read_file(dir.file("mine.ini")), bytes);

  RunResult again = run_kest({"--write-config"}, dir.path());
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("kest: " + config + " exists; not replaced"), std::string::npos) << again.err;
  EXPECT_EQ(read_file(config), bytes);
}

// The settings are the options' starting values; the command line wins.
TEST(ConfigFile, TheCommandLineOverridesTheConfigFile) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  const std::string text = "[owner]\nname = FROMFILE\n";
  write_file(dir.file("o.ini"), {text.begin(), text.end()});
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "2", "--config", dir.file("o.ini"),
                          "--owner-name", "CLI"},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto eeprom = read_file(eeprom_file(dir.path()));
  ASSERT_EQ(eeprom.size(), 1024u);
  // C L I, then spaces.
  EXPECT_EQ(std::vector<uint8_t>(eeprom.begin() + 0x360, eeprom.begin() + 0x364),
            (std::vector<uint8_t>{0x0D, 0x16, 0x13, 0x00}));
}

}  // namespace
