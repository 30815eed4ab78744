// The platform layer in this process: the desktop backend under SDL's dummy
// video and audio drivers (window, flips, keyboard events, quit requests)
// and the headless backend's virtual clock.
#include "host/platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "core/ws/frame_loop.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"
#include "host/common/input_replay.h"
#include "host/common/run_console.h"
#include "host/common/sound_ring.h"
#include "host/platform/backend.h"
#include "host/platform/frame_pacing.h"
#include "support/blank_cartridge.h"
#include "support/files.h"
#include "support/sdl_keys.h"

namespace {

// Drives the desktop and headless backends through the same platform calls, inside the test
// process. Pictures go from platform_frame and the palette through a flip and are read back as the
// shown frame or as window pixels; input comes from pushed SDL events, a virtual controller,
// signals or a replay file and is read back as one button word. The options, the rendered frame
// count and the input recorder are shared by the whole process, so start and TearDown reset them
// around a test. Tests that loop over cases shut the platform down before starting it again.
class Platform : public ::testing::Test {
 protected:
  void start(bool headless, int scale = 3, bool fullscreen = false) {
    // The last argument 0 keeps a driver that is already set, which is how the sound test gets its
    // disk driver past this call.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Starts from the defaults so that nothing set by an earlier case, such as a frame limit,
    // carries over. The options have to be in place before platform_init.
    platform_options = PlatformOptions();
    platform_options.headless = headless;
    platform_options.scale = scale;
    platform_options.fullscreen = fullscreen;
    run_machine().framesRendered = 0;
    platform_init();
  }
  // Also runs after a failed ASSERT. Several tests have shut the platform down themselves by then,
  // so shutting down twice has to work.
  void TearDown() override {
    platform_shut_down();
    input_replay_close();
    platform_options = PlatformOptions();
    run_machine().framesRendered = 0;
  }
};


// Quitting is both bits together; a controller's shoulder buttons give either one alone. Checks
// therefore compare with the whole mask instead of testing for nonzero.
constexpr uint32_t QUIT = BUTTON_L | BUTTON_R;

TEST_F(Platform, DesktopOpensAWindowUnderTheDummyDriver) {
  start(false);
  ASSERT_STREQ(platform_backend_name(), "desktop");
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(platform_read_buttons(), 0u);
}

TEST_F(Platform, FlipShowsTheDrawnBufferAndMovesToTheNextOfFour) {
  for (bool headless : {false, true}) {
    start(headless);
    uint8_t* buffers[4];
    for (int i = 0; i < 4; ++i) {
      // Has to be read anew on each pass, because a flip moves platform_frame to another buffer.
      buffers[i] = platform_frame;
      std::memset(buffers[i], i, FRAME_BYTES);
      // The arguments are red, green, blue and then the entry number. Entry 2, for example, gets
      // red 20, which is read back below.
      platform_set_palette_colour(10 * i, 20, 30, i);
      platform_upload_palette();
      platform_flip();
      EXPECT_EQ(platform_shown_frame(), buffers[i]) << headless;
      // The last byte shows that the buffer was kept to its end, not just that the pointer
      // matches.
      EXPECT_EQ(platform_shown_frame()[FRAME_BYTES - 1], i);
      EXPECT_EQ(platform_uploaded_palette()[i][0], 10 * i);
    }
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) EXPECT_NE(buffers[i], buffers[j]);
    EXPECT_EQ(platform_frame, buffers[0]) << "the fifth drawing goes to the first buffer";
    platform_shut_down();
  }
}

