// The player's folders: finding them, making the data folder, the save
// names that belong to one cartridge, and the one-time move of the saves
// that older versions left in the working directory.
#include "host/common/home_folders.h"

#include <pwd.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/common/save_files.h"

namespace {

constexpr const char* SRAM_SUFFIX = ".srm";
constexpr const char* INTERNAL_EEPROM_NAME = "swan.eep";
constexpr const char* SCREENSHOT_FOLDER = "screenshots/";
constexpr int MAX_SCREENSHOT_NUMBER = 999;
constexpr int STATE_SLOT_COUNT = 10;
// 255 bytes of a file name less "-1a2b3c4d.srm".
constexpr size_t MAX_STEM_BYTES = 255 - 13;
// The convention asks for folders only their owner can enter.
constexpr mode_t FOLDER_MODE = 0700;

std::string dataFolder;  // "" until home_folders_use: the working directory
std::string gameStem;    // the image's name without folder and extension (cut to fit)
std::string oldStem;     // the same, uncut: the name older versions gave its saves

std::string with_slash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// An absolute path from the environment, "" when unset, empty or relative.
std::string absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return "";
  return value;
}

std::string home_directory() {
  std::string home = absolute_from_env("HOME");
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The XDG folder named by variable, or HOME/fallback; "" when neither exists.
std::string xdg_folder(const char* variable, const char* fallback) {
  std::string base = absolute_from_env(variable);
  if (base.empty()) {
    const std::string home = home_directory();
    if (home.empty()) return "";
    base = with_slash(home) + fallback;
  }
  return with_slash(base) + "kest/";
}

// mkdir -p: each missing folder of path made in turn.
bool make_folders(const std::string& path, int* err) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), FOLDER_MODE) != 0 && errno != EEXIST) {
      *err = errno;
      return false;
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *err = ENOTDIR;
    return false;
  }
  return true;
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) out->insert(out->end(), block, block + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Moves an old save to its new place: a rename within one file system, else
// a copy written safely and the old file removed once the copy is in place.
void move_old_save(const std::string& from, const std::string& to) {
  if (!is_regular_file(from) || exists(to) || same_file(from, to)) return;
  struct stat st;
  if (lstat(from.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A save the player keeps elsewhere through a link stays there: the new
    // place links to the same file (by its absolute path, as a relative
    // link would point elsewhere from the data folder).
    char target[4096];
    if (!realpath(from.c_str(), target) || symlink(target, to.c_str()) != 0) {
      std::fprintf(stderr, "kest: cannot move the old save %s to %s: %s\n", printable(from.c_str()).c_str(),
                   printable(to.c_str()).c_str(), std::strerror(errno));
      return;
    }
    unlink(from.c_str());
  } else if (rename(from.c_str(), to.c_str()) != 0) {
    std::vector<uint8_t> bytes;
    if (errno != EXDEV || !read_whole(from, &bytes)) {
      std::fprintf(stderr, "kest: cannot move the old save %s to %s: %s\n", printable(from.c_str()).c_str(),
                   printable(to.c_str()).c_str(), std::strerror(errno));
      return;
    }
    if (!write_file_atomically(to.c_str(), bytes.data(), bytes.size())) return;
    unlink(from.c_str());
  }
  std::fprintf(stderr, "kest: moved the save %s from the working directory to %s\n",
               printable(from.c_str()).c_str(), printable(to.c_str()).c_str());
}

}  // namespace

std::string executable_folder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return "";
  slash[1] = '\0';
  return path;
}

bool portable_config_beside_binary() {
  const std::string folder = executable_folder();
  return !folder.empty() && is_regular_file(folder + CONFIG_FILE_NAME);
}

HomeFolders home_folders_find(bool portable) {
  HomeFolders f;
  f.portable = portable || portable_config_beside_binary();
  if (f.portable) {
    f.config = f.data = executable_folder();
    return f;
  }
  f.config = xdg_folder("XDG_CONFIG_HOME", ".config");
  f.data = xdg_folder("XDG_DATA_HOME", ".local/share");
  return f;
}

