// The bindings in force: built from the controls' defaults, changed by the
// config file, read by the desktop backend and the help texts.
#include "host/platform/keymap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Only the first keyCount entries are in force, and likewise padCount for pads; what lies beyond
// them is stale. A control with several keys has one entry for each, and rebinding a control moves
// its entries to the end.
KeyBinding keys[MAX_BINDINGS];
int keyCount = 0;
KeyBinding pads[MAX_BINDINGS];
int padCount = 0;
StickSettings sticks;

// Exact, case-sensitive match; null for an unknown name, which both callers check.
const InputControl* control_named(const char* name) {
  for (const InputControl& c : INPUT_CONTROLS)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// One name of a list, trimmed, into out; returns the rest after the comma.
const char* next_name(const char* list, char* out, size_t size) {
  while (*list == ' ' || *list == '\t') ++list;
  const char* end = std::strchr(list, ',');
  size_t len = end ? static_cast<size_t>(end - list) : std::strlen(list);
  while (len > 0 && (list[len - 1] == ' ' || list[len - 1] == '\t')) --len;
  // A longer name is cut to leave room for the terminator.
  if (len >= size) len = size - 1;
  std::memcpy(out, list, len);
  out[len] = '\0';
  // Null marks the last name. After a trailing comma the rest is an empty string instead, which
  // also ends the loop in parse_names.
  return end ? end + 1 : nullptr;
}

// The bindings a value gives, checked before any is kept.
struct Parsed {
  // Only one of the two arrays is filled, as the pad flag says; count is the number of entries
  // used in it.
  SDL_Scancode scancodes[16];
  SDL_GameControllerButton buttons[16];
  int count = 0;
};

// Looks up each name with SDL and stops at the first bad one, with the reason in error. The
// binding tables are not touched here.
bool parse_names(const char* value, bool pad, Parsed* parsed, char* error, int errorSize) {
  // Leaves count at 0, so bind_parsed removes the control's bindings and adds none. An empty value
  // does the same.
  if (std::strcmp(value, "none") == 0) return true;
  for (const char* rest = value; rest && *rest;) {
    char name[64];
    const char* after = next_name(rest, name, sizeof name);
    rest = after;
    // Empty items are skipped: "Z,,X" gives two names.
    if (name[0] == '\0') continue;
    if (parsed->count == 16) {
      std::snprintf(error, static_cast<size_t>(errorSize), "more than 16 names");
      return false;
    }
    if (pad) {
      const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name);
      if (b == SDL_CONTROLLER_BUTTON_INVALID) {
        std::snprintf(error, static_cast<size_t>(errorSize), "no controller button is called \"%s\"", name);
        return false;
      }
      parsed->buttons[parsed->count++] = b;
    } else {
      const SDL_Scancode s = SDL_GetScancodeFromName(name);
      if (s == SDL_SCANCODE_UNKNOWN) {
        std::snprintf(error, static_cast<size_t>(errorSize), "no key is called \"%s\"", name);
        return false;
      }
      parsed->scancodes[parsed->count++] = s;
    }
  }
  return true;
}

// Drops the bindings of control c from a table.
void unbind(KeyBinding* table, int* count, const InputControl& c) {
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    const KeyBinding& b = table[i];
    // An entry doesn't point back to its control, so it is recognised by the three fields
    // bind_parsed copied from it. The entries kept close up in place, in their old order.
    if (b.action == c.action && b.bit == c.bit && b.meaning == c.meaning) continue;
    table[kept++] = b;
  }
  *count = kept;
}

bool bind_parsed(const InputControl& c, const Parsed& p, bool pad, char* error, int errorSize) {
  KeyBinding* table = pad ? pads : keys;
  int* count = pad ? &padCount : &keyCount;
  unbind(table, count, c);
  // Counted after unbind, so the control's former entries don't take up room: in a full table,
  // three names can still replace three.
  if (*count + p.count > MAX_BINDINGS) {
    std::snprintf(error, static_cast<size_t>(errorSize), "too many bindings");
    return false;
  }
  for (int i = 0; i < p.count; ++i) {
    KeyBinding& b = table[(*count)++];
    // The field of the other device gets SDL's invalid value, so a pad entry never carries a key,
    // nor a key entry a button.
    b.scancode = pad ? SDL_SCANCODE_UNKNOWN : p.scancodes[i];
    b.button = pad ? p.buttons[i] : SDL_CONTROLLER_BUTTON_INVALID;
    b.bit = c.bit;
    b.action = c.action;
    // SDL's own spelling, not the text that was typed; the parsed name was in a local buffer that
    // is gone by now.
    b.key = pad ? SDL_GameControllerGetStringForButton(p.buttons[i]) : SDL_GetScancodeName(p.scancodes[i]);
    b.meaning = c.meaning;
  }
  return true;
}

