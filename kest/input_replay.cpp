// Input replay and recording of the button word, frame by frame.
#include "kest/input_replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include <vector>

#include "kest/platform/gp2x.h"

namespace {

struct ButtonName {
  const char* name;
  uint32_t bit;
};

// A name must match in full, ignoring case, so the order does not matter to parse_buttons;
// format_buttons joins names in this order, so moving an entry changes the text of new recordings.
constexpr ButtonName BUTTON_NAMES[] = {
    {"UP", GP2X_UP},         {"UPLEFT", GP2X_UPLEFT},       {"LEFT", GP2X_LEFT},
    {"DOWNLEFT", GP2X_DOWNLEFT}, {"DOWN", GP2X_DOWN},       {"DOWNRIGHT", GP2X_DOWNRIGHT},
    {"RIGHT", GP2X_RIGHT},   {"UPRIGHT", GP2X_UPRIGHT},     {"START", GP2X_START},
    {"SELECT", GP2X_SELECT}, {"L", GP2X_L},                 {"R", GP2X_R},
    {"A", GP2X_A},           {"B", GP2X_B},                 {"X", GP2X_X},
    {"Y", GP2X_Y},           {"Y1", HOST_Y1},               {"Y2", HOST_Y2},
    {"Y3", HOST_Y3},         {"Y4", HOST_Y4},               {"VOLDOWN", GP2X_VOL_DOWN},
    {"VOLUP", GP2X_VOL_UP},  {"PUSH", GP2X_PUSH},
};

struct Change {
  int frame;
  uint32_t buttons;
};

std::vector<Change> playback;
bool playing = false;

std::FILE* recordFile = nullptr;
uint32_t recordedButtons = 0;
// Where each recorded line starts in the file, so that a run that goes back
// in time (rewind, a loaded state) can cut the lines of the future it left.
struct RecordedLine {
  int frame;
  long offset;
  uint32_t buttons;
};
// Frames never decrease here, because input_record cuts later lines before it appends; the cut can
// therefore work from the back.
std::vector<RecordedLine> recordedLines;

// The run went back to frame: the lines after it describe a future that no
// longer happens. They are cut from the file, and recording goes on from the
// buttons held at that frame.
void cut_recording_after(int frame) {
  long cut = -1;
  while (!recordedLines.empty() && recordedLines.back().frame > frame) {
    // The last value kept is the start of the earliest removed line. With lines at frames 10, 20
    // and 30 and a return to 15, the lines for 30 and 20 go and the file ends where 20 began.
    cut = recordedLines.back().offset;
    recordedLines.pop_back();
  }
  if (cut < 0) return;
  // Buffered text must reach the file before it is shortened, or a later flush would put the cut
  // lines back; the seek then moves the stream to the new end.
  std::fflush(recordFile);
  if (ftruncate(fileno(recordFile), cut) != 0 || std::fseek(recordFile, cut, SEEK_SET) != 0)
    std::fprintf(stderr, "kest: cannot shorten the input recording: %s\n", std::strerror(errno));
  // Without this, input_record would compare with a button word from the discarded future and
  // could miss a change.
  recordedButtons = recordedLines.empty() ? 0 : recordedLines.back().buttons;
}

constexpr int LINE_SIZE = 512;

bool parse_frame(const char* text, int* frame) {
  // strtol by itself would accept leading spaces and a sign; this test of the first character
  // keeps negative frames out.
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > 0x7FFFFFFF) return false;
  *frame = static_cast<int>(v);
  return true;
}

}  // namespace

// Accepts "-", a hexadecimal word or names joined by plus signs; *buttons is written only on
// success. For "up+A" the bits of UP and A are combined.
bool parse_buttons(const char* text, uint32_t* buttons) {
  if (std::strcmp(text, "-") == 0) {
    *buttons = 0;
    return true;
  }
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (!std::isxdigit(static_cast<unsigned char>(text[2]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text + 2, &end, 16);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFul) return false;
    *buttons = static_cast<uint32_t>(v);
    return true;
  }
  uint32_t bits = 0;
  const char* p = text;
  while (true) {
    const char* end = std::strchr(p, '+');
    const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    bool known = false;
    for (const ButtonName& b : BUTTON_NAMES) {
      // The length test keeps UP from matching the start of UPLEFT. An empty part, as in "A++B",
      // has length 0, matches no name and fails the whole text.
      if (std::strlen(b.name) == len && strncasecmp(b.name, p, len) == 0) {
        bits |= b.bit;
        known = true;
        break;
      }
    }
    if (!known) return false;
    if (!end) break;
    p = end + 1;
  }
  *buttons = bits;
  return true;
}