// The console's picture shown on either backend (the headless frame is
// filled only when looked at) is the shown frame until the next flip; the
// blank screens of a new run then replace it, as a frame drawn by hand does.
TEST_F(Platform, AShownPictureIsTheShownFrameUntilTheNextFlip) {
  static uint8_t picture[PICTURE_HEIGHT][PICTURE_WIDTH];
  // Values run from 1 to 200, and each row starts 3 further on than the one above: row 0 begins
  // with 1, row 1 with 4. A picture placed a row or a column off does not match.
  for (int y = 0; y < PICTURE_HEIGHT; ++y)
    for (int x = 0; x < PICTURE_WIDTH; ++x) picture[y][x] = static_cast<uint8_t>((x + 3 * y) % 200 + 1);
  auto shownIsPicture = [] {
    const uint8_t* frame = platform_shown_frame();
    // Compared row by row, because a frame row is wider than a picture row and holds border on
    // both sides.
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
      if (std::memcmp(frame + (FRAME_PICTURE_TOP + y) * FRAME_WIDTH + FRAME_PICTURE_LEFT, picture[y],
                      PICTURE_WIDTH) != 0)
        return false;
    return true;
  };
  auto shownIsAll = [](uint8_t value) {
    const uint8_t* frame = platform_shown_frame();
    for (int i = 0; i < FRAME_BYTES; ++i)
      if (frame[i] != value) return false;
    return true;
  };
  for (bool headless : {false, true}) {
    start(headless);
    // Gives the border a known value before the picture is laid inside it.
    platform_blank_screens();
    platform_show_picture(picture, false);
    EXPECT_TRUE(shownIsPicture()) << headless;
    EXPECT_EQ(platform_shown_frame()[0], BORDER_INDEX) << "the border stays";
    // Shown again without looking at it, so a headless picture is still waiting to be filled in
    // when the flip comes. The flip has to drop it, or it would cover the sevens.
    platform_show_picture(picture, false);
    std::memset(platform_frame, 7, FRAME_BYTES);
    platform_flip();
    EXPECT_TRUE(shownIsAll(7)) << headless;
    // The same for blanking: the picture is again not looked at before it is replaced.
    platform_show_picture(picture, false);
    platform_blank_screens();
    EXPECT_TRUE(shownIsAll(BORDER_INDEX)) << headless;
    platform_shut_down();
  }
}

TEST_F(Platform, WindowShowsThePictureAreaScaledAndTurnsForVerticalGames) {
  // The picture is 224 x 144, so scale 3 gives 672 x 432. A vertical game swaps the sides: scale 2
  // gives 288 x 448.
  const struct {
    int scale;
    uint32_t vertical;
    int width, height;
  } cases[] = {{3, 0, 672, 432}, {3, 1, 432, 672}, {1, 0, 224, 144}, {2, 1, 288, 448}};
  for (const auto& c : cases) {
    start(false, c.scale);
    // The window was opened by start, before there was a cartridge, so the turn can only take
    // effect later. The size is read after a flip for that reason.
    power_on_blank_cartridge(c.vertical != 0);
    platform_flip();
    int w = 0, h = 0;
    ASSERT_NE(desktop_window(), nullptr);
    SDL_GetWindowSize(desktop_window(), &w, &h);
    EXPECT_EQ(w, c.width) << c.scale << " " << c.vertical;
    EXPECT_EQ(h, c.height) << c.scale << " " << c.vertical;
    run_console().powerOff();
    platform_shut_down();
  }
}

