// The desktop's player keys in this process, through the real SDL backend
// under the dummy video and audio drivers and the real machine on the demo
// cartridge: state slots, pause and frame advance, fast-forward with its
// muted sound, the turned view with its turned controls, the ghosting
// filter and the help overlay (the last two against reference pictures in
// tests/player/reference; KEST_UPDATE_REFERENCES=1 writes them instead).
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/frame_loop.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"
#include "host/common/home_folders.h"
#include "host/common/machine_saves.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/common/sound_ring.h"
#include "host/common/state_files.h"
#include "host/platform/backend.h"
#include "host/platform/frame_pacing.h"
#include "host/platform/osd.h"
#include "host/platform/platform.h"
#include "host/platform/player.h"
#include "machine_fixture.h"
#include "support/blank_cartridge.h"
#include "support/sdl_keys.h"

namespace {

const std::string kReferenceDir = std::string(KEST_SOURCE_DIR) + "/tests/player/reference/";

class Desktop : public ::testing::Test {
 protected:
  void open(int scale = 1, bool ghosting = false) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform_options = PlatformOptions();
    platform_options.scale = scale;
    platform_options.ghosting = ghosting;
    run_machine().framesRendered = 0;
    platform_init();
    ASSERT_STREQ(platform_backend_name(), "desktop");
  }
  void TearDown() override {
    platform_shut_down();
    platform_options = PlatformOptions();
  }
};


void press(SDL_Scancode code, uint16_t mod = KMOD_NONE) {
  push_key(code, true, mod);
  push_key(code, false, mod);
}

// Passes of the frame loop for ms milliseconds of real time.
void run_for(uint32_t ms) {
  const uint32_t end = SDL_GetTicks() + ms;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) SWAN_Loop();
}

// Passes until run_machine().framesRendered reaches frame, fast-forwarding on the way.
void fast_forward_to(int frame) {
  push_key(SDL_SCANCODE_TAB, true);
  while (run_machine().framesRendered < frame) SWAN_Loop();
  push_key(SDL_SCANCODE_TAB, false);
  SWAN_Loop();
}

std::vector<uint32_t> window_pixels(int* width, int* height) {
  SDL_Renderer* renderer = SDL_GetRenderer(desktop_window());
  SDL_GetRendererOutputSize(renderer, width, height);
  std::vector<uint32_t> pixels(static_cast<size_t>(*width * *height));
  EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), *width * 4), 0)
      << SDL_GetError();
  return pixels;
}

std::vector<uint8_t> to_rgb(const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgb;
  for (uint32_t p : argb) {
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  return rgb;
}

// The window's picture must be reference/<name>; on a mismatch it is left
// in the build directory to look at.
void expect_window_matches(const std::string& name) {
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = to_rgb(window_pixels(&w, &h));
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(w);
  out.height = static_cast<png_uint_32>(h);
  out.format = PNG_FORMAT_RGB;
  const char* update = std::getenv("KEST_UPDATE_REFERENCES");
  const std::string written = update && std::strcmp(update, "1") == 0 ? kReferenceDir + name
                                                                      : std::string(KEST_BUILD_DIR) + "/player-" + name;
  ASSERT_TRUE(png_image_write_to_file(&out, written.c_str(), 0, rgb.data(), 0, nullptr));
  png_image in;
  std::memset(&in, 0, sizeof in);
  in.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&in, (kReferenceDir + name).c_str())) << name;
  in.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> want(PNG_IMAGE_SIZE(in));
  ASSERT_TRUE(png_image_finish_read(&in, nullptr, want.data(), 0, nullptr));
  ASSERT_EQ(static_cast<int>(in.width), w);
  ASSERT_EQ(static_cast<int>(in.height), h);
  EXPECT_TRUE(want == rgb) << "the window differs from " << name << "; see " << written;
}

