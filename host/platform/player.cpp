// The desktop's player controls: clock, slots, rewind, turned view,
// ghosting and the help overlay.
#include "host/platform/player.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/gpu/picture.h"
#include "host/common/printable.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/common/sound_ring.h"
#include "host/common/state_files.h"
#include "host/platform/backend.h"
#include "host/platform/font.h"
#include "host/platform/frame_pacing.h"
#include "host/platform/osd.h"
#include "host/platform/platform.h"

namespace {

bool paused = false;
bool fastKey = false;
bool fastPad = false;
bool rewindHeld = false;
bool rotated = false;  // R pressed an odd number of times
bool ghosting = false;
bool helpShown = false;
bool savesWritten = true;  // as save_files_written() was on the last pass
int saveSlot = -1;  // asked for on this pass
int loadSlot = -1;

// 64-bit milliseconds and ticks: a 32-bit tick count (milliseconds times
// 75) would wrap after 15.9 hours.
uint64_t virtualMs = 0;
uint64_t lastRealMs = 0;
uint64_t lastPassTick = 0;
uint64_t lastRewindTick = 0;

uint32_t previous[PICTURE_WIDTH * PICTURE_HEIGHT];  // the last composed frame, before blending
int previousWidth = 0;

uint64_t tick_of(uint64_t ms) { return tick_at_ms(ms); }
// The first millisecond of a tick, so that tick_of gives it back.
uint64_t start_of(uint64_t tick) { return first_ms_of_tick(tick); }

void save_slot(int slot) {
  char path[SAVE_PATH_SIZE];
  if (!player_slot_path(slot, path, sizeof path) || !save_state_write(path)) {
    osd_message("SLOT %d NOT SAVED (SEE THE TERMINAL)", slot);
    return;
  }
  std::fprintf(stderr, "kest: state saved to %s\n", printable(path).c_str());
  osd_message("STATE SAVED TO SLOT %d", slot);
}

void load_slot(int slot) {
  char path[SAVE_PATH_SIZE];
  if (!player_slot_path(slot, path, sizeof path)) {
    osd_message("SLOT %d NOT LOADED (SEE THE TERMINAL)", slot);
    return;
  }
  struct stat st;
  const bool missing = stat(path, &st) != 0 && errno == ENOENT;
  if (!save_state_read(path)) {
    if (missing)
      osd_message("SLOT %d IS EMPTY", slot);
    else
      osd_message("SLOT %d NOT LOADED: %s", slot, save_state_refusal());
    return;
  }
  // The snapshots before it belong to another course of the game.
  run_console().rewindForget();
  std::fprintf(stderr, "kest: state loaded from %s\n", printable(path).c_str());
  osd_message("STATE LOADED FROM SLOT %d", slot);
}

constexpr int CELL_W = FONT_CELL_W;
constexpr int CELL_H = FONT_CELL_H;
constexpr int MARGIN = 4;
constexpr uint32_t TEXT_COLOUR = 0xFFFFFFFFu;

void draw_text(uint32_t* out, int width, int height, int x, int y, const char* text) {
  font_draw_text(out, width, height, x, y, text, TEXT_COLOUR);
}

// One help line, wrapped at the width: the key in a column of its own, the
// meaning after it, continued under itself. Returns the next line's y.
int draw_help_line(uint32_t* out, int width, int height, int y, const char* key, const char* meaning) {
  constexpr int KEY_COLUMNS = 11;
  const int columns = (width - 2 * MARGIN) / CELL_W;
  const int room = columns - KEY_COLUMNS;
  draw_text(out, width, height, MARGIN, y, key);
  const size_t length = std::strlen(meaning);
  size_t start = 0;
  while (start < length) {
    size_t end = length;
    if (room > 0 && end - start > static_cast<size_t>(room)) {
      end = start + static_cast<size_t>(room);
      // Break at the last space that fits, if there is one.
      for (size_t i = end; i > start; --i) {
        if (meaning[i] == ' ') {
          end = i;
          break;
        }
      }
    }
    char piece[128];
    const size_t n = end - start < sizeof piece - 1 ? end - start : sizeof piece - 1;
    std::memcpy(piece, meaning + start, n);
    piece[n] = '\0';
    draw_text(out, width, height, MARGIN + KEY_COLUMNS * CELL_W, y, piece);
    y += CELL_H;
    start = end;
    while (start < length && meaning[start] == ' ') ++start;
  }
  return y;
}

// At normal speed emulated time follows the sound device, which the
// millisecond timer knows nothing of. While the ring holds more than three
// frames (40 ms) the clock stands still, so the frame loop waits for the
// device to play what is queued instead of queuing more: the start-up
// catch-up, or a device that starts late, drains away instead of staying as
// lag. Below two frames (27 ms), once sound is flowing, the clock runs 1/8
// fast, so a device a little faster than the host clock never runs dry.
// The hold level is the player's audio latency (40 ms, three frames, by
// default) and the hurry level two thirds of it.
constexpr int SAMPLES_PER_MS_TIMES_10 = 441;
int clock_hold_fill() { return platform_options.audioLatencyMs * SAMPLES_PER_MS_TIMES_10 / 10; }
int clock_hurry_fill() { return clock_hold_fill() * 2 / 3; }
constexpr uint64_t CLOCK_HURRY_DIVISOR = 8;
bool soundDeviceOpen = false;
bool soundFlowing = false;
uint64_t hurryRemainder = 0;

uint64_t follow_sound_device(uint64_t elapsed) {
  if (!soundDeviceOpen) return elapsed;
  const int fill = sound_ring_fill();
  if (fill > 0) soundFlowing = true;
  if (fill > clock_hold_fill()) return 0;
  if (soundFlowing && fill < clock_hurry_fill()) {
    hurryRemainder += elapsed;
    const uint64_t extra = hurryRemainder / CLOCK_HURRY_DIVISOR;
    hurryRemainder %= CLOCK_HURRY_DIVISOR;
    return elapsed + extra;
  }
  return elapsed;
}

inline uint32_t average(uint32_t a, uint32_t b) {
  // Per component (a + b) / 2, without one component's carry reaching the next.
  return (((a ^ b) & 0xFEFEFEFEu) >> 1) + (a & b);
}

}  // namespace

