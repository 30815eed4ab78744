// Save-data files: raw memory images, read when the machine is created and
// written when it shuts down. Writes go to a temporary file in the same
// directory that is synced and then renamed over the old save, so a full disk,
// a read-only folder or a crash halfway leaves the previous save as it was.
#include "kest/common/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char boot_path[SAVE_PATH_SIZE];
char save_dir[SAVE_PATH_SIZE];
char roms_name[SAVE_PATH_SIZE];
char sram_path[SAVE_PATH_SIZE];

namespace {

constexpr const char* SRAM_SUFFIX = ".srm";
// Room for the temporary name's suffix next to a full-length path.
constexpr const char* TEMP_SUFFIX = ".tmp-XXXXXX";

// Set when the image's name was too long to make a save-file name of.
bool romsNameUnusable = false;

// Joins the parts into out (SAVE_PATH_SIZE bytes); false when they do not fit.
bool join_path(char* out, const char* a, const char* b, const char* c = "") {
  int n = std::snprintf(out, SAVE_PATH_SIZE, "%s%s%s", a, b, c);
  return n >= 0 && n < SAVE_PATH_SIZE;
}

int load_file(const char* path, void* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  int fd = open(path, O_RDONLY);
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

bool write_all(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The directory part of path ("." when there is none), for syncing the rename.
void sync_directory_of(const char* path) {
  char dir[SAVE_PATH_SIZE];
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(dir, ".");
  } else if (slash == path) {
    std::strcpy(dir, "/");
  } else {
    size_t len = static_cast<size_t>(slash - path);
    std::memcpy(dir, path, len);
    dir[len] = '\0';
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

mode_t creation_mode() {
  // Save files are created 0666 less the process's file-creation mask;
  // mkstemp makes 0600, so the mode is set explicitly.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Set while the last write of that file failed: the save data is written
// again every second while the game keeps changing it, and a full disk or a
// read-only folder is reported once, not at every try.
bool cfgFailureReported = false;
bool memFailureReported = false;

// `reported` (may be null: always report) keeps a repeated failure quiet.
int save_file(const char* path, const void* buffer, size_t size, bool* reported = nullptr) {
  if (!buffer && size != 0) return 0;
  auto fail = [&](int err) {
    if (!reported || !*reported) {
      std::fprintf(stderr, "kest: cannot write save file %s: %s\n", path, std::strerror(err));
    }
    if (reported) *reported = true;
    return 0;
  };
  char temp[SAVE_PATH_SIZE + 16];
  std::snprintf(temp, sizeof temp, "%s%s", path, TEMP_SUFFIX);
  int fd = mkstemp(temp);
  if (fd < 0) return fail(errno);
  bool ok = write_all(fd, static_cast<const uint8_t*>(buffer), size) &&
            fchmod(fd, creation_mode()) == 0 && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp, path) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp);
    return fail(err);
  }
  sync_directory_of(path);
  if (reported) *reported = false;
  return 1;
}

void report_too_long(const char* what) {
  std::fprintf(stderr, "kest: save-file path too long (%s); not used\n", what);
}

bool build_sram_path(bool quiet = false) {
  if (romsNameUnusable) return false;
  if (join_path(sram_path, save_dir, roms_name, SRAM_SUFFIX)) return true;
  sram_path[0] = '\0';
  if (!quiet) report_too_long(roms_name);
  return false;
}

}  // namespace

int write_file_atomically(const char* path, const void* buffer, size_t size) {
  if (std::strlen(path) >= SAVE_PATH_SIZE) {
    report_too_long(path);
    return 0;
  }
  return save_file(path, buffer, size);
}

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
  memFailureReported = false;  // a new cartridge's save: its first failure is news
  return 1;
}

int HAL_Cfg_Load(const char* name, void* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  char path[SAVE_PATH_SIZE];
  if (!join_path(path, boot_path, name)) {
    report_too_long(name);
    return 0;
  }
  return load_file(path, buffer, size);
}

int HAL_Cfg_Save(const char* name, const void* buffer, size_t size) {
  char path[SAVE_PATH_SIZE];
  if (!join_path(path, boot_path, name)) {
    if (!cfgFailureReported) report_too_long(name);
    cfgFailureReported = true;
    return 0;
  }
  return save_file(path, buffer, size, &cfgFailureReported);
}

int HAL_Mem_Load(void* buffer, size_t size) {
  if (!build_sram_path()) return 0;
  return load_file(sram_path, buffer, size);
}

int HAL_Mem_Save(const void* buffer, size_t size) {
  if (!build_sram_path(memFailureReported)) {
    // Tried every second while the game changes its save: said once.
    if (!romsNameUnusable) memFailureReported = true;
    return 0;
  }
  return save_file(sram_path, buffer, size, &memFailureReported);
}
