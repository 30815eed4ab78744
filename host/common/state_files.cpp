// State files: written atomically, read whole and checked before anything
// of the machine changes.
#include "host/common/state_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/common/regular_file.h"
#include "host/common/run_console.h"
#include "host/common/sound_ring.h"
#include "host/platform/frame_pacing.h"

namespace {

char lastRefusal[128];

bool refuse(const char* path, const char* reason) {
  std::fprintf(stderr, "kest: cannot load state %s: %s\n", printable(path).c_str(), reason);
  std::snprintf(lastRefusal, sizeof lastRefusal, "%s", reason);
  return false;
}

// The whole file, or false with *reason set. A FIFO or device is refused
// rather than waited on.
bool read_whole_file(const char* path, std::vector<uint8_t>* out, const char** reason) {
  std::FILE* f = fopen_regular(path, reason);
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  // A state is a few hundred KiB; anything much longer is not one, and is
  // not read to the end.
  const size_t limit = run_console().stateSize() + 1;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->insert(out->end(), chunk, chunk + n);
    if (out->size() > limit) break;
  }
  const bool ok = !std::ferror(f);
  if (!ok) *reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

}  // namespace

bool save_state_write(const char* path) {
  const kest::Console& console = run_console();
  const size_t size = console.stateSize();
  if (size == 0) {
    std::fprintf(stderr, "kest: cannot save state %s: no cartridge is running\n", printable(path).c_str());
    note_output_failure();
    return false;
  }
  std::vector<uint8_t> file(size);
  console.saveState(file);
  return write_file_atomically(path, file.data(), file.size()) != 0;
}

const char* save_state_refusal() { return lastRefusal; }

bool save_state_read(const char* path) {
  kest::Console& console = run_console();
  if (console.stateSize() == 0) return refuse(path, "no cartridge is running");
  std::vector<uint8_t> file;
  const char* unreadable = nullptr;
  if (!read_whole_file(path, &file, &unreadable)) return refuse(path, unreadable);
  char reason[128];
  if (!console.loadState(file, reason, sizeof reason)) return refuse(path, reason);
  state_loaded_into_machine();
  return true;
}

void state_loaded_into_machine() {
  sound_ring_drop_queued();
  frame_pacing_one_frame_due();
}
