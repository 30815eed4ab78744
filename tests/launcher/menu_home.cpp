#include "menu_home.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

MenuHome::MenuHome() {
  char resolved[PATH_MAX];
  // Symbolic links are resolved because the recorder reports getcwd(), which has none; if that
  // fails, the unresolved path is kept.
  path_ = realpath(dir_.path().c_str(), resolved) ? resolved : dir_.path();
  for (const char* image : {"fondo.bmp", "fuente.bmp", "flecha.bmp"})
    fs::copy_file(std::string(KESTMENU_IMAGE_DIR) + "/" + image, file(image));
  fs::create_directory(file("roms"));
}

void MenuHome::add_rom(const std::string& name, bool directory) const {
  const std::string p = file("roms/" + name);
  if (directory)
    fs::create_directory(p);
  else
    std::ofstream(p).put('\0');
}

void MenuHome::add_recorder(const std::string& name) const {
  // copy_file throws when the target exists, so a name can be added once per home.
  fs::copy_file(RECORD_ARGS_BINARY, file(name));
  chmod(file(name).c_str(), 0755);
}

void MenuHome::remove_image(const std::string& name) const { fs::remove(file(name)); }

std::vector<std::string> MenuHome::recorded(const std::string& name) const {
  std::vector<std::string> lines;
  std::ifstream in(file(name));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

RunResult MenuHome::run(const std::vector<std::string>& events, const std::vector<std::string>& extraArgs,
                        const std::vector<std::string>& env) const {
  {
    // The block closes the stream, so the events are on disk before the launcher starts.
    std::ofstream script(file("events.txt"));
    for (const auto& e : events) script << e << "\n";
  }
  std::vector<std::string> args = {"--home", path_, "--unpaced", "--events", file("events.txt")};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return run_program(KESTMENU_BINARY, args, "", 30, env);
}

std::string arrow_trace(const std::vector<int>& positions) {
  std::string trace;
  for (int y : positions) trace += "FLECHA: " + std::to_string(y);
  return trace;
}
