// The config file, read with inih: each key goes to its setting or its
// control's bindings; what cannot be used is said with file, line and key.
#include "host/config/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ws/owner_data.h"
#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/platform/keymap.h"

namespace {

KestSettings current;

constexpr const char* COLOUR_NAMES[] = {"white", "amber", "green", "blue"};
constexpr int MAX_SCALE = 16;

struct ParseState {
  const char* file;
  std::string folder;  // of the file, with '/', for relative paths in it
  int line = 0;        // the line inih is working on
  int firstSyntaxError = 0;  // said as it was read
};

void report(const ParseState& st, const char* format, const char* a, const char* b = "", const char* c = "");

// A line inih will refuse: not blank, not a comment, not a [section], not
// the continuation of a value (indented), and without a '=' or ':'. Said
// as it is read, so the lines come out in the file's order.
void check_syntax(ParseState* st, const char* line) {
  if (line[0] == ' ' || line[0] == '\t') return;
  const char* p = line;
  if (static_cast<uint8_t>(p[0]) == 0xEF && static_cast<uint8_t>(p[1]) == 0xBB && static_cast<uint8_t>(p[2]) == 0xBF)
    p += 3;  // a byte-order mark
  if (*p == '\0' || *p == '\n' || *p == '\r' || *p == ';' || *p == '#' || *p == '[') return;
  if (std::strpbrk(p, "=:")) return;
  report(*st, "not a \"key = value\" line or a [section]; ignored", "");
  if (st->firstSyntaxError == 0) st->firstSyntaxError = st->line;
}

// inih asks for one line at a time: counting the calls gives the line
// number of each key it hands over.
char* read_line(char* out, int size, void* stream) {
  auto* s = static_cast<std::pair<ParseState*, std::FILE*>*>(stream);
  char* got = std::fgets(out, size, s->second);
  if (!got) return nullptr;
  ++s->first->line;
  // inih takes a line in one piece of at most `size` bytes: the rest of a
  // longer one is dropped here, with a line, so it is not read as a line of
  // its own.
  const size_t length = std::strlen(got);
  if (length > 0 && got[length - 1] != '\n' && !std::feof(s->second)) {
    int c;
    while ((c = std::fgetc(s->second)) != EOF && c != '\n') {
    }
    report(*s->first, "line longer than %s bytes; its end is ignored", std::to_string(size - 2).c_str());
  }
  check_syntax(s->first, got);
  return got;
}

struct TextStream {
  ParseState* state;
  const std::string* text;
  size_t at;
};

char* read_text_line(char* out, int size, void* stream) {
  auto* s = static_cast<TextStream*>(stream);
  if (s->at >= s->text->size() || size < 2) return nullptr;
  size_t end = s->text->find('\n', s->at);
  end = end == std::string::npos ? s->text->size() : end + 1;
  size_t len = end - s->at;
  const bool tooLong = len > static_cast<size_t>(size - 1);
  if (tooLong) len = static_cast<size_t>(size - 1);
  std::memcpy(out, s->text->data() + s->at, len);
  out[len] = '\0';
  s->at = end;  // the rest of a longer line is dropped, as from a file
  ++s->state->line;
  if (tooLong)
    report(*s->state, "line longer than %s bytes; its end is ignored", std::to_string(size - 2).c_str());
  check_syntax(s->state, out);
  return out;
}

void report(const ParseState& st, const char* format, const char* a, const char* b, const char* c) {
  std::fprintf(stderr, "kest: %s:%d: ", printable(st.file).c_str(), st.line);
  std::fprintf(stderr, format, printable(a).c_str(), printable(b).c_str(), printable(c).c_str());
  std::fputc('\n', stderr);
}

bool bad_value(const ParseState& st, const char* name, const char* value, const char* expected) {
  report(st, "bad value \"%2$s\" for %1$s (expected %3$s); ignored", name, value, expected);
  return true;
}

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool parse_bool(const char* v, bool* out) {
  for (const char* yes : {"true", "yes", "on", "1"})
    if (same(v, yes)) return *out = true, true;
  for (const char* no : {"false", "no", "off", "0"})
    if (same(v, no)) return *out = false, true;
  return false;
}

bool parse_int(const char* v, int lo, int hi, int* out) {
  if (*v < '0' || *v > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (errno != 0 || *end != '\0' || n < lo || n > hi) return false;
  *out = static_cast<int>(n);
  return true;
}

bool set_kest(const ParseState& st, const char* name, const char* v) {
  KestSettings& s = current;
  if (same(name, "portable")) {
    if (!parse_bool(v, &s.portable)) bad_value(st, name, v, "true or false");
  } else if (same(name, "scale")) {
    if (!parse_int(v, 1, MAX_SCALE, &s.scale)) bad_value(st, name, v, "1 to 16");
  } else if (same(name, "fullscreen")) {
    if (!parse_bool(v, &s.fullscreen)) bad_value(st, name, v, "true or false");
  } else if (same(name, "color")) {
    int scheme = -1;
    for (int i = 0; i < 4; ++i)
      if (same(v, COLOUR_NAMES[i])) scheme = i;
    if (scheme < 0) return bad_value(st, name, v, "white, amber, green or blue");
    s.scheme = scheme;
  } else if (same(name, "ghosting")) {
    if (!parse_bool(v, &s.ghosting)) bad_value(st, name, v, "true or false");
  } else if (same(name, "volume")) {
    // The volume keys step by 2 between 0 and 100: an odd start would step
    // past 0 to -1.
    if (parse_int(v, 0, 100, &s.volume))
      s.volume &= ~1;
    else
      bad_value(st, name, v, "0 to 100");
  } else if (same(name, "audio_latency")) {
    if (!parse_int(v, MIN_AUDIO_LATENCY_MS, MAX_AUDIO_LATENCY_MS, &s.audioLatencyMs))
      bad_value(st, name, v, "20 to 500 milliseconds");
  } else if (same(name, "rotation")) {
    if (same(v, "auto")) s.rotation = Rotation::Auto;
    else if (same(v, "horizontal")) s.rotation = Rotation::Horizontal;
    else if (same(v, "vertical")) s.rotation = Rotation::Vertical;
    else bad_value(st, name, v, "auto, horizontal or vertical");
  } else if (same(name, "boot_rom")) {
    // A relative path is taken from the config file's folder.
    s.bootRom = (v[0] == '/' || v[0] == '\0') ? std::string(v) : st.folder + v;
  } else {
    return false;
  }
  return true;
}

bool set_owner(const ParseState& st, const char* name, const char* v) {
  uint8_t scratch[16];
  if (same(name, "name")) {
    if (v[0] && !owner_encode_name(v, scratch))
      return bad_value(st, name, v, "up to 16 letters, digits and spaces");
    current.ownerName = v;
  } else if (same(name, "birthday")) {
    if (v[0] && !owner_encode_birthday(v, scratch)) return bad_value(st, name, v, "a date YYYY-MM-DD");
    current.ownerBirthday = v;
  } else {
    return false;
  }
  return true;
}

bool set_stick(const ParseState& st, const char* name, const char* v) {
  StickChoice* target = same(name, "x_pad_stick")   ? &stick_settings().xPad
                        : same(name, "y_pad_stick") ? &stick_settings().yPad
                                                    : nullptr;
  if (!target) return false;
  if (same(v, "left")) *target = StickChoice::Left;
  else if (same(v, "right")) *target = StickChoice::Right;
  else if (same(v, "none")) *target = StickChoice::None;
  else bad_value(st, name, v, "left, right or none");
  return true;
}

bool set_binding(const ParseState& st, const char* name, const char* v, bool pad) {
  char error[160];
  if (input_bind(name, v, pad, error, sizeof error)) return true;
  if (std::strcmp(error, "unknown key") == 0) return false;
  report(st, "bad value \"%2$s\" for %1$s: %3$s; ignored", name, v, error);
  return true;
}

int on_key(void* user, const char* section, const char* name, const char* value) {
  const ParseState& st = *static_cast<ParseState*>(user);
  bool known = false;
  if (same(section, "kest")) known = set_kest(st, name, value);
  else if (same(section, "owner")) known = set_owner(st, name, value);
  else if (same(section, "keyboard")) known = set_binding(st, name, value, false);
  else if (same(section, "controller")) known = set_stick(st, name, value) || set_binding(st, name, value, true);
  else if (section[0] == '\0') {
    report(st, "key \"%s\" outside a section; ignored", name);
    return 1;
  } else {
    report(st, "unknown section [%s] (key \"%s\"); ignored", section, name);
    return 1;
  }
  if (!known) report(st, "unknown key \"%s\" in [%s]; ignored", name, section);
  return 1;  // go on: every line is looked at
}

void finish(const ParseState& st, int result) {
  // inih gives the first line it could not read as a key, a value or a
  // section; the keys after it have been read all the same.
  if (result > 0 && result != st.firstSyntaxError) {
    ParseState at = st;
    at.line = result;
    report(at, "not a \"key = value\" line or a [section]; ignored", "");
  }
}

std::string folder_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, static_cast<size_t>(slash - path) + 1) : std::string();
}

}  // namespace

