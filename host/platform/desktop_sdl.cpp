// The desktop backend (SDL2): a window showing the picture area of the
// 320 x 240 indexed screen through the uploaded palette, scaled by a whole
// factor; keyboard and game controllers mapped onto the button word; and an
// audio device whose callback thread plays the part of the handheld's sound
// thread.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"
#include "host/common/home_folders.h"
#include "host/common/printable.h"
#include "host/common/save_files.h"
#include "host/common/sound_ring.h"
#include "host/platform/backend.h"
#include "host/platform/keymap.h"
#include "host/platform/osd.h"
#include "host/platform/platform.h"
#include "host/platform/player.h"

namespace {

// The size of the picture the window shows: level, or turned a quarter
// anticlockwise while the view is turned.
struct PictureArea {
  int width, height;
};
constexpr PictureArea HORIZONTAL_AREA = {PICTURE_WIDTH, PICTURE_HEIGHT};
constexpr PictureArea VERTICAL_AREA = {TURNED_WIDTH, TURNED_HEIGHT};

constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_BLOCK_FRAMES = 512;
constexpr int MAX_CONTROLLERS = 4;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SDL_AudioDeviceID audioDevice = 0;
SDL_GameController* controllers[MAX_CONTROLLERS];
bool vertical = false;
uint32_t argbPixels[PICTURE_WIDTH * PICTURE_HEIGHT];  // the composed picture, as player_compose made it
int composedWidth = 0, composedHeight = 0;
uint32_t shownPixels[PICTURE_WIDTH * PICTURE_HEIGHT];  // with the messages and the badge over it
// What the window shows now, so that a pass without a new frame redraws it
// only when a message or the badge has changed.
OsdBadge presentedBadge = OsdBadge::None;
char presentedMessage[200];
bool helpPresented = false;
bool titleSet = false;  // the title shows titleBadge's state
OsdBadge titleBadge = OsdBadge::None;
char titleName[256];
// The help overlay: the picture at twice its size with the key list drawn over it.
uint32_t helpPixels[2 * PICTURE_WIDTH * 2 * PICTURE_HEIGHT];
SDL_Texture* helpTexture = nullptr;

uint32_t heldKeys = 0;    // Hold bindings currently down
uint32_t pulsedKeys = 0;  // Pulse bindings pressed since the last read
bool screenshotWanted = false;

bool display_configured() {
  // SDL's dummy and offscreen drivers need no display server.
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && value[0]) return true;
  }
  return false;
}

void audio_callback(void*, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int frames = bytes / 4;
  platform_sound_block(out, frames);
  const int left = platform_gain_left();
  const int right = platform_gain_right();
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = static_cast<int16_t>(out[2 * i] * left / 100);
    out[2 * i + 1] = static_cast<int16_t>(out[2 * i + 1] * right / 100);
  }
}

// The sound libraries under SDL (ALSA's above all) print their own lines on
// standard error while they look for a card that is not there; one notice of
// ours says it instead. Standard error points at /dev/null while SDL opens
// the device, on the main thread before any other thread runs.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
    if (devnull >= 0) close(devnull);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// Opens the device under the quiet guard; false when there is none.
bool open_audio_device() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = AUDIO_BLOCK_FRAMES;
  want.callback = audio_callback;
  // No changes allowed: SDL converts if the card wants another format, so
  // the callback always gets 16-bit stereo at 44100 Hz.
  audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (audioDevice == 0) {
    // The reason is read before SDL_QuitSubSystem can overwrite it.
    static char reason[256];
    std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", reason);
    return false;
  }
  return true;
}

void open_audio() {
  if (!open_audio_device()) {
    std::fprintf(stderr, "kest: no sound device (%s); running without sound\n", SDL_GetError());
    return;
  }
  // The device runs from now on; the callback plays silence until the
  // machine releases the sound with platform_pause_sound(0).
  SDL_PauseAudioDevice(audioDevice, 0);
  player_set_sound_device(true);
}

// Without a device nothing takes the sound: what each pass queued is taken
// here (and recorded, when a WAV is being written), so the ring never fills
// and nothing counts as dropped.
void drain_sound_without_device() {
  static int16_t block[AUDIO_BLOCK_FRAMES * 2];
  // Bounded by what was queued on entry: while the sound is paused a block
  // takes nothing from the ring.
  for (int left = sound_ring_fill(); left > 0; left -= AUDIO_BLOCK_FRAMES)
    platform_sound_block(block, left < AUDIO_BLOCK_FRAMES ? left : AUDIO_BLOCK_FRAMES);
}

