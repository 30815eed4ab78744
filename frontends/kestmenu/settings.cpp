/*
 * Turns the launcher's command line into the globals that steer a run: its directories, the pass
 * limits, the pacing, the scripted events and the screenshot requests. parse_command_line checks
 * each option as it meets it, then resolves the home and ROM folders, and last has
 * read_event_script fill the event list. Path functions such as rom_directory build on menu_home,
 * so they give useful results only after a parse that returned Run. A parse that ends in Help or
 * Error may already have changed some of the globals.
 */
#include "frontends/kestmenu/settings.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string menu_home;
std::string system_menu;
// The command line can't set 0, since parse_pass demands at least 1, so 0 is free to mean no
// limit.
int stop_after_passes = 0;
bool paced = true;
std::vector<ScriptedEvent> event_script;
std::vector<ScreenshotRequest> screenshot_requests;

std::string rom_folder;  // --roms DIR, absolute; empty: HOME/roms

// Both folders are stored without a trailing slash, so it is added here and callers can append a
// file name directly.
std::string rom_directory() { return rom_folder.empty() ? menu_home + "/roms/" : rom_folder + "/"; }
std::string emulator_path() { return menu_home + "/kest"; }

void print_usage() {
  std::printf(
      "usage: kestmenu [options]\n"
      "The Kest launcher: lists the cartridge images in HOME/roms/, offers the\n"
      "clock, colour theme and full-screen options, and starts HOME/kest.\n"
      "  --home DIR               home directory (default: the one holding kestmenu)\n"
      "  --roms DIR               list the cartridge images of DIR instead of HOME/roms/,\n"
      "                           e.g. ~/.local/share/kest/roms\n"
      "  --menu PROGRAM           program to start, from its own directory, when\n"
      "                           leaving without a game (default: none, the\n"
      "                           launcher just ends)\n"
      "  --frames N               end with status 0 after pass N\n"
      "  --events FILE            inject input: lines \"PASS EVENT\", EVENT one of up,\n"
      "                           down, left, right, return, escape, space or \"button N\"\n"
      "  --screenshot-pass N FILE save the screen as a BMP after pass N (repeatable)\n"
      "  --unpaced                run passes as fast as the display allows\n"
      "  --help                   show this text\n"
      "Keys: Up and Down move, Right changes an option, Return chooses a game; on\n"
      "the options screen Return arms the start and Escape then starts the game,\n"
      "while Escape alone leaves without one.\n");
}

namespace {

// Accepts a whole decimal number from 1 to INT_MAX and writes pass only on success, so a caller's
// default survives bad text.
bool parse_pass(const char* text, int& pass) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // errno catches values too large for long, end == text catches text without digits, and the test
  // of *end rejects a tail: "12x" stops at 'x' and fails.
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > INT_MAX) return false;
  pass = int(value);
  return true;
}

// The directory holding the running executable.
std::string executable_directory() {
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for the '\0' written below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  // For an executable directly under the root, cutting at the slash would leave an empty string.
  if (slash == path) return "/";
  *slash = '\0';
  return path;
}

// Screenshots are named relative to the directory the launcher was started
// in, although it runs in its home directory.
std::string absolute_path(const std::string& file) {
  // An empty name stays empty rather than becoming the current directory.
  if (file.empty() || file[0] == '/') return file;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return file;
  return std::string(cwd) + "/" + file;
}

// Fields not set here stay zero, so the press carries no modifiers and no character code.
SDL_Event key_press(SDLKey key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  return e;
}

// Consumes the event name, plus the number after "button", and leaves anything further in the
// stream for the caller to reject. Names must match exactly, in lower case.
bool parse_event(std::istringstream& in, SDL_Event& e) {
  std::string name;
  if (!(in >> name)) return false;
  struct KeyName {
    const char* name;
    SDLKey key;
  };
  static constexpr KeyName kKeys[] = {{"up", SDLK_UP},         {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
                                      {"right", SDLK_RIGHT},   {"return", SDLK_RETURN}, {"escape", SDLK_ESCAPE},
                                      {"space", SDLK_SPACE}};
  for (const auto& k : kKeys)
    if (name == k.name) {
      e = key_press(k.key);
      return true;
    }
  if (name != "button") return false;
  // Read as an int, because extracting into a Uint8 would take one character: "4" would become 52.
  // The range check comes before the narrowing, so 256 is refused instead of wrapping to button 0.
  int button = -1;
  if (!(in >> button) || button < 0 || button > 255) return false;
  e = SDL_Event{};
  e.type = SDL_JOYBUTTONDOWN;
  e.jbutton.which = 0;
  e.jbutton.button = Uint8(button);
  e.jbutton.state = SDL_PRESSED;
  return true;
}

}  // namespace