TEST_F(Platform, WindowShowsThePictureThroughTheUploadedPalette) {
  for (uint32_t vertical : {0u, 1u}) {
    start(false, 2);
    power_on_blank_cartridge(vertical != 0);
    // Kept because the flip moves platform_frame on, while the comparison below still needs the
    // buffer that was drawn.
    uint8_t* frame = platform_frame;
    // Each row is shifted by 3 against the one above, so a wrong offset shows: column 10 of row 2
    // holds 16.
    for (int i = 0; i < FRAME_BYTES; ++i) frame[i] = static_cast<uint8_t>(i % 320 + 3 * (i / 320));
    // Red equals the entry number, so no two entries share a colour. Entry 10 is 10, 245, 70.
    for (int i = 0; i < 256; ++i) platform_set_palette_colour(i, 255 - i, (i * 7) & 255, i);
    platform_upload_palette();
    platform_set_palette_colour(1, 2, 3, 0);  // not uploaded: must not show
    platform_flip();

    // The picture area in the 320 x 240 screen, as the renderer places it.
    const int left = vertical ? FRAME_TURNED_LEFT : FRAME_PICTURE_LEFT;
    const int top = vertical ? FRAME_TURNED_TOP : FRAME_PICTURE_TOP;
    const int width = vertical ? TURNED_WIDTH : PICTURE_WIDTH;
    const int height = vertical ? TURNED_HEIGHT : PICTURE_HEIGHT;
    SDL_Renderer* renderer = SDL_GetRenderer(desktop_window());
    ASSERT_NE(renderer, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // These stop the test if the output is not the picture area at scale 2, since the loops below
    // turn output positions into frame positions by halving them.
    ASSERT_EQ(w, 2 * width);
    ASSERT_EQ(h, 2 * height);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    // ARGB8888 takes four bytes a pixel, hence a row length of w * 4.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0)
        << SDL_GetError();
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // At scale 2 a frame pixel covers a 2 x 2 block: output pixel (5, 3) comes from pixel (2,
        // 1) of the picture area.
        const int i = frame[(top + y / 2) * FRAME_WIDTH + left + x / 2];
        const uint32_t expected = (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | uint32_t((i * 7) & 255);
        // The mask drops the alpha byte. Mismatches are counted so that a wrong picture gives one
        // failure and not thousands.
        wrong += (pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << "vertical " << vertical;
    run_console().powerOff();
    platform_shut_down();
  }
}

TEST_F(Platform, FullScreenScalesByAWholeFactorAndLetterboxes) {
  start(false, 3, true);
  SDL_Window* window = desktop_window();
  ASSERT_NE(window, nullptr);
  // The desktop full-screen flag is made of more than one bit and includes the plain full-screen
  // one, so the masked value is compared with the whole flag.
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
  platform_flip();
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer, &sx, &sy);
  SDL_Rect view;
  SDL_RenderGetViewport(renderer, &view);
  // The largest whole factor that fits both ways. An output of 1024 x 768 gives min(4, 5) = 4,
  // leaving bars of 64 and 96 pixels, so the viewport starts at (16, 24) in picture pixels.
  const int factor = std::min(w / PICTURE_WIDTH, h / PICTURE_HEIGHT);
  ASSERT_GE(factor, 1) << w << "x" << h;
  EXPECT_EQ(sx, static_cast<float>(factor));
  EXPECT_EQ(sy, static_cast<float>(factor));
  // The viewport is in picture pixels; centred, with black bars around it.
  EXPECT_EQ(view.w, PICTURE_WIDTH);
  EXPECT_EQ(view.h, PICTURE_HEIGHT);
  EXPECT_EQ(view.x * factor, (w - PICTURE_WIDTH * factor) / 2);
  EXPECT_EQ(view.y * factor, (h - PICTURE_HEIGHT * factor) / 2);
}

TEST_F(Platform, KeysMapOntoTheButtonWord) {
  start(false);
  ASSERT_STREQ(platform_backend_name(), "desktop");
  const struct {
    SDL_Scancode key;
    uint32_t bit;
  } cases[] = {
      {SDL_SCANCODE_UP, BUTTON_UP},    {SDL_SCANCODE_DOWN, BUTTON_DOWN},   {SDL_SCANCODE_LEFT, BUTTON_LEFT},
      {SDL_SCANCODE_RIGHT, BUTTON_RIGHT}, {SDL_SCANCODE_X, BUTTON_A},      {SDL_SCANCODE_Z, BUTTON_B},
      {SDL_SCANCODE_RETURN, BUTTON_START}, {SDL_SCANCODE_W, BUTTON_Y1},   {SDL_SCANCODE_D, BUTTON_Y2},
      {SDL_SCANCODE_S, BUTTON_Y3},     {SDL_SCANCODE_A, BUTTON_Y4},
  };
  for (const auto& c : cases) {
    push_key(c.key, true);
    EXPECT_EQ(platform_read_buttons(), c.bit) << SDL_GetScancodeName(c.key);
    // No new event arrives before this read, so the bit has to come from remembered key state.
    EXPECT_EQ(platform_read_buttons(), c.bit) << "held";
    push_key(c.key, false);
    EXPECT_EQ(platform_read_buttons(), 0u) << SDL_GetScancodeName(c.key);
  }
  // Held together, the bits add up.
  push_key(SDL_SCANCODE_UP, true);
  push_key(SDL_SCANCODE_RIGHT, true);
  push_key(SDL_SCANCODE_X, true);
  EXPECT_EQ(platform_read_buttons(), BUTTON_UP | BUTTON_RIGHT | BUTTON_A);
  EXPECT_FALSE(platform_quit_requested());
}

// A virtual game controller (SDL maps its buttons and axes in the order of
// SDL's game controller enums) stands in for a gamepad.
TEST_F(Platform, GameControllerMapsOntoTheButtonWord) {
  // The dummy driver's window never has the focus, and SDL drops controller
  // input for unfocused windows unless told otherwise.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  start(false);
  // Attached after the platform has started, so this also covers a controller plugged in during a
  // run.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The test's own handle, needed to set the virtual buttons and axes.
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_EQ(platform_read_buttons(), 0u) << "the controller is picked up";

  const struct {
    SDL_GameControllerButton button;
    uint32_t bit;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, BUTTON_UP},      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, BUTTON_RIGHT},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, BUTTON_DOWN},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, BUTTON_LEFT},
      {SDL_CONTROLLER_BUTTON_A, BUTTON_A},             {SDL_CONTROLLER_BUTTON_B, BUTTON_B},
      {SDL_CONTROLLER_BUTTON_START, BUTTON_START},     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, BUTTON_L},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, BUTTON_R},
  };
  for (const auto& b : buttons) {
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
    EXPECT_EQ(platform_read_buttons(), b.bit) << SDL_GameControllerGetStringForButton(b.button);
    // Released before the next one is pressed, so that each read can be compared with a single
    // bit.
    SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
    EXPECT_EQ(platform_read_buttons(), 0u);
  }
  // The left stick doubles as the direction pad and the right stick gives the four Y buttons. Full
  // deflection is used, except for 8000, about a quarter of the range, which must read as nothing.
  const struct {
    SDL_GameControllerAxis axis;
    int16_t value;
    uint32_t bit;
  } axes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, BUTTON_LEFT}, {SDL_CONTROLLER_AXIS_LEFTX, 32767, BUTTON_RIGHT},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, BUTTON_UP},   {SDL_CONTROLLER_AXIS_LEFTY, 32767, BUTTON_DOWN},
      {SDL_CONTROLLER_AXIS_RIGHTY, -32768, BUTTON_Y1},  {SDL_CONTROLLER_AXIS_RIGHTX, 32767, BUTTON_Y2},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, BUTTON_Y3},   {SDL_CONTROLLER_AXIS_RIGHTX, -32768, BUTTON_Y4},
      {SDL_CONTROLLER_AXIS_LEFTX, 8000, 0},  // inside the dead zone
  };
  for (const auto& a : axes) {
    SDL_JoystickSetVirtualAxis(pad, a.axis, a.value);
    EXPECT_EQ(platform_read_buttons(), a.bit) << SDL_GameControllerGetStringForAxis(a.axis) << " " << a.value;
    SDL_JoystickSetVirtualAxis(pad, a.axis, 0);
    EXPECT_EQ(platform_read_buttons(), 0u);
  }
  EXPECT_FALSE(platform_quit_requested());
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
  EXPECT_EQ(platform_read_buttons() & QUIT, QUIT) << "Back quits";
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

