// Input replay and recording of the button word, frame by frame.
#include "host/common/input_replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/common/regular_file.h"
#include "host/platform/platform.h"

namespace {

struct ButtonName {
  const char* name;
  uint32_t bit;
};

// Shared by both directions: parse_buttons_text looks names up here, and format_buttons writes
// them in this order, so recorded names can be read back.
constexpr ButtonName BUTTON_NAMES[] = {
    {"UP", BUTTON_UP},         {"UPLEFT", BUTTON_UPLEFT},       {"LEFT", BUTTON_LEFT},
    {"DOWNLEFT", BUTTON_DOWNLEFT}, {"DOWN", BUTTON_DOWN},       {"DOWNRIGHT", BUTTON_DOWNRIGHT},
    {"RIGHT", BUTTON_RIGHT},   {"UPRIGHT", BUTTON_UPRIGHT},     {"START", BUTTON_START},
    {"SELECT", BUTTON_SELECT}, {"L", BUTTON_L},                 {"R", BUTTON_R},
    {"A", BUTTON_A},           {"B", BUTTON_B},                 {"X", BUTTON_X},
    {"Y", BUTTON_Y},           {"Y1", BUTTON_Y1},               {"Y2", BUTTON_Y2},
    {"Y3", BUTTON_Y3},         {"Y4", BUTTON_Y4},               {"VOLDOWN", BUTTON_VOL_DOWN},
    {"VOLUP", BUTTON_VOL_UP},  {"PUSH", BUTTON_PUSH},
};

// In file order, with frames that never decrease; input_play_buttons relies on that for its binary
// search.
std::vector<InputChange> playback;
bool playing = false;

std::FILE* recordFile = nullptr;
// The buttons of the last line kept, or 0 before the first; input_record writes a line only when
// the word differs from this.
uint32_t recordedButtons = 0;
// Where each recorded line starts in the file, so that a run that goes back
// in time (rewind, a loaded state) can cut the lines of the future it left.
struct RecordedLine {
  int frame;
  long offset;
  uint32_t buttons;
};
std::vector<RecordedLine> recordedLines;

// The run went back to frame: the lines after it describe a future that no
// longer happens. They are cut from the file, and recording goes on from the
// buttons held at that frame.
void cut_recording_after(int frame) {
  long cut = -1;
  while (!recordedLines.empty() && recordedLines.back().frame > frame) {
    cut = recordedLines.back().offset;
    recordedLines.pop_back();
  }
  if (cut < 0) return;
  // Buffered text has to reach the file before it is shortened, or it would be written after the
  // cut. The seek then puts the next line at the new end.
  std::fflush(recordFile);
  if (ftruncate(fileno(recordFile), cut) != 0 || std::fseek(recordFile, cut, SEEK_SET) != 0) {
    std::fprintf(stderr, "kest: cannot shorten the input recording: %s\n", std::strerror(errno));
    note_output_failure();
  }
  recordedButtons = recordedLines.empty() ? 0 : recordedLines.back().buttons;
}

// All 23 names joined by '+' take 108 characters, so the text of a recorded line always fits.
constexpr int BUTTON_TEXT_SIZE = 256;
constexpr uint32_t MAX_FRAME = 0x7FFFFFFF;

bool all_of_digits(std::string_view text, int base) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (base == 10 ? !std::isdigit(u) : !std::isxdigit(u)) return false;
  }
  return true;
}

// Digits only, no sign or blank, at most `max`.
bool parse_number(std::string_view text, int base, uint64_t max, uint64_t* out) {
  if (!all_of_digits(text, base)) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checked after each digit, so v is at most max before it is multiplied and cannot overflow 64
    // bits. With max 2147483647, "2147483648" is refused at its last digit.
    if (v > max) return false;
  }
  *out = v;
  return true;
}

// BUTTONS; false with *bad set to the part that is not valid.
bool parse_buttons_text(std::string_view text, uint32_t* buttons, std::string_view* bad) {
  *bad = text;
  if (text == "-") {
    *buttons = 0;
    return true;
  }
  // A bare "0x" is too short for this branch and is refused below as an unknown name.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t v = 0;
    if (!parse_number(text.substr(2), 16, 0xFFFFFFFFu, &v)) return false;
    *buttons = static_cast<uint32_t>(v);
    return true;
  }
  uint32_t bits = 0;
  // Takes one name per round: "UP+A" gives "UP", then "A". A leading, trailing or doubled '+'
  // yields an empty name, which matches nothing and is refused.
  while (true) {
    const size_t plus = text.find('+');
    const std::string_view name = text.substr(0, plus);
    bool known = false;
    for (const ButtonName& b : BUTTON_NAMES) {
      // The lengths must agree as well, so "UP" is not taken for the start of "UPLEFT". Case is
      // ignored, and the bounded compare is needed because name has no terminating null.
      if (std::strlen(b.name) == name.size() && strncasecmp(b.name, name.data(), name.size()) == 0) {
        bits |= b.bit;
        known = true;
        break;
      }
    }
    if (!known) {
      *bad = name;
      return false;
    }
    if (plus == std::string_view::npos) break;
    text.remove_prefix(plus + 1);
  }
  *buttons = bits;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a line, up to three (the third only to say it is one too many).
int split_words(std::string_view line, std::string_view words[3]) {
  int n = 0;
  size_t i = 0;
  while (n < 3) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    words[n++] = line.substr(start, i - start);
  }
  return n;
}

