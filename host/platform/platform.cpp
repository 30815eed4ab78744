// The platform services shared by both backends: the four drawing buffers
// and the palette, the quit request from signals and the window, the frame
// limit and input replay on the button word, the sound pause and gain, and
// the exit hook. The backend (desktop or headless) is chosen in platform_init.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"
#include "host/common/atomic_write.h"
#include "host/common/input_replay.h"
#include "host/common/printable.h"
#include "host/common/run_console.h"
#include "host/common/screenshot.h"
#include "host/common/sound_ring.h"
#include "host/common/wav_writer.h"
#include "host/platform/backend.h"
#include "host/platform/osd.h"
#include "host/platform/platform.h"

namespace {
uint8_t videoBuffers[FRAME_BUFFERS][FRAME_BYTES];
}  // namespace

PlatformOptions platform_options;
// Valid from the start, so code that draws before the platform set-up (unit
// tests of the renderer) still has a buffer.
uint8_t* platform_frame = videoBuffers[0];

namespace {

// Frames the console has run: what input files and the frame limit count.
int64_t frames_run() { return static_cast<int64_t>(run_console().framesRun()); }

}  // namespace

namespace {

int drawingBuffer = 0;
const uint8_t* shownFrame = nullptr;
uint8_t paletteShadow[256][3];
LineColours coloursUploaded;

const PlatformBackend* backend = nullptr;

// The picture the shown frame is still to be filled from (headless only),
// or none.
struct OwedPicture {
  uint8_t* frame = nullptr;
  const uint8_t (*picture)[PICTURE_WIDTH] = nullptr;
  bool turned = false;
};
OwedPicture owedPicture;

void fill_owed_frame() {
  if (!owedPicture.frame) return;
  platform_frame_from_picture(owedPicture.frame, owedPicture.picture, owedPicture.turned);
  owedPicture = {};
}

void flip_buffers() {
  shownFrame = videoBuffers[drawingBuffer];
  if (backend) backend->show(shownFrame, coloursUploaded);
  drawingBuffer = (drawingBuffer + 1) % FRAME_BUFFERS;
  platform_frame = videoBuffers[drawingBuffer];
}
bool exitHookRegistered = false;

volatile sig_atomic_t quitSignal = 0;
std::atomic<bool> quitRequest{false};

std::atomic<bool> soundPaused{true};
std::atomic<bool> recording{false};
std::atomic<bool> soundMuted{false};
// Set by the emulation thread as it unmutes: the ring's write index then,
// up to which the sound thread still drops what it finds.
std::atomic<int32_t> discardMark{0};
std::atomic<bool> discardPending{false};
// The handheld's mixer is set to 80 % of the volume asked for.
constexpr int MIXER_SCALE = 80;
std::atomic<int> gainLeft{MIXER_SCALE};
std::atomic<int> gainRight{MIXER_SCALE};

constexpr uint32_t QUIT_BUTTONS = BUTTON_L | BUTTON_R;

void on_quit_signal(int) { quitSignal = 1; }

void install_signal_handlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  // A second signal takes the default action, so a stuck run can still be
  // interrupted.
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// The handheld's stick reports a lone diagonal contact as its two
// neighbouring directions too; replayed words get the same treatment.
struct Diagonal {
  uint32_t bit, neighbours;
};
constexpr Diagonal DIAGONALS[] = {
    {BUTTON_UPLEFT, BUTTON_UP | BUTTON_LEFT},
    {BUTTON_UPRIGHT, BUTTON_UP | BUTTON_RIGHT},
    {BUTTON_DOWNLEFT, BUTTON_DOWN | BUTTON_LEFT},
    {BUTTON_DOWNRIGHT, BUTTON_DOWN | BUTTON_RIGHT},
};

uint32_t with_diagonal_neighbours(uint32_t buttons) {
  for (const Diagonal& d : DIAGONALS)
    if (buttons & d.bit) buttons |= d.neighbours;
  return buttons;
}

bool frame_limit_reached() {
  return platform_options.frameLimit >= 0 && frames_run() >= platform_options.frameLimit;
}

}  // namespace

bool platform_quit_requested() { return quitSignal != 0 || quitRequest.load(); }

uint64_t platform_frames_allowed() {
  if (platform_options.frameLimit < 0) return UINT64_MAX;
  const int64_t left = static_cast<int64_t>(platform_options.frameLimit) - frames_run();
  return left > 0 ? static_cast<uint64_t>(left) : 0;
}

void platform_request_quit() { quitRequest = true; }

const char* platform_backend_name() { return backend ? backend->name : nullptr; }

const uint8_t* platform_shown_frame() {
  fill_owed_frame();
  return shownFrame;
}

const LineColours& platform_shown_colours() { return coloursUploaded; }

const uint8_t (*platform_uploaded_palette())[3] { return coloursUploaded.line(0); }

bool platform_save_screenshot(const char* path) {
  if (!shownFrame) {
    std::fprintf(stderr, "kest: no frame has been shown; no screenshot written to %s\n", printable(path).c_str());
    note_output_failure();
    return false;
  }
  fill_owed_frame();
  const bool vertical = run_console().verticalCartridge();
  return write_screenshot_png(path, shownFrame, coloursUploaded, vertical);
}

