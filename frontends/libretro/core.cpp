// Kest as a libretro core: the front end (RetroArch or another) loads the
// image, calls retro_run once per frame and takes the picture and the sound;
// the frame interface (core/console) runs the console beneath. What a desktop
// run keeps in files the front end keeps here too: the cartridge's save
// through SAVE_RAM, a cartridge clock's record through RTC, states through
// retro_serialize; the console's own EEPROM
// is the one file the core writes itself.
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/ws/owner_data.h"
#include "core_options.h"
#include "eeprom_file.h"
#include "host/common/files.h"
#include "host/common/host_clock.h"
#include "input_map.h"

namespace {

using kest::PICTURE_COLUMNS;
using kest::PICTURE_ROWS;

constexpr const char* CORE_NAME = "Kest";
constexpr const char* CORE_VERSION = "Beta1";
constexpr const char* EXTENSIONS = "ws|wsc|pc2";
// The console's own EEPROM is written back within a second of a change.
constexpr uint64_t EEPROM_CHECK_FRAMES = 75;
// On-screen messages for a refused image stay about three seconds.
constexpr unsigned MESSAGE_FRAMES = 225;
// In the address space the achievement and cheat tools see: internal RAM
// at 0, the cartridge SRAM in the bank-1 window.
constexpr size_t SRAM_WINDOW = 0x10000;
constexpr unsigned ROTATION_TURNED = 1;  // a quarter anticlockwise
constexpr unsigned ROTATION_LEVEL = 0;
constexpr unsigned char ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};

retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

kest::Console console;
CoreSettings settings;
bool optionsAnnounced = false;
bool turned = false;
bool xrgb8888 = true;

uint32_t picture[PICTURE_ROWS * PICTURE_COLUMNS];
uint32_t previousPicture[PICTURE_ROWS * PICTURE_COLUMNS];
bool previousValid = false;
uint16_t picture565[PICTURE_ROWS * PICTURE_COLUMNS];

// A cartridge clock's record, as the front end keeps it (RETRO_MEMORY_RTC):
// refreshed after every frame, and put back into the clock when the front
// end has written into it (which it does after loading the game).
uint8_t clockMemory[kest::CLOCK_RECORD_SIZE];
uint8_t clockPublished[kest::CLOCK_RECORD_SIZE];

std::string eepromPath;
std::vector<uint8_t> eepromSaved;  // the file's bytes as last read or written
uint64_t lastEepromCheck = 0;
bool eepromFailureSaid = false;

void log_line(retro_log_level level, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (logPrintf) {
    logPrintf(level, "[Kest] %s\n", text);
  } else {
    std::fprintf(stderr, "[Kest] %s\n", text);
  }
}

void show_message(const char* text) {
  retro_message message = {text, MESSAGE_FRAMES};
  if (environment) environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

void refuse_image(const char* what, const char* reason) {
  char text[512];
  std::snprintf(text, sizeof text, "Kest cannot run %s: %s", what, reason);
  log_line(RETRO_LOG_ERROR, "%s", text);
  show_message(text);
}

void publish_clock() {
  if (console.clockRecord(clockMemory)) std::memcpy(clockPublished, clockMemory, sizeof clockMemory);
}

// The front end's clock file, once it has put it into the clock memory: the
// clock is set off from the host's time by what it holds. Bytes that are
// not a record (another core's file) leave the clock on the host's time.
void take_front_end_clock() {
  if (!console.hasClock() || std::memcmp(clockMemory, clockPublished, sizeof clockMemory) == 0) return;
  if (!console.setClockRecord(clockMemory))
    log_line(RETRO_LOG_WARN, "the clock memory given is not a Kest clock record; the clock shows the host's time");
  publish_clock();
}

const char* folder_for_eeprom() {
  const char* folder = nullptr;
  if (environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &folder) && folder && *folder) return folder;
  folder = nullptr;
  if (environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &folder) && folder && *folder) return folder;
  return nullptr;
}