void format_buttons(uint32_t buttons, char* out, int outSize) {
  if (outSize <= 0) return;
  out[0] = '\0';
  uint32_t named = 0;
  for (const ButtonName& b : BUTTON_NAMES) named |= b.bit;
  if (buttons == 0) {
    std::snprintf(out, static_cast<size_t>(outSize), "-");
    return;
  }
  if (buttons & ~named) {
    std::snprintf(out, static_cast<size_t>(outSize), "0x%X", buttons);
    return;
  }
  int used = 0;
  for (const ButtonName& b : BUTTON_NAMES) {
    if (!(buttons & b.bit)) continue;
    int n = std::snprintf(out + used, static_cast<size_t>(outSize - used), "%s%s", used ? "+" : "", b.name);
    // snprintf returns the length it wanted, so a value of at least the room left means the list
    // was cut; the hexadecimal form replaces it.
    if (n < 0 || n >= outSize - used) {
      std::snprintf(out, static_cast<size_t>(outSize), "0x%X", buttons);
      return;
    }
    used += n;
  }
}

bool input_play_open(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    std::fprintf(stderr, "kest: cannot read input file %s: %s\n", path, std::strerror(errno));
    return false;
  }
  playback.clear();
  char line[LINE_SIZE];
  int lineNumber = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, f)) {
    ++lineNumber;
    if (!std::strchr(line, '\n') && !std::feof(f)) {
      ok = false;
      break;
    }
    if (char* hash = std::strchr(line, '#')) *hash = '\0';
    char frameText[LINE_SIZE], buttonText[LINE_SIZE], extra[2];
    // The third field exists to be counted: a line with trailing text gives 3 and is refused.
    // Blank and comment lines give EOF and are skipped. The width 511 goes with LINE_SIZE.
    int fields = std::sscanf(line, "%511s %511s %1s", frameText, buttonText, extra);
    if (fields <= 0) continue;
    Change c;
    if (fields != 2 || !parse_frame(frameText, &c.frame) || !parse_buttons(buttonText, &c.buttons) ||
        (!playback.empty() && c.frame < playback.back().frame)) {
      ok = false;
      break;
    }
    playback.push_back(c);
  }
  std::fclose(f);
  if (!ok) {
    std::fprintf(stderr, "kest: input file %s, line %d: expected \"FRAME BUTTONS\" with frames in order\n",
                 path, lineNumber);
    playback.clear();
    return false;
  }
  playing = true;
  return true;
}

bool input_play_active() { return playing; }

uint32_t input_play_buttons(int frame) {
  // Finds the first change later than frame; the one before it holds. With changes at 10 and 20,
  // frame 9 gives 0, frame 19 gives the word of 10, and frame 25 that of 20. Among equal frames
  // the last wins.
  auto after = std::upper_bound(playback.begin(), playback.end(), frame,
                                [](int f, const Change& c) { return f < c.frame; });
  if (after == playback.begin()) return 0;
  return (after - 1)->buttons;
}

bool input_record_open(const char* path) {
  recordFile = std::fopen(path, "w");
  if (!recordFile) {
    std::fprintf(stderr, "kest: cannot create input file %s: %s\n", path, std::strerror(errno));
    return false;
  }
  // Matches input_play_buttons, which gives 0 before the first change, so leading frames without
  // buttons need no line.
  recordedButtons = 0;
  recordedLines.clear();
  std::fprintf(recordFile, "# kest input: FRAME BUTTONS\n");
  return true;
}

void input_record(int frame, uint32_t buttons) {
  if (!recordFile) return;
  if (!recordedLines.empty() && frame < recordedLines.back().frame) cut_recording_after(frame);
  if (buttons == recordedButtons) return;
  recordedButtons = buttons;
  char text[LINE_SIZE];
  format_buttons(buttons, text, sizeof text);
  // ftell comes before the print, so the offset is the start of the line.
  recordedLines.push_back({frame, std::ftell(recordFile), buttons});
  std::fprintf(recordFile, "%d %s\n", frame, text);
}

void input_replay_close() {
  playing = false;
  playback.clear();
  if (recordFile) {
    if (std::fclose(recordFile) != 0) std::fprintf(stderr, "kest: the input recording was not fully written\n");
    recordFile = nullptr;
  }
}