void open_controller(int index) {
  if (!SDL_IsGameController(index)) return;
  for (auto& slot : controllers) {
    if (!slot) {
      slot = SDL_GameControllerOpen(index);
      return;
    }
  }
}

void close_controller(SDL_JoystickID id) {
  for (auto& slot : controllers) {
    if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
      SDL_GameControllerClose(slot);
      slot = nullptr;
    }
  }
}

const PictureArea& picture_area() { return vertical ? VERTICAL_AREA : HORIZONTAL_AREA; }

bool create_texture() {
  if (texture) SDL_DestroyTexture(texture);
  const PictureArea& area = picture_area();
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              area.width, area.height);
  if (helpTexture) SDL_DestroyTexture(helpTexture);
  helpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  2 * area.width, 2 * area.height);
  // Logical size with integer scaling letterboxes the picture in full screen
  // and in a resized window.
  SDL_RenderSetLogicalSize(renderer, area.width, area.height);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return texture != nullptr;
}

void set_orientation(bool v) {
  vertical = v;
  const PictureArea& area = picture_area();
  // Never smaller than the picture itself, so integer scaling has a factor of at least 1.
  SDL_SetWindowMinimumSize(window, area.width, area.height);
  if (!platform_options.fullscreen)
    SDL_SetWindowSize(window, area.width * platform_options.scale, area.height * platform_options.scale);
  create_texture();
}

void take_screenshot() {
  char path[SAVE_PATH_SIZE];
  if (!home_next_screenshot_path(path, sizeof path)) {
    osd_message("SCREENSHOT NOT SAVED (SEE THE TERMINAL)");
    return;
  }
  if (!platform_save_screenshot(path)) {
    osd_message("SCREENSHOT NOT SAVED (SEE THE TERMINAL)");
    return;
  }
  std::fprintf(stderr, "kest: screenshot saved to %s\n", printable(path).c_str());
  osd_message("SCREENSHOT SAVED: %s", printable(home_short_path(path)).c_str());
}

void toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

// What a key or controller binding does besides holding a console button;
// a key's auto-repeat does not take a second screenshot or turn full screen
// back.
void act_on_binding(const KeyBinding& b, bool down, bool repeat, bool shift) {
  switch (b.action) {
    case KeyAction::Pulse:
      if (down) pulsedKeys |= b.bit;
      break;
    case KeyAction::Quit:
      if (down) platform_request_quit();
      break;
    case KeyAction::Screenshot:
      if (down && !repeat) screenshotWanted = true;
      break;
    case KeyAction::Fullscreen:
      if (down && !repeat) toggle_fullscreen();
      break;
    default:
      player_key(b, down, repeat, shift);
      break;
  }
}

void on_key(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  // Alt+Enter belongs to the window, not to START.
  if (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
    if (down && !key.repeat) toggle_fullscreen();
    return;
  }
  const KeyBinding* bindings = key_bindings();
  for (int i = 0; i < key_binding_count(); ++i) {
    const KeyBinding& b = bindings[i];
    if (b.scancode != key.keysym.scancode) continue;
    if (b.action == KeyAction::Hold) {
      heldKeys = down ? (heldKeys | b.bit) : (heldKeys & ~b.bit);
    } else {
      act_on_binding(b, down, key.repeat != 0, (key.keysym.mod & KMOD_SHIFT) != 0);
    }
  }
}

// Held controls (console buttons, fast-forward) are read from the
// controllers' state on every pass; the others act on the press.
void on_controller_button(const SDL_ControllerButtonEvent& e) {
  const bool down = e.state == SDL_PRESSED;
  const KeyBinding* bindings = pad_bindings();
  for (int i = 0; i < pad_binding_count(); ++i) {
    const KeyBinding& b = bindings[i];
    if (b.button != e.button) continue;
    if (b.action != KeyAction::Hold && b.action != KeyAction::FastForward) {
      act_on_binding(b, down, false, false);
    }
  }
}