// SDL's disk audio driver writes what the callback thread plays to a file.
TEST_F(Platform, SoundThreadPlaysTheRingAtTheMixerGain) {
  TempDir dir;
  const std::string raw = dir.file("played.raw");
  // Sets the driver for this test only. It overwrites, because an earlier start will have left
  // "dummy" in place, and the destructor puts "dummy" back, because later calls of start would
  // keep "disk".
  struct DiskDriver {
    explicit DiskDriver(const std::string& file) {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  } driver(raw);
  start(false);
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  SDL_Delay(50);  // blocks played while paused must be silence

  // The ring is emptied before the sound thread may read it, and the gain is set before the first
  // push, so no frame can play at another gain.
  sound_ring_reset();  // empties the ring
  platform_pause_sound(0);  // and lets the sound thread run
  platform_set_volume(50, 100);  // the mixer's gain: 40 % left, 80 % right
  // The channels differ in size and sign, so swapped channels or gains show: 10000 at 40 % is 4000
  // and -5000 at 80 % is -4000.
  static int16_t frames[588][2];
  for (int frame = 0; frame < 10; ++frame) {
    for (auto& f : frames) {
      f[0] = 10000;
      f[1] = -5000;
    }
    sound_ring_push(frames, 588);
  }
  // Waits at most 300 x 10 ms for the sound thread. The 5880 frames pushed make 11 blocks of 512
  // with 248 left over, so the ring does not run empty.
  for (int wait = 0; wait < 300 && sound_ring_fill() >= 512; ++wait) SDL_Delay(10);
  EXPECT_LT(sound_ring_fill(), 512) << "whole blocks are taken from the ring";
  // Closes the audio device before its output file is read.
  platform_shut_down();

  const auto bytes = read_file(raw);
  ASSERT_GE(bytes.size(), 4u);
  size_t firstSound = 0, loud = 0;
  bool onlyExpected = true;
  // A frame is four bytes, a 16-bit left sample and then a right one. Silent frames are skipped,
  // so those from before and after the sound do not count as wrong.
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    int16_t l, r;
    std::memcpy(&l, &bytes[at], 2);
    std::memcpy(&r, &bytes[at + 2], 2);
    if (l == 0 && r == 0) continue;
    // The old count is zero only at the first audible frame, whose position is stored in frames,
    // not bytes.
    if (loud++ == 0) firstSound = at / 4;
    onlyExpected = onlyExpected && l == 4000 && r == -4000;
  }
  EXPECT_TRUE(onlyExpected) << "every played frame is the ring's, scaled by the gain";
  // One block fewer than the 11 that were pushed, which leaves room for a last block that had not
  // reached the file.
  EXPECT_GE(loud, 5120u) << "ten blocks of 512 frames at least";
  EXPECT_GT(firstSound, 0u) << "silence while paused";
}