std::string quoted(std::string_view text) {
  // Appended rather than concatenated: GCC 12 at -O3 reports a false -Wrestrict
  // for a string literal + std::string temporary.
  std::string q(1, '"');
  q += printable(text.data(), text.size());
  q += '"';
  return q;
}

}  // namespace

// Reads one change per line, skipping blank lines and '#' comments but still counting them for
// error messages. A refusal empties the list, so no half-read input is left behind.
bool parse_input_text(std::string_view text, std::vector<InputChange>* changes, std::string* error) {
  changes->clear();
  int lineNumber = 0;
  int lastLineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    line = line.substr(0, line.find('#'));
    std::string_view words[3];
    const int n = split_words(line, words);
    if (n == 0) continue;
    auto refuse = [&](const std::string& cause) {
      *error = "line " + std::to_string(lineNumber) + ": " + cause;
      changes->clear();
      return false;
    };
    uint64_t frame = 0;
    if (!parse_number(words[0], 10, MAX_FRAME, &frame))
      return refuse(quoted(words[0]) + " is not a frame number (0 to 2147483647)");
    if (n < 2) return refuse("no BUTTONS after the frame number");
    if (n > 2) return refuse("unexpected " + quoted(words[2]) + " after the buttons");
    InputChange c{static_cast<int>(frame), 0};
    std::string_view bad;
    if (!parse_buttons_text(words[1], &c.buttons, &bad)) {
      // When the whole word is at fault the message explains the format; for "A+FOO" it names only
      // "FOO".
      if (bad == words[1])
        return refuse(quoted(bad) + " is not BUTTONS (\"-\", names joined by '+', or a word such as 0x1040)");
      return refuse(quoted(bad) + " is not a button name");
    }
    // Equal frames are allowed, and the later line wins in playback. A recording may hold such a
    // pair after the run went back to a frame that already has a line.
    if (!changes->empty() && c.frame < changes->back().frame)
      return refuse("frame " + std::to_string(c.frame) + " comes before frame " +
                    std::to_string(changes->back().frame) + " of line " + std::to_string(lastLineNumber));
    changes->push_back(c);
    lastLineNumber = lineNumber;
  }
  return true;
}

bool parse_buttons(const char* text, uint32_t* buttons) {
  std::string_view bad;
  return parse_buttons_text(text, buttons, &bad);
}


// Falls back to hex when a set bit has no name or the names do not fit, so no button is silently
// dropped; parse_buttons reads either form.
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
    if (n < 0 || n >= outSize - used) {
      std::snprintf(out, static_cast<size_t>(outSize), "0x%X", buttons);
      return;
    }
    used += n;
  }
}

bool input_play_open(const char* path) {
  const char* reason = nullptr;
  std::FILE* f = fopen_regular(path, &reason);
  if (!f) {
    std::fprintf(stderr, "kest: cannot read input file %s: %s\n", printable(path).c_str(), reason);
    return false;
  }
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  const bool readError = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int err = errno;
  std::fclose(f);
  if (readError) {
    std::fprintf(stderr, "kest: cannot read input file %s: %s\n", printable(path).c_str(), std::strerror(err));
    return false;
  }
  std::string error;
  if (!parse_input_text(text, &playback, &error)) {
    std::fprintf(stderr, "kest: input file %s, %s\n", printable(path).c_str(), error.c_str());
    return false;
  }
  playing = true;
  return true;
}

bool input_play_active() { return playing; }

uint32_t input_play_buttons(int frame) {
  // Finds the first change after frame, so the one before it is in force. With changes at 10 and
  // 20, frame 15 gets the buttons of 10, frame 20 those of 20, and frame 5 gets 0.
  auto after = std::upper_bound(playback.begin(), playback.end(), frame,
                                [](int f, const InputChange& c) { return f < c.frame; });
  if (after == playback.begin()) return 0;
  return (after - 1)->buttons;
}

bool input_record_open(const char* path) {
  recordFile = std::fopen(path, "w");
  if (!recordFile) {
    std::fprintf(stderr, "kest: cannot create input file %s: %s\n", printable(path).c_str(), std::strerror(errno));
    return false;
  }
  recordedButtons = 0;
  recordedLines.clear();
  std::fprintf(recordFile, "# kest input: FRAME BUTTONS\n");
  return true;
}

// Meant to be called with the current frame's buttons; does nothing unless a recording is open.
// Going back must be handled before the comparison, since the cut changes recordedButtons: with A
// from frame 10 and B from 20, a return to 15 with A held writes no new line.
void input_record(int frame, uint32_t buttons) {
  if (!recordFile) return;
  if (!recordedLines.empty() && frame < recordedLines.back().frame) cut_recording_after(frame);
  if (buttons == recordedButtons) return;
  recordedButtons = buttons;
  char text[BUTTON_TEXT_SIZE];
  format_buttons(buttons, text, sizeof text);
  // The offset is taken before the line is written, so a later cut there removes the whole line.
  recordedLines.push_back({frame, std::ftell(recordFile), buttons});
  std::fprintf(recordFile, "%d %s\n", frame, text);
}

void input_replay_close() {
  playing = false;
  playback.clear();
  if (recordFile) {
    // Read before fclose, after which the stream may not be used. fclose writes out what is still
    // buffered, so its own result counts too.
    const bool lost = std::ferror(recordFile) != 0;
    if (std::fclose(recordFile) != 0 || lost) {
      std::fprintf(stderr, "kest: the input recording was not fully written\n");
      note_output_failure();
    }
    recordFile = nullptr;
  }
}