void player_reset() {
  paused = fastKey = fastPad = rewindHeld = rotated = helpShown = false;
  ghosting = platform_options.ghosting;
  saveSlot = loadSlot = -1;
  savesWritten = true;
  lastRealMs = SDL_GetTicks64();
  virtualMs = lastRealMs;
  lastPassTick = tick_of(virtualMs);
  lastRewindTick = 0;
  previousWidth = 0;
}

void player_key(const KeyBinding& b, bool down, bool repeat, bool shift) {
  switch (b.action) {
    case KeyAction::FastForward:
      fastKey = down;
      break;
    case KeyAction::Rewind:
      rewindHeld = down;
      break;
    case KeyAction::Pause:
      if (down && !repeat) paused = !paused;
      break;
    case KeyAction::FrameAdvance:
      // The clock moves to the start of the next frame's tick: the next
      // pass emulates exactly that frame.
      if (down && paused) virtualMs = start_of(tick_of(player_clock_read()) + 1);
      break;
    case KeyAction::Rotate:
      if (down && !repeat) {
        rotated = !rotated;
        previousWidth = 0;
        osd_message(player_view_turned() ? "VIEW TURNED (PORTRAIT)" : "VIEW LEVEL (LANDSCAPE)");
      }
      break;
    case KeyAction::Ghosting:
      if (down && !repeat) ghosting = !ghosting;
      break;
    case KeyAction::Help:
      if (down && !repeat) helpShown = !helpShown;
      break;
    case KeyAction::Slot:
      if (down && !repeat) (shift ? saveSlot : loadSlot) = static_cast<int>(b.bit);
      break;
    default:
      break;
  }
}

void player_set_pad_fast_forward(bool held) { fastPad = held; }

void player_set_sound_device(bool open) {
  soundDeviceOpen = open;
  soundFlowing = false;
  hurryRemainder = 0;
}

uint64_t player_clock_read() {
  const uint64_t now = SDL_GetTicks64();
  uint64_t elapsed = now - lastRealMs;
  lastRealMs = now;
  if (paused || rewindHeld) {
    elapsed = 0;
  } else if (fastKey || fastPad) {
    elapsed *= FAST_FORWARD_FACTOR;
  } else {
    elapsed = follow_sound_device(elapsed);
  }
  virtualMs += elapsed;
  return virtualMs;
}

void player_end_of_pass() {
  platform_mute_sound(player_sound_muted());
  if (saveSlot >= 0) save_slot(saveSlot);
  if (loadSlot >= 0) load_slot(loadSlot);
  saveSlot = loadSlot = -1;
  // A save file that could not be written (said once on standard error) is
  // said in the window too, when it starts failing.
  const bool written = save_files_written();
  if (savesWritten && !written) osd_message("SAVE FILE NOT WRITTEN (SEE THE TERMINAL)");
  savesWritten = written;

  if (rewindHeld) {
    // One step back per frame shown, at the console's frame rate: the
    // restored state has one frame due, which the next pass emulates and
    // shows (the clock stands still meanwhile).
    const uint64_t realTick = tick_of(SDL_GetTicks64());
    if (realTick != lastRewindTick) {
      lastRewindTick = realTick;
      if (run_console().rewindStepBack()) state_loaded_into_machine();
    }
  } else {
    run_console().rewindCapture();
  }

  // The frame loop never waits: between ticks it polls the timer and buttons
  // as fast as it can. That would keep a core busy for nothing, so a pass
  // that saw no new tick yields for a millisecond.
  const uint64_t tick = tick_of(player_clock_read());
  if (tick == lastPassTick) SDL_Delay(1);
  lastPassTick = tick;
}

