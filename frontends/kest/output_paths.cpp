/*
 * Gathers a run's named input and output paths into two lists and compares them pair by pair
 * through the file system rather than as text. outputs_are_separate stops at the first clash;
 * same_file settles each pair and turns to future_location when neither path exists yet. The files
 * themselves are not opened or created here, so the answer describes the file system only as it
 * stands at the call.
 */
#include "frontends/kest/output_paths.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/printable.h"
#include "host/platform/platform.h"

namespace {

struct NamedFile {
  const char* what;  // the option, or "the image"
  const char* path;
};

// Where a file that does not exist yet would be made: its folder's real
// path and its name.
std::string future_location(const char* path) {
  const std::string p = path;
  const size_t slash = p.rfind('/');
  // "a.wav" is looked up in ".", "out/a.wav" in "out", and "/a.wav" in "/", because cutting at
  // slash 0 would leave an empty folder name.
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  char real[PATH_MAX];
  // When the folder cannot be resolved the path stays as given, so two such paths match only if
  // spelled alike.
  if (!realpath(dir.c_str(), real)) return p;
  return std::string(real) + "/" + name;
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  const bool aExists = stat(a, &sa) == 0;
  const bool bExists = stat(b, &sb) == 0;
  // A file that exists cannot be the one that is still to be made.
  if (aExists != bExists) return false;
  if (!aExists) return future_location(a) == future_location(b);
  // Devices and pipes (/dev/null, /dev/stdout) may take several outputs.
  if (!S_ISREG(sa.st_mode)) return false;
  // Device and inode together identify a file, so hard links match; symbolic links were already
  // followed by stat.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool outputs_are_separate(const KestOptions& o) {
  // Added without a null test, unlike the optional inputs, so the caller must have an image path
  // by now.
  std::vector<NamedFile> inputs = {{"the image", o.image}};
  if (o.playInputPath) inputs.push_back({"the --play-input file", o.playInputPath});
  if (o.loadStatePath) inputs.push_back({"the --load-state file", o.loadStatePath});
  std::vector<NamedFile> outputs;
  auto add_output = [&](const char* option, const char* path) {
    if (path) outputs.push_back({option, path});
  };
  add_output("--wav", platform_options.wavPath);
  add_output("--screenshot", platform_options.screenshotPath);
  add_output("--trace", o.tracePath);
  add_output("--dump-ram", o.dumpRamPath);
  add_output("--record-input", o.recordInputPath);
  add_output("--save-state", o.saveStatePath);

  for (size_t i = 0; i < outputs.size(); ++i) {
    for (const NamedFile& in : inputs) {
      if (!same_file(outputs[i].path, in.path)) continue;
      std::fprintf(stderr, "kest: %s %s is %s; it is not overwritten (nothing was written)\n", outputs[i].what,
                   printable(outputs[i].path).c_str(), in.what);
      return false;
    }
    // Looking only at earlier outputs tests each pair once and never an output against itself.
    for (size_t j = 0; j < i; ++j) {
      if (!same_file(outputs[i].path, outputs[j].path)) continue;
      std::fprintf(stderr, "kest: %s and %s name the same file %s (nothing was written)\n", outputs[j].what,
                   outputs[i].what, printable(outputs[i].path).c_str());
      return false;
    }
  }
  return true;
}