// Unlike the game buttons, a volume bit belongs to the key event: the read that handles the press
// reports it and the next one does not.
TEST_F(Platform, VolumeKeysReportOnePressPerKeyEvent) {
  start(false);
  const struct {
    SDL_Scancode key;
    uint32_t bit;
  } cases[] = {{SDL_SCANCODE_MINUS, BUTTON_VOL_DOWN}, {SDL_SCANCODE_KP_MINUS, BUTTON_VOL_DOWN},
               {SDL_SCANCODE_EQUALS, BUTTON_VOL_UP},  {SDL_SCANCODE_KP_PLUS, BUTTON_VOL_UP}};
  for (const auto& c : cases) {
    push_key(c.key, true);
    EXPECT_EQ(platform_read_buttons(), c.bit);
    EXPECT_EQ(platform_read_buttons(), 0u) << "a held volume key steps once, not on every read";
    push_key(c.key, false);
    EXPECT_EQ(platform_read_buttons(), 0u);
  }
}

TEST_F(Platform, QuitRequestsReadAsLAndR) {
  const struct {
    const char* name;
    std::function<void()> ask;
  } cases[] = {
      {"Escape", [] { push_key(SDL_SCANCODE_ESCAPE, true); }},
      {"window close",
       [] {
         SDL_Event e;
         std::memset(&e, 0, sizeof e);
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         SDL_PushEvent(&e);
       }},
      {"SDL quit", [] {
         SDL_Event e;
         std::memset(&e, 0, sizeof e);
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
      {"SIGTERM", [] { raise(SIGTERM); }},
      {"SIGINT", [] { raise(SIGINT); }},
  };
  // A request stays set once made, so each case needs a fresh start. The first check in the loop
  // also shows that restarting clears the previous request.
  for (const auto& c : cases) {
    start(false);
    EXPECT_EQ(platform_read_buttons() & QUIT, 0u) << c.name;
    // raise returns only after the signal handler has run, so the next read can already see the
    // request. The platform has to be started first: by default these signals end the process.
    c.ask();
    EXPECT_EQ(platform_read_buttons() & QUIT, QUIT) << c.name;
    EXPECT_TRUE(platform_quit_requested()) << c.name;
    EXPECT_EQ(platform_read_buttons() & QUIT, QUIT) << c.name << ": the request stays";
    platform_shut_down();
  }
}

TEST_F(Platform, F12SavesANumberedScreenshot) {
  TempDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Screenshots go to the current directory, so the test works inside its temporary one and
  // changes back at the end.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  start(false);
  std::memset(platform_frame, 7, FRAME_BYTES);
  platform_set_palette_colour(255, 128, 0, 7);
  platform_upload_palette();
  platform_flip();
  // Takes the first number with a one-byte file, so the screenshot has to move on to 002 and leave
  // this one at size 1.
  write_file(dir.file("kest-001.png"), {1});
  push_key(SDL_SCANCODE_F12, true);
  // The key event is handled by this read, which is what writes the file.
  platform_read_buttons();
  EXPECT_EQ(read_file(dir.file("kest-001.png")).size(), 1u) << "existing files are not overwritten";
  const auto png = read_file(dir.file("kest-002.png"));
  EXPECT_GT(png.size(), 8u);
  // Eight bytes is the length of the PNG signature, whose second byte is the letter P. The guard
  // keeps the index inside the data if nothing was written.
  if (png.size() > 8) {
    EXPECT_EQ(png[1], 'P');
  }
  EXPECT_EQ(chdir(cwd), 0);
}

TEST_F(Platform, FrameLimitAsksToQuitOnceReached) {
  start(true);
  // Set after start, which puts the options back to their defaults. Frame counts 0, 1 and 2 read
  // as no buttons, and 3 reads as the quit pair.
  platform_options.frameLimit = 3;
  for (int frames = 0; frames < 3; ++frames) {
    run_machine().framesRendered = frames;
    EXPECT_EQ(platform_read_buttons(), 0u) << frames;
  }
  run_machine().framesRendered = 3;
  EXPECT_EQ(platform_read_buttons(), QUIT);
}

TEST_F(Platform, HeadlessClockAdvancesOneFrameTickPerButtonRead) {
  start(true);
  ASSERT_STREQ(platform_backend_name(), "headless");
  uint64_t tick = tick_at_ms(platform_clock_ms());
  EXPECT_EQ(tick, 1u) << "the first pass already has a frame due";
  // Many passes, so that rounding between milliseconds and frame ticks would add up and show as a
  // tick skipped or repeated.
  for (int pass = 0; pass < 20000; ++pass) {
    EXPECT_EQ(tick_at_ms(platform_clock_ms()), tick) << "reads within a pass see the same tick";
    platform_read_buttons();
    const uint64_t next = tick_at_ms(platform_clock_ms());
    ASSERT_EQ(next, tick + 1) << "pass " << pass;
    tick = next;
  }
}

TEST_F(Platform, ReplayedDiagonalsAlsoReadAsTheirNeighbours) {
  TempDir dir;
  // A line gives a frame number and then button names joined by a plus sign, or a plain number:
  // 0x2 on the last line reads the same as UPLEFT on the first.
  std::ofstream(dir.file("keys.txt")) << "0 UPLEFT\n1 UPRIGHT+A\n2 DOWNLEFT\n3 DOWNRIGHT\n4 0x2\n";
  start(true);
  ASSERT_TRUE(input_play_open(dir.file("keys.txt").c_str()));
  const uint32_t expected[] = {BUTTON_UPLEFT | BUTTON_UP | BUTTON_LEFT, BUTTON_UPRIGHT | BUTTON_UP | BUTTON_RIGHT | BUTTON_A,
                               BUTTON_DOWNLEFT | BUTTON_DOWN | BUTTON_LEFT, BUTTON_DOWNRIGHT | BUTTON_DOWN | BUTTON_RIGHT,
                               BUTTON_UPLEFT | BUTTON_UP | BUTTON_LEFT};
  for (int frame = 0; frame < 5; ++frame) {
    // The replay is looked up by the rendered frame count, so setting it picks the line.
    run_machine().framesRendered = frame;
    EXPECT_EQ(platform_read_buttons(), expected[frame]) << frame;
  }
}

TEST_F(Platform, RecordingAndReplayGiveTheSameButtonsFrameByFrame) {
  TempDir dir;
  const std::string path = dir.file("keys.txt");
  start(false);
  ASSERT_TRUE(input_record_open(path.c_str()));
  // Must stay sorted by frame, because the loop below looks only at the next entry. Entries with
  // the same frame are pushed together before that frame's read.
  const struct {
    int frame;
    SDL_Scancode key;
    bool down;
  } script[] = {{2, SDL_SCANCODE_X, true}, {5, SDL_SCANCODE_W, true}, {5, SDL_SCANCODE_UP, true},
                {9, SDL_SCANCODE_X, false}, {12, SDL_SCANCODE_W, false}, {12, SDL_SCANCODE_UP, false}};
  std::vector<uint32_t> live;
  size_t next = 0;
  for (int frame = 0; frame < 15; ++frame) {
    run_machine().framesRendered = frame;
    while (next < std::size(script) && script[next].frame == frame) {
      push_key(script[next].key, script[next].down);
      ++next;
    }
    live.push_back(platform_read_buttons());
  }
  // Ends the recording before the same file is opened for playing.
  input_replay_close();
  platform_shut_down();

  // Played back on the other backend, so the buttons can only come from the file and not from keys
  // still held in SDL.
  start(true);
  ASSERT_TRUE(input_play_open(path.c_str()));
  for (int frame = 0; frame < 15; ++frame) {
    run_machine().framesRendered = frame;
    EXPECT_EQ(platform_read_buttons(), live[static_cast<size_t>(frame)]) << "frame " << frame;
  }
  // Guards against an empty success: two runs without any buttons would also agree. By frame 6, X,
  // W and UP are all held.
  EXPECT_EQ(live[6], BUTTON_A | BUTTON_Y1 | BUTTON_UP);
}

}  // namespace