bool home_folders_use(const HomeFolders& folders) {
  int err = 0;
  if (folders.data.empty()) {
    std::fprintf(stderr, "kest: no home folder (HOME unset); save files go to the working directory\n");
  } else if (folders.data.size() >= static_cast<size_t>(SAVE_PATH_SIZE) / 2) {
    std::fprintf(stderr, "kest: the data folder's path is too long; save files go to the working directory\n");
  } else if (!make_folders(folders.data, &err)) {
    std::fprintf(stderr, "kest: cannot make the data folder %s: %s; save files go to the working directory\n",
                 printable(folders.data.c_str()).c_str(), std::strerror(err));
  } else {
    dataFolder = folders.data;
    std::snprintf(boot_path, SAVE_PATH_SIZE, "%s", dataFolder.c_str());
    std::snprintf(save_dir, SAVE_PATH_SIZE, "%s", dataFolder.c_str());
    return true;
  }
  dataFolder.clear();
  boot_path[0] = save_dir[0] = '\0';
  return false;
}

bool home_make_folder(const std::string& path) {
  int err = 0;
  if (make_folders(path, &err)) return true;
  std::fprintf(stderr, "kest: cannot make the folder %s: %s\n", printable(path.c_str()).c_str(), std::strerror(err));
  return false;
}

std::string home_config_file(const HomeFolders& folders) {
  return folders.config.empty() ? std::string(CONFIG_FILE_NAME) : folders.config + CONFIG_FILE_NAME;
}

void home_folders_reset() {
  dataFolder.clear();
  gameStem.clear();
  oldStem.clear();
  boot_path[0] = save_dir[0] = roms_name[0] = '\0';
}

uint32_t home_cartridge_crc(const uint8_t* image, uint32_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(crc32(crc, image, static_cast<uInt>(size)));
}

bool home_set_cartridge(const char* imagePath, const uint8_t* image, uint32_t size) {
  gameStem.clear();
  oldStem.clear();
  if (!set_roms_name(imagePath)) return false;
  gameStem = oldStem = roms_name;
  // A file name holds at most 255 bytes; the checksum and extension take 13,
  // so a longer name is cut (at a whole UTF-8 character), the checksum
  // keeping it apart from others that start alike.
  if (gameStem.size() > MAX_STEM_BYTES) {
    size_t cut = MAX_STEM_BYTES;
    while (cut > 0 && (static_cast<uint8_t>(gameStem[cut]) & 0xC0) == 0x80) --cut;
    gameStem.resize(cut);
  }
  // Given as a file name of its own, so the one length check sees the whole
  // name; the ".srm" it carries is taken off again as the extension.
  char named[SAVE_PATH_SIZE + 16];
  std::snprintf(named, sizeof named, "%s-%08x%s", gameStem.c_str(), home_cartridge_crc(image, size), SRAM_SUFFIX);
  return set_roms_name(named) != 0;
}

void home_pick_up_old_saves() {
  if (dataFolder.empty()) return;  // the saves are still kept here
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return;
  const std::string here = with_slash(cwd);
  move_old_save(here + INTERNAL_EEPROM_NAME, dataFolder + INTERNAL_EEPROM_NAME);
  if (!roms_name[0] || oldStem.empty()) return;
  move_old_save(here + oldStem + SRAM_SUFFIX, dataFolder + roms_name + SRAM_SUFFIX);
  // The state slots too; a state knows its cartridge, so one of another
  // cartridge of the same name is refused when loaded, as before.
  for (int slot = 0; slot < STATE_SLOT_COUNT; ++slot) {
    const std::string suffix = ".st" + std::to_string(slot);
    move_old_save(here + oldStem + suffix, dataFolder + roms_name + suffix);
  }
}

const char* home_game_name() { return gameStem.c_str(); }

const char* home_short_path(const char* path) {
  if (!dataFolder.empty() && std::strncmp(path, dataFolder.c_str(), dataFolder.size()) == 0)
    return path + dataFolder.size();
  return path;
}

bool home_next_screenshot_path(char* out, int size) {
  const std::string folder = (dataFolder.empty() ? std::string() : dataFolder + SCREENSHOT_FOLDER);
  int err = 0;
  if (!folder.empty() && !make_folders(folder, &err)) {
    std::fprintf(stderr, "kest: screenshot not saved: cannot make %s: %s\n", printable(folder.c_str()).c_str(),
                 std::strerror(err));
    return false;
  }
  const std::string stem = gameStem.empty() ? "kest" : gameStem;
  for (int n = 1; n <= MAX_SCREENSHOT_NUMBER; ++n) {
    const int len = std::snprintf(out, static_cast<size_t>(size), "%s%s-%03d.png", folder.c_str(), stem.c_str(), n);
    if (len < 0 || len >= size) break;
    if (!exists(out)) return true;
  }
  std::fprintf(stderr, "kest: screenshot not saved: no free name %s-001.png to -%03d.png\n",
               printable((folder + stem).c_str()).c_str(), MAX_SCREENSHOT_NUMBER);
  return false;
}
