// A home directory for one run of the real kestmenu: the build's images,
// an empty "roms/", and whatever ROM names and stand-in programs a test adds.
#pragma once
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

class MenuHome {
 public:
  MenuHome();
  // The home's absolute path, as the launcher resolves it.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // An empty file (or, with directory, a folder) in roms/.
  void add_rom(const std::string& name, bool directory = false) const;
  // Copies the argument-recording stand-in into the home as `name`.
  void add_recorder(const std::string& name) const;
  void remove_image(const std::string& name) const;
  // What the stand-in recorded: "cwd DIR" then "arg VALUE" lines; empty
  // when it never ran. It records into its working directory.
  std::vector<std::string> recorded(const std::string& file = "handover.txt") const;

  // Runs kestmenu unpaced with this home, the event script lines
  // ("PASS EVENT") and extra arguments.
  RunResult run(const std::vector<std::string>& events, const std::vector<std::string>& extraArgs = {},
                const std::vector<std::string>& env = {}) const;

 private:
  TempDir dir_;
  std::string path_;
};

// "FLECHA: %i" for each of the values, without separators, as the list
// screen writes them.
std::string arrow_trace(const std::vector<int>& positions);