TEST_F(Desktop, ShiftDigitSavesASlotAndTheDigitLoadsIt) {
  open();
  DemoMachine m(true);
  fast_forward_to(120);
  testing::internal::CaptureStderr();
  press(SDL_SCANCODE_3, KMOD_LSHIFT);
  SWAN_Loop();
  const std::string saved = testing::internal::GetCapturedStderr();
  EXPECT_NE(saved.find("kest: state saved to demo.st3"), std::string::npos) << saved;
  ASSERT_TRUE(file_exists(m.dir().file("demo.st3")));
  const std::vector<uint8_t> atSave = m.state();
  const int savedFrame = run_machine().framesRendered;

  fast_forward_to(savedFrame + 200);
  ASSERT_NE(m.state(), atSave);
  testing::internal::CaptureStderr();
  press(SDL_SCANCODE_3);
  SWAN_Loop();
  const std::string loaded = testing::internal::GetCapturedStderr();
  EXPECT_NE(loaded.find("kest: state loaded from demo.st3"), std::string::npos) << loaded;
  EXPECT_EQ(run_machine().framesRendered, savedFrame);
  EXPECT_EQ(m.state(), atSave);

  // An empty slot is refused and changes nothing (paused, so that no frame
  // runs meanwhile). The pause acts when the pass reads the keys, after that
  // pass's frames; a frame that fell due before it (the one the load made
  // due, or a tick the clock passed meanwhile) still runs on the next pass,
  // so passes run until one emulates nothing.
  press(SDL_SCANCODE_P);
  for (int pass = 0; pass < 10; ++pass) {
    const int before = run_machine().framesRendered;
    SWAN_Loop();
    if (pass > 0 && run_machine().framesRendered == before) break;
  }
  ASSERT_TRUE(player_paused());
  const std::vector<uint8_t> beforeRefusal = m.state();
  testing::internal::CaptureStderr();
  press(SDL_SCANCODE_7);
  SWAN_Loop();
  const std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("kest: cannot load state demo.st7"), std::string::npos) << refused;
  EXPECT_EQ(m.state(), beforeRefusal);
}

TEST_F(Desktop, PauseStopsTheMachineAndTheFullStopAdvancesOneFrame) {
  open();
  DemoMachine m(true);
  run_for(60);
  press(SDL_SCANCODE_P);
  SWAN_Loop();
  const int stopped = run_machine().framesRendered;
  run_for(150);
  EXPECT_EQ(run_machine().framesRendered, stopped);
  EXPECT_TRUE(player_paused());

  for (int step = 1; step <= 3; ++step) {
    press(SDL_SCANCODE_PERIOD);
    run_for(60);
    EXPECT_EQ(run_machine().framesRendered, stopped + step);
  }
  press(SDL_SCANCODE_P);
  run_for(150);
  EXPECT_GT(run_machine().framesRendered, stopped + 3 + 5);
  // Not paused, the full stop does nothing of its own.
  EXPECT_FALSE(player_paused());
}

TEST_F(Desktop, FastForwardRacesAndLeavesNoSoundQueued) {
  open();
  DemoMachine m(true);
  run_for(100);
  push_key(SDL_SCANCODE_TAB, true);
  SWAN_Loop();
  const int first = run_machine().framesRendered;
  const uint32_t start = SDL_GetTicks();
  run_for(1000);
  const double seconds = (SDL_GetTicks() - start) / 1000.0;
  const double speed = (run_machine().framesRendered - first) / seconds / WS_FRAME_RATE;
  std::printf("fast-forward: %.1f times real time (%d frames in %.2f s)\n", speed,
              run_machine().framesRendered - first, seconds);
  RecordProperty("fast_forward_speed", std::to_string(speed));
  // A loaded 2-core machine under the sanitizers still manages this much;
  // an unloaded plain build reaches the clock's factor of 64.
  EXPECT_GT(speed, 3.0);
  push_key(SDL_SCANCODE_TAB, false);
  SWAN_Loop();
  SDL_Delay(40);  // the sound thread has had its turn
  // What the racing frames made was thrown away: at most the last pass's
  // 10 frames wait to be played, not the ring's worth that fast-forward
  // makes between two calls of the sound thread.
  EXPECT_LE(sound_ring_fill(), 10 * 588);
  const int released = run_machine().framesRendered;
  run_for(200);
  EXPECT_LT(run_machine().framesRendered - released, 30) << "still racing after the key was let go";
}

TEST_F(Desktop, BackspaceRewindsWhileHeldAndPlayGoesOnFromThere) {
  open();
  DemoMachine m(true);
  fast_forward_to(600);
  run_for(100);
  const int reached = run_machine().framesRendered;
  push_key(SDL_SCANCODE_BACKSPACE, true);
  run_for(300);
  EXPECT_TRUE(player_rewinding());
  EXPECT_TRUE(player_sound_muted());
  // About 22 shown frames, each 5 frames further back.
  EXPECT_LT(run_machine().framesRendered, reached - 50);
  EXPECT_GT(run_machine().framesRendered, reached - 300);
  push_key(SDL_SCANCODE_BACKSPACE, false);
  SWAN_Loop();
  const int resumed = run_machine().framesRendered;
  run_for(150);
  EXPECT_GT(run_machine().framesRendered, resumed + 5) << "play does not go on after the rewind";
}