void pump_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        platform_request_quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) platform_request_quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        on_key(e.key);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        open_controller(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        close_controller(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        on_controller_button(e.cbutton);
        break;
      default:
        break;
    }
  }
  // Saved here rather than in the key handler so that the picture is the
  // one on screen, not a frame being drawn.
  if (screenshotWanted) {
    screenshotWanted = false;
    take_screenshot();
  }
}

// The stick that drives a pad, and the pad's bits for its two axes.
struct StickAxes {
  SDL_GameControllerAxis x, y;
};
bool stick_axes(StickChoice choice, StickAxes* axes) {
  if (choice == StickChoice::None) return false;
  const bool left = choice == StickChoice::Left;
  *axes = {left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX,
           left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY};
  return true;
}

uint32_t stick_bits(SDL_GameController* pad, StickChoice choice, uint32_t up, uint32_t right, uint32_t down,
                    uint32_t left) {
  StickAxes axes;
  if (!stick_axes(choice, &axes)) return 0;
  uint32_t bits = 0;
  const int x = SDL_GameControllerGetAxis(pad, axes.x);
  const int y = SDL_GameControllerGetAxis(pad, axes.y);
  if (x < -PAD_AXIS_THRESHOLD) bits |= left;
  if (x > PAD_AXIS_THRESHOLD) bits |= right;
  if (y < -PAD_AXIS_THRESHOLD) bits |= up;
  if (y > PAD_AXIS_THRESHOLD) bits |= down;
  return bits;
}

uint32_t controller_buttons() {
  uint32_t bits = 0;
  bool fastForward = false;
  const KeyBinding* bindings = pad_bindings();
  const StickSettings& sticks = stick_settings();
  for (SDL_GameController* pad : controllers) {
    if (!pad) continue;
    for (int i = 0; i < pad_binding_count(); ++i) {
      const KeyBinding& b = bindings[i];
      if (!SDL_GameControllerGetButton(pad, b.button)) continue;
      if (b.action == KeyAction::Hold) bits |= b.bit;
      if (b.action == KeyAction::FastForward) fastForward = true;
    }
    bits |= stick_bits(pad, sticks.xPad, BUTTON_UP, BUTTON_RIGHT, BUTTON_DOWN, BUTTON_LEFT);
    bits |= stick_bits(pad, sticks.yPad, BUTTON_Y1, BUTTON_Y2, BUTTON_Y3, BUTTON_Y4);
    // The handheld's shoulder buttons: both held together quit.
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER)) bits |= BUTTON_L;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) bits |= BUTTON_R;
  }
  player_set_pad_fast_forward(fastForward);
  return bits;
}

void desktop_close();

bool desktop_open(char* notice, int noticeSize) {
  if (!display_configured()) {
    std::snprintf(notice, static_cast<size_t>(noticeSize), "no display (DISPLAY and WAYLAND_DISPLAY unset)");
    return false;
  }
  // Kest handles SIGINT and SIGTERM itself so that they end the run through
  // the normal shut-down.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::snprintf(notice, static_cast<size_t>(noticeSize), "cannot open a display (%s)", SDL_GetError());
    return false;
  }
  vertical = false;
  heldKeys = pulsedKeys = 0;
  composedWidth = composedHeight = 0;
  presentedBadge = OsdBadge::None;
  presentedMessage[0] = '\0';
  helpPresented = false;
  titleSet = false;
  osd_clear();
  screenshotWanted = false;
  player_reset();
  const int scale = platform_options.scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (platform_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Kest", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            HORIZONTAL_AREA.width * scale, HORIZONTAL_AREA.height * scale, flags);
  if (window) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!window || !renderer || !create_texture()) {
    std::snprintf(notice, static_cast<size_t>(noticeSize), "cannot open a window (%s)", SDL_GetError());
    desktop_close();
    return false;
  }
  SDL_SetWindowMinimumSize(window, HORIZONTAL_AREA.width, HORIZONTAL_AREA.height);
  if (platform_options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open_controller(i);
  }
  open_audio();
  return true;
}