void write_eeprom_if_changed() {
  if (eepromPath.empty() || !console.running()) return;
  const std::span<uint8_t> now = console.internalEeprom();
  if (eepromSaved.size() == now.size() && std::memcmp(eepromSaved.data(), now.data(), now.size()) == 0)
    return;
  // A failed write keeps the old copy, so the next check tries again; the
  // reason is said once until a write succeeds.
  std::string reason;
  if (eeprom_file_write(eepromPath, now, &reason)) {
    eepromSaved.assign(now.begin(), now.end());
    eepromFailureSaid = false;
  } else if (!eepromFailureSaid) {
    log_line(RETRO_LOG_WARN, "cannot write %s: %s", eepromPath.c_str(), reason.c_str());
    eepromFailureSaid = true;
  }
}

// The owner's name from the front end's user name: the characters the
// console has (letters, digits, space), at most 16 of them.
bool owner_name_from_user_name(uint8_t out[OWNER_NAME_LENGTH]) {
  const char* user = nullptr;
  if (!environment(RETRO_ENVIRONMENT_GET_USERNAME, &user) || !user || !*user) return false;
  char name[OWNER_NAME_LENGTH + 1] = {};
  int n = 0;
  for (const char* c = user; *c && n < OWNER_NAME_LENGTH; ++c) {
    const bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
    const bool digit = *c >= '0' && *c <= '9';
    if (letter || digit || *c == ' ') name[n++] = *c;
  }
  if (std::strcmp(name, user) != 0)
    log_line(RETRO_LOG_INFO, "owner name \"%s\" from the user name \"%s\"", name, user);
  return n > 0 && owner_encode_name(name, out);
}

bool owner_birthday(uint8_t out[OWNER_BIRTHDAY_LENGTH]) {
  if (!settings.birthYear || !settings.birthMonth || !settings.birthDay) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", settings.birthYear, settings.birthMonth, settings.birthDay);
  if (owner_encode_birthday(text, out)) return true;
  log_line(RETRO_LOG_WARN, "owner birthday %s is not a date; left as it was", text);
  return false;
}

retro_game_geometry geometry() {
  retro_game_geometry g = {};
  g.base_width = PICTURE_COLUMNS;
  g.base_height = PICTURE_ROWS;
  g.max_width = PICTURE_COLUMNS;
  g.max_height = PICTURE_ROWS;
  // Square pixels. The aspect is the one shown: RetroArch turns the picture
  // but keeps the aspect it is given, so a turned picture says 144:224.
  g.aspect_ratio = turned ? static_cast<float>(PICTURE_ROWS) / PICTURE_COLUMNS
                          : static_cast<float>(PICTURE_COLUMNS) / PICTURE_ROWS;
  return g;
}

// Sets the picture's turn and the controls that go with it; tellGeometry is
// false at load time, when the front end asks for the geometry itself.
void apply_rotation(bool tellGeometry) {
  const bool vertical = console.verticalCartridge();
  turned = settings.rotation == Rotation::Vertical || (settings.rotation == Rotation::Auto && vertical);
  const unsigned rotation = turned ? ROTATION_TURNED : ROTATION_LEVEL;
  environment(RETRO_ENVIRONMENT_SET_ROTATION, const_cast<unsigned*>(&rotation));
  if (tellGeometry) {
    retro_game_geometry g = geometry();
    environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &g);
  }
  input_map_describe(environment, turned);
}

void read_settings() { settings = core_options_read(environment); }

// Options changed in the front end's menu take effect at once.
void apply_changed_settings() {
  const CoreSettings before = settings;
  read_settings();
  if (settings.scheme != before.scheme) console.setMonoScheme(settings.scheme);
  if (settings.rotation != before.rotation) apply_rotation(true);
  if (settings.ghosting != before.ghosting) previousValid = false;
  if (settings.ownerFromUserName != before.ownerFromUserName || settings.birthYear != before.birthYear ||
      settings.birthMonth != before.birthMonth || settings.birthDay != before.birthDay) {
    uint8_t name[OWNER_NAME_LENGTH];
    uint8_t birthday[OWNER_BIRTHDAY_LENGTH];
    const bool hasName = settings.ownerFromUserName && owner_name_from_user_name(name);
    const bool hasBirthday = owner_birthday(birthday);
    console.setOwner(hasName ? name : nullptr, hasBirthday ? birthday : nullptr);
  }
}