TEST_F(Desktop, AResizedWindowShowsTheLargestWholeFactorLetterboxed) {
  open(1);
  uint32_t& orientation = run_machine().display.verticalOrientation;
  const uint32_t saved = orientation;
  orientation = 0;
  SDL_SetWindowSize(desktop_window(), 700, 500);
  for (int i = 0; i < 256; ++i) platform_set_palette_colour(255, 255, 255, i);
  platform_upload_palette();
  std::memset(platform_frame, 1, FRAME_BYTES);
  platform_flip();
  orientation = saved;
  int w = 0, h = 0;
  SDL_Renderer* renderer = SDL_GetRenderer(desktop_window());
  SDL_GetRendererOutputSize(renderer, &w, &h);
  ASSERT_EQ(w, 700);
  ASSERT_EQ(h, 500);
  // 672 x 432 (three times 224 x 144) in the middle, black around it.
  SDL_Rect viewport;
  float sx = 0, sy = 0;
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderGetScale(renderer, &sx, &sy);
  EXPECT_EQ(sx, 3.0f);
  EXPECT_EQ(sy, 3.0f);
  // The viewport is given in picture pixels: 14 and 34 window pixels.
  EXPECT_EQ(viewport.x, 14 / 3);
  EXPECT_EQ(viewport.y, 34 / 3);
  EXPECT_EQ(viewport.w, PICTURE_WIDTH);
  EXPECT_EQ(viewport.h, PICTURE_HEIGHT);
  const std::vector<uint32_t> pixels = window_pixels(&w, &h);
  int white = 0;
  for (uint32_t p : pixels) white += (p & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_EQ(white, 672 * 432);
}

TEST_F(Desktop, AltEnterTogglesFullScreenWithoutPressingStart) {
  open();
  SDL_Window* window = desktop_window();
  ASSERT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  EXPECT_EQ(platform_read_buttons(), 0u) << "Alt+Enter pressed START";
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  push_key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  press(SDL_SCANCODE_RETURN, KMOD_LALT);
  platform_read_buttons();
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
}

// The keys of the pads, and what they press in the plain and the turned view.
struct Turning {
  SDL_Scancode key;
  uint32_t plain, turned;
};
constexpr Turning kTurnings[] = {
    {SDL_SCANCODE_UP, BUTTON_UP, BUTTON_Y2},    {SDL_SCANCODE_RIGHT, BUTTON_RIGHT, BUTTON_Y3},
    {SDL_SCANCODE_DOWN, BUTTON_DOWN, BUTTON_Y4}, {SDL_SCANCODE_LEFT, BUTTON_LEFT, BUTTON_Y1},
    {SDL_SCANCODE_W, BUTTON_Y1, BUTTON_RIGHT},  {SDL_SCANCODE_D, BUTTON_Y2, BUTTON_DOWN},
    {SDL_SCANCODE_S, BUTTON_Y3, BUTTON_LEFT},   {SDL_SCANCODE_A, BUTTON_Y4, BUTTON_UP},
    {SDL_SCANCODE_X, BUTTON_A, BUTTON_A},       {SDL_SCANCODE_RETURN, BUTTON_START, BUTTON_START},
};

TEST_F(Desktop, RTurnsThePictureAndTheControlsTogether) {
  for (uint32_t vertical : {0u, 1u}) {
    SCOPED_TRACE(vertical ? "vertical cartridge" : "horizontal cartridge");
    open(1);
    power_on_blank_cartridge(vertical != 0);
    // A frame whose every pixel names its own place in the screen.
    uint8_t* frame = platform_frame;
    for (int i = 0; i < FRAME_BYTES; ++i) frame[i] = static_cast<uint8_t>(i % 320 + 7 * (i / 320));
    for (int i = 0; i < 256; ++i) platform_set_palette_colour(i, 255 - i, i / 2, i);
    platform_upload_palette();
    std::vector<uint8_t> screen(frame, frame + FRAME_BYTES);

    for (bool rotated : {false, true}) {
      if (rotated) {
        press(SDL_SCANCODE_R);
        platform_read_buttons();
        // The "view turned" message would cover the picture's foot; the
        // messages have tests of their own.
        osd_clear();
      }
      std::memcpy(platform_frame, screen.data(), screen.size());
      platform_flip();
      const bool turned = (vertical != 0) != rotated;
      EXPECT_EQ(player_view_turned(), turned);
      int w = 0, h = 0;
      const std::vector<uint32_t> pixels = window_pixels(&w, &h);
      ASSERT_EQ(w, turned ? TURNED_WIDTH : PICTURE_WIDTH);
      ASSERT_EQ(h, turned ? TURNED_HEIGHT : PICTURE_HEIGHT);
      // Console pixel (x, y) of the picture: at (48 + x, 48 + y) in the
      // screen of a horizontal cartridge, at (88 + y, 232 - x) in that of a
      // vertical one; in the window at (x, y), or turned a quarter
      // anticlockwise at (y, 223 - x).
      int wrong = 0;
      for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
          const int index = vertical ? (FRAME_TURNED_TOP + turned_row(x, y)) * FRAME_WIDTH +
                                           FRAME_TURNED_LEFT + turned_column(x, y)
                                     : (FRAME_PICTURE_TOP + y) * FRAME_WIDTH + FRAME_PICTURE_LEFT + x;
          const uint8_t c = screen[static_cast<size_t>(index)];
          const uint32_t want = 0xFF000000u | uint32_t(c) << 16 | uint32_t(255 - c) << 8 | c / 2;
          const int at = turned ? turned_row(x, y) * w + turned_column(x, y) : y * w + x;
          if (pixels[static_cast<size_t>(at)] != want) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << (rotated ? "after R" : "before R");

      for (const Turning& t : kTurnings) {
        push_key(t.key, true);
        EXPECT_EQ(platform_read_buttons(), turned ? t.turned : t.plain) << SDL_GetScancodeName(t.key);
        push_key(t.key, false);
        EXPECT_EQ(platform_read_buttons(), 0u);
      }
    }
    run_console().powerOff();
    platform_shut_down();
  }
}

// A virtual game controller stands in for a gamepad: its Y button
// fast-forwards, and its d-pad turns with the view like the arrow keys.
TEST_F(Desktop, ControllerFastForwardsAndTurnsWithTheView) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  open();
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  platform_read_buttons();

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  EXPECT_EQ(platform_read_buttons(), 0u) << "Y is no console button";
  EXPECT_TRUE(player_fast_forwarding());
  EXPECT_TRUE(player_sound_muted());
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, SDL_RELEASED);
  platform_read_buttons();
  EXPECT_FALSE(player_fast_forwarding());

  press(SDL_SCANCODE_R);
  platform_read_buttons();
  ASSERT_TRUE(player_view_turned());
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
  EXPECT_EQ(platform_read_buttons(), BUTTON_Y2);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  EXPECT_EQ(platform_read_buttons(), BUTTON_RIGHT) << "the right stick's up is X2 in the turned view";
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 0);
  EXPECT_EQ(platform_read_buttons(), 0u);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

