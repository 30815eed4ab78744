// Running kest under the limits that make save writes fail: a file-size
// limit (as a full disk does) or a directory the process may not write.
#pragma once
#include <string>
#include <vector>

#include "support/process.h"

struct Limits {
  long fileSizeLimit = -1;  // bytes (RLIMIT_FSIZE); -1: none
  // Run as the unprivileged user "nobody" when the tests run as root, for
  // whom directory permissions would not apply.
  bool unprivileged = false;
};

// peakRssKb, when given, receives the child's peak resident set size.
RunResult run_kest_limited(const std::vector<std::string>& args, const std::string& cwd,
                           const Limits& limits, int timeoutSeconds = 120, long* peakRssKb = nullptr);