bool player_paused() { return paused; }
bool player_fast_forwarding() { return fastKey || fastPad; }
bool player_rewinding() { return rewindHeld; }
bool player_sound_muted() { return fastKey || fastPad || rewindHeld; }
bool player_ghosting() { return ghosting; }
bool player_help_shown() { return helpShown; }

bool player_view_turned() {
  const bool vertical = platform_options.rotation == PLATFORM_ROTATION_AUTO
                            ? run_console().verticalCartridge()
                            : platform_options.rotation == PLATFORM_ROTATION_VERTICAL;
  return vertical != rotated;
}

uint32_t player_turn_controls(uint32_t buttons) {
  if (!player_view_turned()) return buttons;
  // The console held turned a quarter anticlockwise: a pad's direction that
  // points up on the screen is the one that pointed right, and so on round.
  struct Turn {
    uint32_t from, to;
  };
  static constexpr Turn TURNS[] = {
      {BUTTON_UP, BUTTON_Y2},    {BUTTON_RIGHT, BUTTON_Y3}, {BUTTON_DOWN, BUTTON_Y4},  {BUTTON_LEFT, BUTTON_Y1},
      {BUTTON_Y1, BUTTON_RIGHT}, {BUTTON_Y2, BUTTON_DOWN},  {BUTTON_Y3, BUTTON_LEFT},  {BUTTON_Y4, BUTTON_UP},
  };
  uint32_t pads = 0;
  for (const Turn& t : TURNS) pads |= t.from;
  uint32_t out = buttons & ~pads;
  for (const Turn& t : TURNS)
    if (buttons & t.from) out |= t.to;
  return out;
}

bool player_slot_path(int slot, char* out, int size) {
  const int n = std::snprintf(out, static_cast<size_t>(size), "%s%s.st%d", save_dir, roms_name, slot);
  if (n >= 0 && n < size) return true;
  std::fprintf(stderr, "kest: state slot path too long; slot %d not used\n", slot);
  return false;
}

void player_compose(const uint8_t* frame, const uint32_t (*argb)[256], const uint8_t* tableOfLine,
                    uint32_t* out, int* width, int* height) {
  const bool vertical = run_console().verticalCartridge();
  const bool turned = player_view_turned();
  const int w = turned ? TURNED_WIDTH : PICTURE_WIDTH;
  const int h = turned ? TURNED_HEIGHT : PICTURE_HEIGHT;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The console pixel (lx, ly) that this window pixel shows, and where
      // the frame holds it (turned there when the cartridge is vertical).
      const int lx = turned ? console_x_of_turned(x, y) : x;
      const int ly = turned ? console_y_of_turned(x, y) : y;
      const int index =
          vertical ? (FRAME_TURNED_TOP + turned_row(lx, ly)) * FRAME_WIDTH + FRAME_TURNED_LEFT +
                         turned_column(lx, ly)
                   : (FRAME_PICTURE_TOP + ly) * FRAME_WIDTH + FRAME_PICTURE_LEFT + lx;
      out[y * w + x] = argb[tableOfLine[ly]][frame[index]];
    }
  }
  const int count = w * h;
  if (ghosting && previousWidth == w) {
    for (int i = 0; i < count; ++i) {
      const uint32_t now = out[i];
      out[i] = average(now, previous[i]);
      previous[i] = now;
    }
  } else {
    std::memcpy(previous, out, static_cast<size_t>(count) * sizeof *out);
  }
  previousWidth = w;
  *width = w;
  *height = h;
}

void player_draw_help(uint32_t* out, int width, int height) {
  for (int i = 0; i < width * height; ++i) out[i] = 0xFF000000u | ((out[i] >> 2) & 0x003F3F3Fu);
  int y = MARGIN;
  draw_text(out, width, height, MARGIN, y, "KEST KEYS (F1 CLOSES)");
  y += CELL_H + CELL_H / 2;
  HelpLine lines[INPUT_CONTROL_COUNT + 1];
  const int count = input_help_lines(lines, INPUT_CONTROL_COUNT + 1);
  for (int i = 0; i < count; ++i) {
    // The first key only: the others (the keypad's copies) say nothing new
    // and would not fit the key column.
    char* comma = std::strstr(lines[i].key, ", ");
    if (comma) *comma = '\0';
    y = draw_help_line(out, width, height, y, lines[i].key, lines[i].meaning);
  }
  const KeyBinding* pads = pad_bindings();
  for (int i = 0; i < pad_binding_count(); ++i) {
    if (pads[i].action != KeyAction::FastForward) continue;
    char key[40];
    std::snprintf(key, sizeof key, "Pad %s", pads[i].key);
    draw_help_line(out, width, height, y, key, "fast-forward while held");
    break;
  }
}
