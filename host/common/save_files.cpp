// Save-data files: raw memory images, read when the machine is created and
// written when it shuts down (and within a second of the game changing
// them). Writes are atomic (atomic_write.h), so a full disk, a read-only
// folder or a crash halfway leaves the previous save as it was.
#include "host/common/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/common/printable.h"
#include "host/common/regular_file.h"

char boot_path[SAVE_PATH_SIZE];
char save_dir[SAVE_PATH_SIZE];
char roms_name[SAVE_PATH_SIZE];
char sram_path[SAVE_PATH_SIZE];

namespace {

constexpr const char* SRAM_SUFFIX = ".srm";
constexpr const char* CLOCK_SUFFIX = ".rtc";  // as long as SRAM_SUFFIX: the same name room

// Set when the image's name was too long to make a save-file name of.
bool romsNameUnusable = false;

// Joins the parts into out (SAVE_PATH_SIZE bytes); false when they do not fit.
bool join_path(char* out, const char* a, const char* b, const char* c = "") {
  int n = std::snprintf(out, SAVE_PATH_SIZE, "%s%s%s", a, b, c);
  return n >= 0 && n < SAVE_PATH_SIZE;
}

int load_file(const char* path, void* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // The temporaries that killed runs left beside this save go now.
  remove_stale_temporaries(path);
  // A save that is a FIFO or a device would block the start or never end.
  const int fd = open_regular_file(path, nullptr);
  if (fd < 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == size ? 1 : 0;
}

// What the last write of one save file did, so that the save data, written
// again every second while the game keeps changing it, reports a full disk,
// a read-only folder or a protected file once, not at every try.
struct SaveFileState {
  bool failing = false;    // the last write failed: the file is not up to date
  bool reported = false;   // the failure has been reported
  bool readOnlySaid = false;
};

SaveFileState cfgState;
SaveFileState memState;
SaveFileState clockState;

int save_file(const char* path, const void* buffer, size_t size, SaveFileState* state) {
  std::string reason;
  switch (write_atomically(path, buffer, size, &reason)) {
    case WriteOutcome::Written:
      state->failing = state->reported = false;
      return 1;
    case WriteOutcome::ReadOnly:
      // The player protected this save: it stays as it is.
      if (!state->readOnlySaid)
        std::fprintf(stderr, "kest: save file %s is read-only; it is kept as it is and not written\n",
                     printable(path).c_str());
      state->readOnlySaid = true;
      state->failing = false;
      return 0;
    case WriteOutcome::Failed:
      if (!state->reported)
        std::fprintf(stderr, "kest: cannot write save file %s: %s\n", printable(path).c_str(), reason.c_str());
      state->failing = state->reported = true;
      return 0;
  }
  return 0;
}

void report_too_long(const char* what) {
  std::fprintf(stderr, "kest: save-file path too long (%s); not used\n", printable(what).c_str());
}

bool build_sram_path(bool quiet = false) {
  if (romsNameUnusable) return false;
  if (join_path(sram_path, save_dir, roms_name, SRAM_SUFFIX)) return true;
  sram_path[0] = '\0';
  if (!quiet) report_too_long(roms_name);
  return false;
}

// The clock's record beside the cartridge save; false when there is no
// usable name (said with the cartridge save).
bool build_clock_path(char* out) {
  return !romsNameUnusable && join_path(out, save_dir, roms_name, CLOCK_SUFFIX);
}

}  // namespace

int set_roms_name(const char* image_path) {
  const char* base = std::strrchr(image_path, '/');
  base = base ? base + 1 : image_path;
  size_t len = std::strlen(base);
  // The extension is the part from the last dot; a leading dot starts a
  // hidden file's name, not an extension.
  const char* dot = std::strrchr(base, '.');
  if (dot && dot != base) len = static_cast<size_t>(dot - base);
  const size_t room = SAVE_PATH_SIZE - std::strlen(save_dir) - std::strlen(SRAM_SUFFIX) - 1;
  if (len > room || len >= SAVE_PATH_SIZE) {
    roms_name[0] = '\0';
    romsNameUnusable = true;
    std::fprintf(stderr, "kest: image name too long for a save file; the cartridge save is not kept\n");
    return 0;
  }
  std::memcpy(roms_name, base, len);
  roms_name[len] = '\0';
  romsNameUnusable = false;
  memState = {};  // a new cartridge's save: its first failure is news
  clockState = {};
  return 1;
}

int read_console_file(const char* name, void* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  char path[SAVE_PATH_SIZE];
  if (!join_path(path, boot_path, name)) {
    report_too_long(name);
    return 0;
  }
  return load_file(path, buffer, size);
}

int write_console_file(const char* name, const void* buffer, size_t size) {
  char path[SAVE_PATH_SIZE];
  if (!join_path(path, boot_path, name)) {
    if (!cfgState.reported) report_too_long(name);
    cfgState.failing = cfgState.reported = true;
    return 0;
  }
  return save_file(path, buffer, size, &cfgState);
}

int read_cartridge_save(void* buffer, size_t size) {
  if (!build_sram_path()) return 0;
  return load_file(sram_path, buffer, size);
}

int write_cartridge_save(const void* buffer, size_t size) {
  if (!build_sram_path(memState.reported || romsNameUnusable)) {
    // Tried every second while the game changes its save: said once (an
    // unusable image name was said when the image was named).
    memState.failing = memState.reported = true;
    return 0;
  }
  return save_file(sram_path, buffer, size, &memState);
}

int read_clock_record(void* buffer, size_t size) {
  char path[SAVE_PATH_SIZE];
  if (!build_clock_path(path)) return 0;
  return load_file(path, buffer, size);
}

int write_clock_record(const void* buffer, size_t size) {
  char path[SAVE_PATH_SIZE];
  if (!build_clock_path(path)) {
    clockState.failing = clockState.reported = true;
    return 0;
  }
  return save_file(path, buffer, size, &clockState);
}

bool save_files_written() { return !cfgState.failing && !memState.failing && !clockState.failing; }
