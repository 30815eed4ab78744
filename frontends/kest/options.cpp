/*
 * Turns the command line and the loaded settings into one KestOptions plus the shared
 * platform_options. The order of calls matters: find_config_options picks out what is needed to
 * locate the config file, apply_settings copies the loaded values in, and parse_options then
 * overwrites them from the arguments. Text options are kept as pointers into argv or into the
 * settings' own strings, so both must stay in place for as long as the options are used. A refused
 * value prints one line and makes parse_options return false, while an unknown argument is
 * reported and passed over.
 */
#include "frontends/kest/options.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ws/owner_data.h"
#include "host/common/host_clock.h"
#include "host/common/printable.h"
#include "host/config/settings.h"
#include "host/platform/keymap.h"
#include "host/platform/platform.h"

// main sets this from the parsed frameSkip before the loop and gives this variable, not the
// option, to the run report afterwards.
int FrameSkip = 0;

namespace {

// The position of a name is the scheme number that main casts to MonoScheme, so "amber" means 1
// and the order must not change.
constexpr const char* COLOUR_NAMES[] = {"white", "amber", "green", "blue"};
// The error text for --scale and the usage text both spell this number out, so change them
// together.
constexpr int MAX_SCALE = 16;

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A whole non-negative decimal number, nothing else.
bool parse_count(const char* text, long max, int* out) {
  // strtol alone would accept leading spaces and a sign; demanding a digit first refuses " 5",
  // "+5", "-5" and the empty string.
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // A number too large for long sets errno, and "12x" stops at the x instead of the end. The value
  // is stored only after these checks, so a refused text leaves *out as it was.
  if (errno != 0 || *end != '\0' || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

// Splits at the first dash and parses both halves strictly: "0-10" gives 0 and 10, while "5-2"
// fails the order check and "1-2-3" fails because "2-3" is not a number. *first may already be
// written when the second half is refused.
bool parse_range(const char* text, int* first, int* last) {
  const char* dash = std::strchr(text, '-');
  if (!dash) return false;
  char head[32];
  const size_t len = static_cast<size_t>(dash - text);
  // An empty first half, as in "-3", is refused, and the length must leave room in head for the
  // terminating zero.
  if (len == 0 || len >= sizeof head) return false;
  std::memcpy(head, text, len);
  head[len] = '\0';
  return parse_count(head, INT_MAX, first) && parse_count(dash + 1, INT_MAX, last) && *first <= *last;
}

// The result is false in every case, so that a caller can report and fail in one return statement.
bool bad_value(const char* option, const char* value, const char* expected) {
  std::fprintf(stderr, "kest: invalid value \"%s\" for %s (expected %s)\n", printable(value).c_str(), option,
               expected);
  return false;
}

bool non_empty(const char* option, const char* value) {
  return value[0] ? true : bad_value(option, value, "a file name");
}

}  // namespace

// Lenient, unlike parse_count: text without a number gives 0, "12abc" gives 12, negative values
// pass, and values outside int are clamped to its limits.
int parse_decimal(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Help counts only as the sole argument and in this exact case; after an image name, "--help"
// reaches parse_options and is skipped as unknown.
bool wants_help(int argc, char** argv) {
  return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// One further argument, the file to write, is allowed; main passes it on only when argc is 3.
bool wants_config_written(int argc, char** argv) {
  return argc >= 2 && argc <= 3 && same(argv[1], "--write-config");
}

// A first pass that runs before the settings exist. It starts at 2 because argv[1] is the image,
// stays silent about everything else, and leaves the reporting to parse_options.
void find_config_options(int argc, char** argv, KestOptions* o) {
  for (int i = 2; i < argc; ++i) {
    if (same(argv[i], "--portable")) o->portable = true;
    // Stepping over the value keeps a config file named "--portable" from being read as the flag.
    if (same(argv[i], "--config") && i + 1 < argc) o->configPath = argv[++i];
  }
}

void apply_settings(KestOptions* o) {
  const KestSettings& s = settings();
  // Either source can turn portable on, but a false in the settings cannot undo the command line's
  // flag.
  o->portable = o->portable || s.portable;
  o->scheme = s.scheme;
  // An empty setting leaves the option's existing value alone; otherwise the pointer refers to the
  // settings' string and is not a copy.
  if (!s.ownerName.empty()) o->ownerName = s.ownerName.c_str();
  if (!s.ownerBirthday.empty()) o->ownerBirthday = s.ownerBirthday.c_str();
  if (!s.bootRom.empty()) o->bootRomPath = s.bootRom.c_str();
  platform_options.scale = s.scale;
  platform_options.fullscreen = s.fullscreen;
  platform_options.ghosting = s.ghosting;
  platform_options.audioLatencyMs = s.audioLatencyMs;
  platform_options.rotation = s.rotation == Rotation::Horizontal ? PLATFORM_ROTATION_HORIZONTAL
                              : s.rotation == Rotation::Vertical ? PLATFORM_ROTATION_VERTICAL
                                                                 : PLATFORM_ROTATION_AUTO;
}

bool parse_options(int argc, char** argv, KestOptions* o) {
  o->image = argv[1];
  for (int i = 2; i < argc; ++i) {
    const char* name = argv[i];
    // Flags without a value.
    if (same(name, "--headless")) {
      platform_options.headless = true;
      continue;
    }
    if (same(name, "--full")) {
      platform_options.fullscreen = true;
      continue;
    }
    if (same(name, "--ghosting")) {
      platform_options.ghosting = true;
      continue;
    }
    if (same(name, "--portable")) {
      o->portable = true;
      continue;
    }
    // These names consume the argument after them. A name added here also needs a branch of its
    // own below, or it ends in the last else and sets recordInputPath.
    static constexpr const char* VALUED[] = {
        "--speed", "--fskip", "--color", "--frames", "--scale", "--wav", "--screenshot",
        "--trace", "--trace-frames", "--dump-ram", "--play-input", "--record-input",
        "--load-state", "--save-state", "--owner-name", "--owner-birthday", "--config", "--boot-rom", "--clock"};
    bool valued = false;
    for (const char* v : VALUED) valued = valued || same(name, v);
    // Unknown, or no value left: skipped, as the launcher's callers expect,
    // but said, so that a mistyped "--frmes 5" does not pass unnoticed.
    if (!valued) {
      if (name[0] == '-')
        std::fprintf(stderr, "kest: unknown option \"%s\" skipped\n", printable(name).c_str());
      else
        std::fprintf(stderr, "kest: argument \"%s\" is not an option; skipped\n", printable(name).c_str());
      continue;
    }
    if (i + 1 >= argc) {
      // The name has matched the table by now, so it is printed without going through printable.
      std::fprintf(stderr, "kest: option %s has no value; skipped\n", name);
      continue;
    }
    // Taken whatever it looks like: "--wav --headless" names a file "--headless" and does not set
    // the flag.
    const char* value = argv[++i];
    if (same(name, "--speed")) {
      o->speed = parse_decimal(value);
    } else if (same(name, "--fskip")) {
      o->frameSkip = parse_decimal(value);
    } else if (same(name, "--color")) {
      // A name that matches none of the four leaves the scheme from the settings in place and does
      // not stop the run.
      for (int s = 0; s < 4; ++s)
        if (same(value, COLOUR_NAMES[s])) o->scheme = s;
    } else if (same(name, "--frames")) {
      // Zero is accepted here, and main then runs no frame at all.
      if (!parse_count(value, INT_MAX, &platform_options.frameLimit))
        return bad_value(name, value, "a number of frames");
    } else if (same(name, "--scale")) {
      // Parsed into a local first, since parse_count lets 0 through and the range check must come
      // before platform_options changes; 17 already fails against MAX_SCALE.
      int scale = 0;
      if (!parse_count(value, MAX_SCALE, &scale) || scale < 1) return bad_value(name, value, "1 to 16");
      platform_options.scale = scale;
    } else if (same(name, "--trace-frames")) {
      if (!parse_range(value, &o->traceFirst, &o->traceLast))
        return bad_value(name, value, "FIRST-LAST, e.g. 0-10");
    } else if (same(name, "--owner-name")) {
      // A trial encoding whose bytes are dropped. It refuses a bad name while the option can still
      // be named in the message; main encodes the kept text again for the console.
      uint8_t encoded[OWNER_NAME_LENGTH];
      if (!owner_encode_name(value, encoded))
        return bad_value(name, value, "up to 16 letters, digits and spaces");
      o->ownerName = value;
    } else if (same(name, "--clock")) {
      if (!parse_clock_time(value, &o->clockStart))
        return bad_value(name, value, "a date and time YYYY-MM-DD HH:MM:SS");
      // main reads clockStart only when this is set, and otherwise takes the host's local time.
      o->clockGiven = true;
    } else if (same(name, "--owner-birthday")) {
      uint8_t encoded[OWNER_BIRTHDAY_LENGTH];
      if (!owner_encode_birthday(value, encoded)) return bad_value(name, value, "a date YYYY-MM-DD");
      o->ownerBirthday = value;
    } else {
      // What remains are the options that take a file name. The final else is --record-input, and
      // --config is merely stored again, because main has read that file before this pass.
      if (!non_empty(name, value)) return false;
      if (same(name, "--wav")) platform_options.wavPath = value;
      else if (same(name, "--screenshot")) platform_options.screenshotPath = value;
      else if (same(name, "--trace")) o->tracePath = value;
      else if (same(name, "--dump-ram")) o->dumpRamPath = value;
      else if (same(name, "--play-input")) o->playInputPath = value;
      else if (same(name, "--load-state")) o->loadStatePath = value;
      else if (same(name, "--save-state")) o->saveStatePath = value;
      else if (same(name, "--config")) o->configPath = value;
      else if (same(name, "--boot-rom")) o->bootRomPath = value;
      else o->recordInputPath = value;
    }
  }
  return true;
}

// The program name is used twice in the text, hence the two arguments at the end. main calls this
// before it reads the config file.
void print_usage(const char* program) {
  std::printf(
      "Usage: %s IMAGE [OPTION VALUE]...\n"
      "Plays a WonderSwan or WonderSwan Color cartridge IMAGE (a plain image or a zip\n"
      "archive whose first member is the image).\n"
      "\n"
      "Options (names in any case; unknown arguments are skipped):\n"
      "  --speed MHZ          processor clock to report (default 200)\n"
      "  --fskip N            frame-skip value to report (default 4)\n"
      "  --color NAME         monochrome colours: white, amber, green or blue\n"
      "  --headless           no window and no sound card; a virtual 75.47 Hz clock\n"
      "  --frames N           quit after N emulated frames\n"
      "  --full               full screen (desktop)\n"
      "  --scale N            window scale factor, 1 to 16 (default 3)\n"
      "  --wav FILE           record the sound output as a WAV file\n"
      "  --screenshot FILE    write the last shown picture as a PNG at the end\n"
      "  --trace FILE         write an instruction trace\n"
      "  --trace-frames A-B   frames to trace (default 0-0)\n"
      "  --dump-ram FILE      write the 64 KiB of internal RAM at the end\n"
      "  --play-input FILE    take the buttons from a recorded input file\n"
      "  --record-input FILE  record the buttons of this run\n"
      "  --load-state FILE    start from a state file saved by kest for this image\n"
      "  --save-state FILE    save the machine's state to FILE when the run ends\n"
      "  --owner-name NAME    owner name in the console (up to 16 of A-Z, 0-9, space)\n"
      "  --owner-birthday YYYY-MM-DD  owner's birthday in the console\n"
      "  --clock \"YYYY-MM-DD HH:MM:SS\"  start a cartridge clock from this time instead\n"
      "                       of the local time (what the game set still applies)\n"
      "  --ghosting           blend each shown frame with the previous one, like an LCD\n"
      "  --portable           keep the config, saves, states and screenshots beside\n"
      "                       the kest binary (also when a kest.ini sits there)\n"
      "  --config FILE        read the settings from FILE instead of kest.ini\n"
      "  --boot-rom FILE      start the console through the player's boot ROM image\n"
      "  -h, --help           show this help (as the only argument)\n"
      "\n"
      "%s --write-config [FILE] writes the default settings, with comments, to FILE\n"
      "(default: kest.ini in the config folder), unless a file is there.\n"
      "\n"
      "Input files hold lines \"FRAME BUTTONS\": the frame from which the buttons are\n"
      "held, then \"-\", names joined by '+' (\"120 START\", \"300 RIGHT+A+Y1\") or the\n"
      "button word in hexadecimal (\"0x1040\"); see README.md.\n"
      "\n"
      "Files: the config in $XDG_CONFIG_HOME/kest/ (~/.config/kest/); swan.eep, the\n"
      "saves NAME-CRC.srm, a cartridge clock's NAME-CRC.rtc, the state slots\n"
      "NAME-CRC.st0-9 and screenshots/NAME-001.png in $XDG_DATA_HOME/kest/\n"
      "(~/.local/share/kest/). NAME is the image's file name without extension, CRC\n"
      "the image's CRC-32 in hexadecimal.\n"
      "\n"
      "Keys:\n",
      program, program);
  HelpLine lines[INPUT_CONTROL_COUNT + 1];
  const int count = input_help_lines(lines, INPUT_CONTROL_COUNT + 1);
  for (int i = 0; i < count; ++i) std::printf("  %-22s %s\n", lines[i].key, lines[i].meaning);
  std::printf("Game controller (SDL button names):\n");
  for (const InputControl& c : INPUT_CONTROLS) {
    // A control whose controller text comes back empty gets no line in this list.
    char buttons[64];
    input_binding_text(c.name, true, buttons, sizeof buttons);
    if (buttons[0]) std::printf("  %-22s %s\n", buttons, c.meaning);
  }
  // These three lines are fixed text and do not follow the bindings table, so a change to the
  // sticks or shoulders must be repeated here by hand.
  std::printf("  %-22s X pad\n", "left stick");
  std::printf("  %-22s Y pad\n", "right stick");
  std::printf("  %-22s quit\n", "both shoulders");
  std::printf("The keys and buttons are set in the config file (see --write-config).\n");
}