TEST_F(Desktop, GhostingBlendsEachShownFrameWithThePreviousOne) {
  open(1, true);
  DemoMachine m;  // its own clock: the frames shown are the same every run
  m.run_to(239);
  const std::vector<uint8_t> earlier(platform_shown_frame(), platform_shown_frame() + FRAME_BYTES);
  m.run_to(240);
  const std::vector<uint8_t> later(platform_shown_frame(), platform_shown_frame() + FRAME_BYTES);
  int w = 0, h = 0;
  const std::vector<uint32_t> ghosted = window_pixels(&w, &h);
  expect_window_matches("ghosting.png");

  // With the filter off (G) the two frames show as they are, and the
  // ghosted picture is their average.
  press(SDL_SCANCODE_G);
  platform_read_buttons();
  EXPECT_FALSE(player_ghosting());
  std::vector<uint32_t> plain[2];
  for (int k = 0; k < 2; ++k) {
    const std::vector<uint8_t>& f = k == 0 ? earlier : later;
    std::memcpy(platform_frame, f.data(), f.size());
    platform_flip();
    plain[k] = window_pixels(&w, &h);
  }
  ASSERT_NE(plain[0], plain[1]) << "the scene does not move";
  int wrong = 0;
  for (size_t i = 0; i < ghosted.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int a = (plain[0][i] >> shift) & 0xFF, b = (plain[1][i] >> shift) & 0xFF;
      if (static_cast<int>((ghosted[i] >> shift) & 0xFF) != (a + b) / 2) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Desktop, F1ShowsTheKeyListOverThePicture) {
  open(2);
  DemoMachine m;
  m.run_to(100);
  int w = 0, h = 0;
  const std::vector<uint32_t> plain = window_pixels(&w, &h);
  press(SDL_SCANCODE_F1);
  platform_read_buttons();
  m.run_to(101);
  expect_window_matches("help.png");
  // In the turned view the lines wrap to the narrower picture.
  press(SDL_SCANCODE_R);
  platform_read_buttons();
  m.run_to(102);
  // The title is fading in: a palette the demo writes in the vertical blank
  // colours the next frame, not the one just drawn (the console looks a
  // line's colours up while it draws the line after it).
  expect_window_matches("help_turned.png");
  press(SDL_SCANCODE_F1);
  platform_read_buttons();
  EXPECT_FALSE(player_help_shown());
}

// What the window says: a message over the foot of the picture for about
// two seconds after a slot is saved (and for the other events, checked by
// their text), a badge at the top right while paused, fast-forwarding or
// rewinding, and the game's name and state in the window's title.
TEST_F(Desktop, MessagesAndBadgesShowOverThePicture) {
  open(1);
  DemoMachine m;  // its own clock: the frames shown are the same every run
  const std::vector<uint8_t> bytes = read_file(rom_path("demo.wsc"));
  ASSERT_TRUE(home_set_cartridge("demo.wsc", bytes.data(), static_cast<uint32_t>(bytes.size())));
  m.run_to(100);
  EXPECT_STREQ(SDL_GetWindowTitle(desktop_window()), "Kest - demo");
  EXPECT_STREQ(osd_current_message(), "");

  press(SDL_SCANCODE_3, KMOD_LSHIFT);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "STATE SAVED TO SLOT 3");
  // Mid fade-in, in the palette the frame was drawn with (the vertical
  // blank's palette writes colour the next frame).
  expect_window_matches("message_saved.png");
  press(SDL_SCANCODE_3);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "STATE LOADED FROM SLOT 3");
  press(SDL_SCANCODE_7);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "SLOT 7 IS EMPTY");
  // A state of another cartridge in slot 8.
  char path[1024];
  ASSERT_TRUE(player_slot_path(8, path, sizeof path));
  ASSERT_TRUE(save_state_write(path));
  save_state_set_cartridge(run_machine(), bytes.data(), static_cast<uint32_t>(bytes.size() / 2));
  press(SDL_SCANCODE_8);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "SLOT 8 NOT LOADED: saved from another cartridge");
  save_state_set_cartridge(run_machine(), bytes.data(), static_cast<uint32_t>(bytes.size()));
  press(SDL_SCANCODE_F12);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "SCREENSHOT SAVED: demo-001.png");
  // The volume keys reach the machine, which sets the platform's volume.
  platform_set_volume(98, 98);
  EXPECT_STREQ(osd_current_message(), "VOLUME 98%");
  platform_set_volume(100, 100);
  press(SDL_SCANCODE_R);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "VIEW TURNED (PORTRAIT)");
  press(SDL_SCANCODE_R);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "VIEW LEVEL (LANDSCAPE)");
  // A save file that cannot be written: the internal EEPROM's, its folder gone.
  run_machine().internalEeprom[0x10] ^= 1;
  std::snprintf(boot_path, sizeof boot_path, "%s", m.dir().file("gone/").c_str());
  machine_saves_flush(run_console());
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "SAVE FILE NOT WRITTEN (SEE THE TERMINAL)");
  boot_path[0] = '\0';
  machine_saves_flush(run_console());
  m.run_to(101);

  // The message goes after two seconds, on a pass without a new frame too.
  press(SDL_SCANCODE_P);
  platform_read_buttons();
  SDL_Delay(OSD_MESSAGE_MS + 50);
  platform_read_buttons();
  EXPECT_STREQ(osd_current_message(), "");
  EXPECT_STREQ(SDL_GetWindowTitle(desktop_window()), "Kest - demo (paused)");
  expect_window_matches("badge_paused.png");
  press(SDL_SCANCODE_P);
  platform_read_buttons();

  push_key(SDL_SCANCODE_TAB, true);
  platform_read_buttons();
  EXPECT_STREQ(SDL_GetWindowTitle(desktop_window()), "Kest - demo (fast-forward)");
  expect_window_matches("badge_fast.png");
  push_key(SDL_SCANCODE_TAB, false);
  platform_read_buttons();

  push_key(SDL_SCANCODE_BACKSPACE, true);
  platform_read_buttons();
  EXPECT_STREQ(SDL_GetWindowTitle(desktop_window()), "Kest - demo (rewind)");
  expect_window_matches("badge_rewind.png");
  push_key(SDL_SCANCODE_BACKSPACE, false);
  platform_read_buttons();
  EXPECT_STREQ(SDL_GetWindowTitle(desktop_window()), "Kest - demo");
  home_folders_reset();
}

}  // namespace