void announce_memory_map() {
  retro_memory_descriptor descriptors[2] = {};
  unsigned count = 0;
  const std::span<uint8_t> ram = console.internalRam();
  descriptors[count].flags = RETRO_MEMDESC_SYSTEM_RAM;
  descriptors[count].ptr = ram.data();
  descriptors[count].start = 0;
  descriptors[count].len = ram.size();
  ++count;
  // Only SRAM sits in the address space; a cartridge EEPROM is reached
  // through ports.
  const std::span<uint8_t> save = console.cartridgeSave();
  if (console.cartridgeSaveIsSram()) {
    descriptors[count].flags = RETRO_MEMDESC_SAVE_RAM;
    descriptors[count].ptr = save.data();
    descriptors[count].start = SRAM_WINDOW;
    descriptors[count].len = save.size();
    ++count;
  }
  retro_memory_map map = {descriptors, count};
  environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

// The image as kest loads it: the bytes the front end read, or the file
// itself (plain, or the first member of a zip archive) when it gave a path
// only or handed over an archive unopened.
bool load_image(const retro_game_info* game, std::vector<uint8_t>* image) {
  const char* name = game->path ? game->path : "the image";
  const auto* data = static_cast<const uint8_t*>(game->data);
  const bool zipData = data && game->size >= sizeof ZIP_SIGNATURE &&
                       std::memcmp(data, ZIP_SIGNATURE, sizeof ZIP_SIGNATURE) == 0;
  if (data && game->size > 0 && !zipData) {
    image->assign(data, data + game->size);
    return true;
  }
  if (!game->path) {
    refuse_image(name, zipData ? "a zip archive given without its path" : "no data and no path");
    return false;
  }
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (!load_rom(game->path, &bytes, &size)) {
    refuse_image(name, "not a valid image (unreadable, or not between 64 KiB and 16 MiB)");
    return false;
  }
  image->assign(bytes, bytes + size);
  std::free(bytes);
  return true;
}

}  // namespace

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t cb) {
  environment = cb;
  bool noGame = false;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  retro_log_callback log = {};
  if (cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) logPrintf = log.log;
  if (!optionsAnnounced) optionsAnnounced = core_options_announce(cb);
  static const retro_controller_description pads[] = {{"RetroPad", RETRO_DEVICE_JOYPAD}};
  static const retro_controller_info ports[] = {{pads, 1}, {nullptr, 0}};
  cb(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(ports));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { videoRefresh = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audioBatch = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { inputPoll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { inputState = cb; }

RETRO_API void retro_init() {}

RETRO_API void retro_deinit() {
  write_eeprom_if_changed();
  console.powerOff();
  optionsAnnounced = false;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = CORE_NAME;
  info->library_version = CORE_VERSION;
  info->valid_extensions = EXTENSIONS;
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry = geometry();
  info->timing.fps = kest::FRAMES_PER_SECOND;
  info->timing.sample_rate = kest::SAMPLES_PER_SECOND;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset() { console.reset(); }

RETRO_API void retro_run() {
  bool updated = false;
  if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) apply_changed_settings();

  take_front_end_clock();
  inputPoll();
  console.setKeys(input_map_read(inputState, turned));
  console.runFrame();
  publish_clock();

  console.pictureXrgb8888(picture, PICTURE_COLUMNS);
  if (settings.ghosting) {
    // The LCD is slow: what it shows is half this frame, half the last.
    for (size_t i = 0; i < sizeof picture / sizeof *picture; ++i) {
      const uint32_t now = picture[i];
      if (previousValid) picture[i] = (((now ^ previousPicture[i]) & 0xFEFEFEFEu) >> 1) + (now & previousPicture[i]);
      previousPicture[i] = now;
    }
    previousValid = true;
  }
  if (xrgb8888) {
    videoRefresh(picture, PICTURE_COLUMNS, PICTURE_ROWS, PICTURE_COLUMNS * sizeof *picture);
  } else {
    for (size_t i = 0; i < sizeof picture / sizeof *picture; ++i) {
      const uint32_t p = picture[i];
      picture565[i] = static_cast<uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
    }
    videoRefresh(picture565, PICTURE_COLUMNS, PICTURE_ROWS, PICTURE_COLUMNS * sizeof *picture565);
  }

  const std::span<const int16_t> samples = console.samples();
  size_t done = 0;
  const size_t pairs = samples.size() / 2;
  // A front end may take a batch in parts; one that takes nothing ends it.
  while (done < pairs && audioBatch) {
    const size_t taken = audioBatch(samples.data() + 2 * done, pairs - done);
    if (taken == 0) break;
    done += taken;
  }

  if (console.framesRun() - lastEepromCheck >= EEPROM_CHECK_FRAMES) {
    lastEepromCheck = console.framesRun();
    write_eeprom_if_changed();
  }
}

RETRO_API size_t retro_serialize_size() { return console.stateSize(); }

RETRO_API bool retro_serialize(void* data, size_t size) {
  return console.saveState({static_cast<uint8_t*>(data), size});
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  char reason[128];
  if (console.loadState({static_cast<const uint8_t*>(data), size}, reason, sizeof reason)) {
    // A state keeps the tint it was saved with; the option's holds. Its
    // clock is what the front end keeps from now on.
    console.setMonoScheme(settings.scheme);
    publish_clock();
    return true;
  }
  log_line(RETRO_LOG_WARN, "state refused: %s", reason);
  return false;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  if (!game) return false;
  std::vector<uint8_t> image;
  if (!load_image(game, &image)) return false;

  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  xrgb8888 = environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
  if (!xrgb8888) {
    format = RETRO_PIXEL_FORMAT_RGB565;
    if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
      log_line(RETRO_LOG_ERROR, "the front end takes neither XRGB8888 nor RGB565 pictures");
      return false;
    }
  }

  read_settings();
  eepromPath = eeprom_file_path(folder_for_eeprom());
  eepromSaved = eepromPath.empty() ? std::vector<uint8_t>{}
                                   : eeprom_file_read(eepromPath, kest::INTERNAL_EEPROM_SIZE);
  if (eepromPath.empty())
    log_line(RETRO_LOG_WARN, "the front end gives no save or system folder: the console's EEPROM is not kept");

  uint8_t name[OWNER_NAME_LENGTH];
  uint8_t birthday[OWNER_BIRTHDAY_LENGTH];
  kest::PowerOnData data;
  data.image = image;
  data.internalEeprom = eepromSaved;
  data.scheme = settings.scheme;
  data.ownerName = settings.ownerFromUserName && owner_name_from_user_name(name) ? name : nullptr;
  data.ownerBirthday = owner_birthday(birthday) ? birthday : nullptr;
  // A cartridge clock starts from the host's local time; the front end's
  // clock file, written into the clock memory after this, moves it on.
  data.clockHostTime = host_local_clock_time();
  const kest::PowerOnResult result = console.powerOn(data);
  if (result != kest::PowerOnResult::Started) {
    refuse_image(game->path ? game->path : "the image", kest::power_on_result_text(result));
    return false;
  }
  publish_clock();
  lastEepromCheck = 0;
  eepromFailureSaid = false;
  previousValid = false;
  apply_rotation(false);
  announce_memory_map();
  bool achievements = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &achievements);
  log_line(RETRO_LOG_INFO, "%s: %zu KiB, %s, save memory %zu bytes", game->path ? game->path : "image",
           image.size() / 1024, console.verticalCartridge() ? "vertical" : "horizontal",
           console.cartridgeSave().size());
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  write_eeprom_if_changed();
  console.powerOff();
  eepromPath.clear();
  eepromSaved.clear();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API void* retro_get_memory_data(unsigned id) {
  switch (id) {
    case RETRO_MEMORY_SAVE_RAM:
      return console.cartridgeSave().empty() ? nullptr : console.cartridgeSave().data();
    case RETRO_MEMORY_SYSTEM_RAM:
      return console.internalRam().empty() ? nullptr : console.internalRam().data();
    case RETRO_MEMORY_RTC:
      return console.hasClock() ? clockMemory : nullptr;
    default:
      return nullptr;
  }
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  switch (id) {
    case RETRO_MEMORY_SAVE_RAM:
      return console.cartridgeSave().size();
    case RETRO_MEMORY_SYSTEM_RAM:
      return console.internalRam().size();
    case RETRO_MEMORY_RTC:
      return console.hasClock() ? sizeof clockMemory : 0;
    default:
      return 0;
  }
}