// Appends to events in file order without sorting by pass. On a bad line it stops, and the events
// before that line stay in the list.
bool read_event_script(const std::string& file, std::vector<ScriptedEvent>& events, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the event script " + file + ": " + std::strerror(errno);
    return false;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream fields(line);
    std::string passText, rest;
    ScriptedEvent scripted{};
    // The last test requires that nothing is left over: "12 button 4" passes, while "12 button 4
    // x" fails on the "x". A carriage return at the end counts as white space and does no harm.
    const bool ok = (fields >> passText) && parse_pass(passText.c_str(), scripted.pass) &&
                    parse_event(fields, scripted.event) && !(fields >> rest);
    if (!ok) {
      error = file + ":" + std::to_string(lineNumber) + ": not an event line \"PASS EVENT\": " + line;
      return false;
    }
    events.push_back(scripted);
  }
  return true;
}

CommandLine parse_command_line(int argc, char** argv, std::string& error) {
  std::string home;
  std::string roms;
  std::string eventsFile;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // An option in last place has no value, so it skips its own branch and reaches the "needs a
    // value" error further down.
    const bool hasValue = i + 1 < argc;
    if (option == "--help") return CommandLine::Help;
    if (option == "--unpaced") {
      paced = false;
    } else if (option == "--home" && hasValue) {
      home = argv[++i];
    } else if (option == "--roms" && hasValue) {
      roms = argv[++i];
    } else if (option == "--menu" && hasValue) {
      // A name without a slash is looked up on the PATH; a relative path is
      // taken from the starting directory.
      system_menu = argv[++i];
      if (system_menu.find('/') != std::string::npos) system_menu = absolute_path(system_menu);
    } else if (option == "--events" && hasValue) {
      // Only remembered here; the script is read before this function returns, so a relative name
      // still refers to the starting directory.
      eventsFile = argv[++i];
    } else if (option == "--frames" && hasValue) {
      if (!parse_pass(argv[++i], stop_after_passes)) {
        error = std::string("--frames needs a positive pass count, not \"") + argv[i] + "\"";
        return CommandLine::Error;
      }
    } else if (option == "--screenshot-pass" && i + 2 < argc) {
      ScreenshotRequest shot;
      // i stays on the option until both values are used, hence the offsets 1 and 2 and the single
      // step of 2 at the end.
      if (!parse_pass(argv[i + 1], shot.pass)) {
        error = std::string("--screenshot-pass needs a positive pass number, not \"") + argv[i + 1] + "\"";
        return CommandLine::Error;
      }
      shot.file = absolute_path(argv[i + 2]);
      screenshot_requests.push_back(shot);
      i += 2;
    } else if (option == "--home" || option == "--roms" || option == "--menu" || option == "--events" || option == "--frames" ||
               option == "--screenshot-pass") {
      error = option + " needs a value (see --help)";
      return CommandLine::Error;
    } else {
      error = "unknown option \"" + option + "\" (see --help)";
      return CommandLine::Error;
    }
  }
  if (home.empty()) home = executable_directory();
  char resolved[PATH_MAX];
  // realpath makes the path absolute and fails if it doesn't exist, so a mistyped home is reported
  // here.
  if (!realpath(home.c_str(), resolved)) {
    error = "cannot use the home directory " + home + ": " + std::strerror(errno);
    return CommandLine::Error;
  }
  menu_home = resolved;
  // The size test keeps the root directory as "/" instead of emptying it.
  if (menu_home.size() > 1 && menu_home.back() == '/') menu_home.pop_back();
  rom_folder.clear();
  if (!roms.empty()) {
    if (!realpath(roms.c_str(), resolved)) {
      error = "cannot use the ROM folder " + roms + ": " + std::strerror(errno);
      return CommandLine::Error;
    }
    rom_folder = resolved;
    if (rom_folder.size() > 1 && rom_folder.back() == '/') rom_folder.pop_back();
  }
  if (!eventsFile.empty() && !read_event_script(eventsFile, event_script, error)) return CommandLine::Error;
  return CommandLine::Run;
}