void desktop_close() {
  if (audioDevice) {
    // Returns once the callback has finished its last block.
    SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    player_set_sound_device(false);
  }
  for (auto& slot : controllers) {
    if (slot) SDL_GameControllerClose(slot);
    slot = nullptr;
  }
  if (texture) SDL_DestroyTexture(texture);
  if (helpTexture) SDL_DestroyTexture(helpTexture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  helpTexture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
}

uint64_t desktop_timer_read() { return player_clock_read(); }

uint32_t desktop_read_buttons() {
  pump_events();
  const uint32_t bits = player_turn_controls(heldKeys | pulsedKeys | controller_buttons());
  pulsedKeys = 0;
  return bits;
}

OsdBadge current_badge();
void present();

// Slot saves and loads, rewind and the idle wait (host/platform/player.cpp).
void desktop_end_of_pass() {
  if (!audioDevice) drain_sound_without_device();
  player_end_of_pass();
  // No frame comes while the machine stands: the window is redrawn here
  // when what it says has changed.
  if (composedWidth != 0 && (current_badge() != presentedBadge ||
                             std::strcmp(osd_current_message(), presentedMessage) != 0 ||
                             player_help_shown() != helpPresented))
    present();
}

OsdBadge current_badge() {
  if (player_rewinding()) return OsdBadge::Rewind;
  if (player_fast_forwarding()) return OsdBadge::FastForward;
  if (player_paused()) return OsdBadge::Paused;
  return OsdBadge::None;
}

// "Kest - NAME", and the state while it is not plain play; set again only
// when one of them changes.
void update_title(OsdBadge badge) {
  static const char* const STATES[] = {"", " (paused)", " (fast-forward)", " (rewind)"};
  const char* name = home_game_name();
  if (titleSet && badge == titleBadge && std::strcmp(name, titleName) == 0) return;
  char title[300];
  std::snprintf(title, sizeof title, "Kest%s%s%s", name[0] ? " - " : "", printable(name).c_str(),
                STATES[static_cast<int>(badge)]);
  SDL_SetWindowTitle(window, title);
  titleSet = true;
  titleBadge = badge;
  std::snprintf(titleName, sizeof titleName, "%s", name);
}

// The composed picture with the messages and the badge over it, or the key
// list; redrawn from the kept picture while the machine stands (paused), so
// that a message or a badge still comes and goes.
void present() {
  if (!texture) return;
  const OsdBadge badge = current_badge();
  update_title(badge);
  SDL_RenderClear(renderer);
  const int width = composedWidth, height = composedHeight;
  if (player_help_shown() && helpTexture) {
    // Twice the picture's size, so that the text has room.
    for (int y = 0; y < 2 * height; ++y)
      for (int x = 0; x < 2 * width; ++x) helpPixels[y * 2 * width + x] = argbPixels[(y / 2) * width + x / 2];
    player_draw_help(helpPixels, 2 * width, 2 * height);
    SDL_UpdateTexture(helpTexture, nullptr, helpPixels, 2 * width * 4);
    SDL_RenderCopy(renderer, helpTexture, nullptr, nullptr);
  } else {
    std::memcpy(shownPixels, argbPixels, sizeof(uint32_t) * static_cast<size_t>(width * height));
    osd_draw(shownPixels, width, height, badge);
    SDL_UpdateTexture(texture, nullptr, shownPixels, width * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
  presentedBadge = badge;
  helpPresented = player_help_shown();
  std::snprintf(presentedMessage, sizeof presentedMessage, "%s", osd_current_message());
}

void desktop_show(const uint8_t* frame, const LineColours& colours) {
  const bool wantVertical = player_view_turned();
  if (wantVertical != vertical) set_orientation(wantVertical);
  static uint32_t argb[LINE_COLOUR_TABLES][256];
  for (int t = 0; t < colours.tableCount; ++t) {
    const uint8_t(*table)[3] = colours.tables[t];
    for (int i = 0; i < 256; ++i)
      argb[t][i] = 0xFF000000u | (uint32_t(table[i][0]) << 16) | (uint32_t(table[i][1]) << 8) | table[i][2];
  }
  player_compose(frame, argb, colours.tableOfLine, argbPixels, &composedWidth, &composedHeight);
  present();
  pump_events();
}

}  // namespace

SDL_Window* desktop_window() { return window; }

const PlatformBackend desktop_backend = {
    "desktop", desktop_open, desktop_close, desktop_timer_read,
    desktop_read_buttons, desktop_end_of_pass, desktop_show,
};