void platform_sound_block(int16_t* out, int n) {
  if (soundPaused.load(std::memory_order_acquire)) {
    std::memset(out, 0, static_cast<size_t>(n) * 4);
    return;
  }
  if (soundMuted.load(std::memory_order_acquire)) {
    // Fast-forward and rewind make sound far faster than it plays: it is
    // thrown away as it comes, so that none is left queued to play late
    // once the key is let go. The sound thread owns the read index.
    std::memset(out, 0, static_cast<size_t>(n) * 4);
    soundRingRead.store(soundRingWrite.load(std::memory_order_acquire), std::memory_order_release);
    return;
  }
  // What was queued before the sound was let out again is dropped too:
  // between two calls of this thread fast-forward fills the ring.
  if (discardPending.exchange(false, std::memory_order_acq_rel))
    soundRingRead.store(discardMark.load(std::memory_order_acquire), std::memory_order_release);
  sound_ring_take(out, n);
  // The recording holds what the machine produced, before the output gain,
  // so it is the same on both backends whatever the volume.
  if (recording.load(std::memory_order_acquire)) wav_append(out, n);
}

int platform_gain_left() { return gainLeft.load(std::memory_order_relaxed); }
int platform_gain_right() { return gainRight.load(std::memory_order_relaxed); }

// The handheld's one set-up (1000 Hz timer, 8-bit screen, 44100 Hz 16-bit
// stereo sound), which both backends provide as they are.
void platform_init() {
  if (backend) return;
  std::memset(videoBuffers, 0, sizeof videoBuffers);
  std::memset(paletteShadow, 0, sizeof paletteShadow);
  coloursUploaded.setSingle(paletteShadow);
  drawingBuffer = 0;
  shownFrame = nullptr;
  owedPicture = {};
  platform_frame = videoBuffers[0];
  quitSignal = 0;
  quitRequest = false;
  soundPaused = true;
  soundMuted = false;
  discardPending = false;
  gainLeft = MIXER_SCALE;
  gainRight = MIXER_SCALE;
  install_signal_handlers();

  // The recording starts before any sound device runs, so no block is missed
  // and only the sound thread ever appends to it.
  if (platform_options.wavPath && wav_open(platform_options.wavPath)) recording = true;

  backend = &headless_backend;
  if (!platform_options.headless) {
    char notice[256] = "";
    if (desktop_backend.open(notice, sizeof notice)) {
      backend = &desktop_backend;
    } else {
      std::fprintf(stderr, "kest: %s; running headless\n", notice[0] ? notice : "no display");
      platform_options.headless = true;
    }
  }
  if (backend == &headless_backend) headless_backend.open(nullptr, 0);
  if (!exitHookRegistered) {
    exitHookRegistered = true;
    std::atexit(platform_shut_down);
  }
}

void platform_shut_down() {
  if (!backend) return;
  // Closing the backend stops its sound thread before the recording ends.
  backend->close();
  backend = nullptr;
  if (recording.exchange(false)) wav_close();
  soundPaused = true;
}

uint64_t platform_clock_ms() { return backend ? backend->timer_read() : 0; }

uint32_t platform_read_buttons() {
  if (!backend) return 0;
  uint32_t buttons = backend->read_buttons();
  const int64_t frame = frames_run();
  if (input_play_active()) buttons = input_play_buttons(static_cast<int>(frame));
  input_record(static_cast<int>(frame), buttons);
  buttons = with_diagonal_neighbours(buttons);
  if (platform_quit_requested() || frame_limit_reached()) buttons |= QUIT_BUTTONS;
  backend->end_of_pass();
  return buttons;
}

void platform_set_volume(int left, int right) {
  const int newLeft = left * MIXER_SCALE / 100;
  const int newRight = right * MIXER_SCALE / 100;
  // Said in the window when it changes (the volume keys), as the console
  // itself shows nothing.
  if (backend == &desktop_backend && (newLeft != gainLeft.load() || newRight != gainRight.load()))
    osd_message("VOLUME %d%%", left);
  gainLeft = newLeft;
  gainRight = newRight;
}

void platform_mute_sound(bool mute) {
  if (!mute && soundMuted.load(std::memory_order_relaxed)) {
    discardMark.store(soundRingWrite.load(std::memory_order_relaxed), std::memory_order_release);
    discardPending.store(true, std::memory_order_release);
  }
  soundMuted.store(mute, std::memory_order_release);
}

void platform_pause_sound(int pause) { soundPaused.store(pause != 0, std::memory_order_release); }

void platform_set_palette_colour(int r, int g, int b, int index) {
  if (index < 0 || index > 255) return;
  paletteShadow[index][0] = static_cast<uint8_t>(r);
  paletteShadow[index][1] = static_cast<uint8_t>(g);
  paletteShadow[index][2] = static_cast<uint8_t>(b);
}

void platform_upload_palette() { coloursUploaded.setSingle(paletteShadow); }

void platform_set_line_colours(const LineColours& colours) { coloursUploaded.copyFrom(colours); }

void platform_blank_screens() {
  for (int i = 0; i < FRAME_BUFFERS; ++i) {
    std::memset(platform_frame, BORDER_INDEX, FRAME_BYTES);
    platform_flip();
  }
}

void platform_start_run() {
  platform_blank_screens();
  // The sound thread is still paused here, so emptying the ring is safe.
  sound_ring_reset();
  platform_pause_sound(0);
}

void platform_flip() {
  owedPicture = {};
  flip_buffers();
}

void platform_show_picture(const uint8_t (*picture)[PICTURE_WIDTH], bool turned) {
  // A frame shown in the window is filled now; the headless one, which no
  // one may ever look at, when it is looked at. Until then it holds what the
  // buffer held: a frame shown before (its border is the same in all).
  if (backend != &headless_backend) {
    platform_frame_from_picture(platform_frame, picture, turned);
    platform_flip();
    return;
  }
  owedPicture = {platform_frame, picture, turned};
  flip_buffers();
}
