// Running the real programs from tests: arguments as a vector (never a shell),
// captured output, exit status, a time limit.
#pragma once
#include <string>
#include <vector>

struct RunResult {
  int status = -1;      // exit status, or 128 + signal number
  bool timedOut = false;
  std::string out;      // standard output
  std::string err;      // standard error
};

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME pointing into home (home/config,
// home/data), which every program run from the tests gets unless the test
// gives its own: kest then keeps its files in home/data/kest/.
std::vector<std::string> test_home_environment(const std::string& home);

// Runs program with args in directory cwd (empty: the current one), with the
// extra environment entries "NAME=value" added. stdin is /dev/null.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd = "", int timeoutSeconds = 120,
                      const std::vector<std::string>& env = {});

// The same for the kest binary of this build.
RunResult run_kest(const std::vector<std::string>& args, const std::string& cwd = "",
                   int timeoutSeconds = 120, const std::vector<std::string>& env = {});

// kest with some of its standard descriptors (0, 1, 2) closed; what the
// others carry is captured as run_kest does.
RunResult run_kest_with_closed(const std::vector<int>& closed, const std::vector<std::string>& args,
                               const std::string& cwd = "", int timeoutSeconds = 120);

// Starts program in the background and returns its pid; output goes to the
// given files (empty: /dev/null).
int spawn_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::string& outFile, const std::string& errFile);
// Waits for pid; returns its status as in RunResult (-1 on timeout, after killing it).
int wait_program(int pid, int timeoutSeconds);