// True while every slot control has exactly one key and it is the default one. A single slot
// rebound, unbound or given a second key makes the help list the slots one by one.
bool slots_are_digits() {
  for (const InputControl& c : INPUT_CONTROLS) {
    if (c.action != KeyAction::Slot) continue;
    int n = 0;
    const KeyBinding* only = nullptr;
    for (int i = 0; i < keyCount; ++i)
      if (keys[i].action == KeyAction::Slot && keys[i].bit == c.bit) ++n, only = &keys[i];
    if (n != 1 || std::strcmp(only->key, c.defaultKeys) != 0) return false;
  }
  return true;
}

}  // namespace

namespace {
// Until the first reset (or the config file) the defaults are in force.
bool defaultsLoaded = false;
void ensure_defaults() {
  if (!defaultsLoaded) input_bindings_reset();
}
}  // namespace

int key_binding_count() {
  ensure_defaults();
  return keyCount;
}
const KeyBinding* key_bindings() {
  ensure_defaults();
  return keys;
}
int pad_binding_count() {
  ensure_defaults();
  return padCount;
}
const KeyBinding* pad_bindings() {
  ensure_defaults();
  return pads;
}
StickSettings& stick_settings() { return sticks; }

void input_bindings_reset() {
  defaultsLoaded = true;
  keyCount = padCount = 0;
  sticks = StickSettings();
  for (const InputControl& c : INPUT_CONTROLS) {
    char error[128];
    Parsed k, p;
    // The defaults are names SDL knows; a failure here is a typo in the table.
    if (parse_names(c.defaultKeys, false, &k, error, sizeof error)) bind_parsed(c, k, false, error, sizeof error);
    if (parse_names(c.defaultPad, true, &p, error, sizeof error)) bind_parsed(c, p, true, error, sizeof error);
  }
}

// Replaces the control's bindings in one table, keys or pad, rather than adding to them. The
// defaults must be loaded first, or the next reader would load them over this change. Parsing into
// a local first means a misspelt name leaves the present bindings alone.
bool input_bind(const char* name, const char* value, bool pad, char* error, int errorSize) {
  ensure_defaults();
  const InputControl* c = control_named(name);
  if (!c) {
    std::snprintf(error, static_cast<size_t>(errorSize), "unknown key");
    return false;
  }
  Parsed parsed;
  if (!parse_names(value, pad, &parsed, error, errorSize)) return false;
  return bind_parsed(*c, parsed, pad, error, errorSize);
}

void input_binding_text(const char* name, bool pad, char* out, int size) {
  ensure_defaults();
  out[0] = '\0';
  const InputControl* c = control_named(name);
  if (!c) return;
  const KeyBinding* table = pad ? pads : keys;
  const int count = pad ? padCount : keyCount;
  size_t used = 0;
  for (int i = 0; i < count; ++i) {
    if (table[i].action != c->action || table[i].bit != c->bit || table[i].meaning != c->meaning) continue;
    // snprintf returns the length it wanted to write, so a result that reaches size means the text
    // was cut, and the loop ends there.
    const int n = std::snprintf(out + used, static_cast<size_t>(size) - used, "%s%s", used ? ", " : "", table[i].key);
    if (n < 0 || used + static_cast<size_t>(n) >= static_cast<size_t>(size)) break;
    used += static_cast<size_t>(n);
  }
}

int input_help_lines(HelpLine* out, int max) {
  ensure_defaults();
  int n = 0;
  const bool digits = slots_are_digits();
  for (const InputControl& c : INPUT_CONTROLS) {
    if (n >= max) break;
    HelpLine& line = out[n];
    if (c.action == KeyAction::Slot && digits) {
      // The slot with bit 0 stands for them all and gives the load and save lines; the others are
      // passed over.
      if (c.bit != 0) continue;
      std::snprintf(line.key, sizeof line.key, "0-9");
      line.meaning = "load state slot 0-9 (NAME-CRC.st0-9)";
      ++n;
      // The pair needs two lines, so the limit is checked again before the second.
      if (n < max) {
        std::snprintf(out[n].key, sizeof out[n].key, "Shift+0-9");
        out[n].meaning = "save state slot 0-9";
        ++n;
      }
      continue;
    }
    char text[sizeof line.key];
    input_binding_text(c.name, false, text, sizeof text);
    // Alt+Return always turns full screen on and off, besides any key bound.
    if (c.action == KeyAction::Fullscreen) {
      // A copy, because snprintf must not read from the buffer it writes to. With F11 bound the
      // text becomes "Alt+Return, F11".
      char bound[24];
      const size_t len = std::min(std::strlen(text), sizeof bound - 1);
      std::memcpy(bound, text, len);
      bound[len] = '\0';
      std::snprintf(text, sizeof text, "Alt+Return%s%s", bound[0] ? ", " : "", bound);
    }
    // A control without a key gets no line; n stays, so the next control reuses this one.
    if (text[0] == '\0') continue;
    std::snprintf(line.key, sizeof line.key, "%s", text);
    line.meaning = c.meaning;
    ++n;
  }
  return n;
}