KestSettings& settings() { return current; }

void settings_reset() {
  current = KestSettings();
  input_bindings_reset();
}

bool settings_load(const char* path, bool mustExist) {
  // Only a regular file: a FIFO or a folder would block or fail oddly.
  struct stat stBuf;
  // The default file need not exist; when it is there but cannot be read,
  // the run goes on with the defaults after saying so.
  const auto cannot = [&](const char* why) {
    std::fprintf(stderr, "kest: cannot read config file %s: %s%s\n", printable(path).c_str(), why,
                 mustExist ? "" : "; the defaults are used");
    return !mustExist;
  };
  if (stat(path, &stBuf) != 0) {
    if (!mustExist && (errno == ENOENT || errno == ENOTDIR)) return true;
    return cannot(std::strerror(errno));
  }
  if (!S_ISREG(stBuf.st_mode)) return cannot("not a regular file");
  std::FILE* f = std::fopen(path, "r");
  if (!f) return cannot(std::strerror(errno));
  ParseState st{path, folder_of(path)};
  std::pair<ParseState*, std::FILE*> stream{&st, f};
  const int result = ini_parse_stream(read_line, &stream, on_key, &st);
  std::fclose(f);
  finish(st, result);
  return true;
}

void settings_load_text(const char* name, const std::string& text) {
  ParseState st{name, folder_of(name)};
  TextStream stream{&st, &text, 0};
  finish(st, ini_parse_stream(read_text_line, &stream, on_key, &st));
}

std::string settings_default_text() {
  const KestSettings d;
  std::string t =
      "# Kest settings. Lines starting with # are comments; a key left out keeps\n"
      "# its default. The command line overrides what is set here.\n"
      "\n"
      "[kest]\n"
      "# Keep the saves, states and screenshots beside the kest binary\n"
      "# (as a kest.ini beside the binary also does).\n"
      "portable = false\n"
      "# Window size as a multiple of the 224 x 144 picture, 1 to 16.\n"
      "scale = " + std::to_string(d.scale) + "\n"
      "# Start in full screen.\n"
      "fullscreen = false\n"
      "# Colours of monochrome games: white, amber, green or blue.\n"
      "color = white\n"
      "# Blend each shown frame with the previous one, like the handheld's LCD.\n"
      "ghosting = false\n"
      "# Starting volume in percent, 0 to 100, an odd one taken as the even one\n"
      "# below (the volume keys step it by 2).\n"
      "volume = " + std::to_string(d.volume) + "\n"
      "# The most sound kept queued for the sound card, 20 to 500 milliseconds:\n"
      "# lower answers sooner, higher copes with a busy computer.\n"
      "audio_latency = " + std::to_string(d.audioLatencyMs) + "\n"
      "# How the picture is turned: auto (as the cartridge asks), horizontal or vertical.\n"
      "rotation = auto\n"
      "# The player's own boot ROM image of the console (none comes with kest); when\n"
      "# set, the console starts through it. A relative path is taken from this\n"
      "# file's folder.\n"
      "boot_rom =\n"
      "\n"
      "[owner]\n"
      "# The owner's name kept in the console: up to 16 of A-Z, 0-9 and space.\n"
      "name =\n"
      "# The owner's birthday, YYYY-MM-DD.\n"
      "birthday =\n"
      "\n"
      "[keyboard]\n"
      "# SDL key names, several with \", \" between them; none for no key.\n";
  char value[128];
  for (const InputControl& c : INPUT_CONTROLS) {
    input_binding_text(c.name, false, value, sizeof value);
    t += "# " + std::string(c.meaning) + "\n" + c.name + " = " + (value[0] ? value : "none") + "\n";
  }
  t +=
      "\n"
      "[controller]\n"
      "# SDL game controller button names: a, b, x, y, back, guide, start,\n"
      "# leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown,\n"
      "# dpleft, dpright. Both shoulders held together always quit.\n"
      "# The sticks that drive the X and Y pads: left, right or none.\n"
      "x_pad_stick = left\n"
      "y_pad_stick = right\n";
  for (const InputControl& c : INPUT_CONTROLS) {
    input_binding_text(c.name, true, value, sizeof value);
    t += std::string(c.name) + " = " + (value[0] ? value : "none") + "\n";
  }
  return t;
}

bool settings_write_defaults(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0) {
    std::fprintf(stderr, "kest: %s exists; not replaced (remove it first to write the defaults)\n",
                 printable(path).c_str());
    return false;
  }
  const std::string text = settings_default_text();
  if (!write_file_atomically(path, text.data(), text.size())) return false;
  std::printf("kest: wrote the default settings to %s\n", printable(path).c_str());
  return true;
}
