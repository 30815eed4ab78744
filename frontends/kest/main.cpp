// kest: the whole life of one run. Banner, command line, platform set-up,
// image loading, the machine, the frame loop until the player quits, the run
// report, and the shut-down that writes the save files.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/ws/owner_data.h"
#include "frontends/kest/mmu_hack.h"
#include "frontends/kest/options.h"
#include "frontends/kest/output_paths.h"
#include "frontends/kest/run_report.h"
#include "frontends/kest/trace_file.h"
#include "host/common/atomic_write.h"
#include "host/common/files.h"
#include "host/common/home_folders.h"
#include "host/common/host_clock.h"
#include "host/common/input_replay.h"
#include "host/common/machine_saves.h"
#include "host/common/printable.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/common/sound_ring.h"
#include "host/common/standard_descriptors.h"
#include "host/common/state_files.h"
#include "host/common/wav_writer.h"
#include "host/config/settings.h"
#include "host/platform/buttons.h"
#include "host/platform/frame_pacing.h"
#include "host/platform/platform.h"

#ifdef KEST_SKIP_FSYNC
#error "the player always syncs what it writes; KEST_SKIP_FSYNC is for fuzz builds only"
#endif

namespace {

constexpr int EXIT_BAD_IMAGE = 1;
constexpr int EXIT_USAGE = 2;
// A save, or a file the run was asked to write, could not be written.
constexpr int EXIT_NOT_WRITTEN = 1;

// The files of the host options, opened before anything is set up so that
// a bad one ends the run at once; each failure has printed its line.
bool open_run_files(const KestOptions& o) {
  if (o.playInputPath && !input_play_open(o.playInputPath)) return false;
  if (o.recordInputPath && !input_record_open(o.recordInputPath)) return false;
  if (o.tracePath && !trace_file_open(o.tracePath)) return false;
  return true;
}

// The owner fields were checked by the parser, so they encode here.
void apply_owner_data(const KestOptions& o, kest::Console& console) {
  uint8_t name[OWNER_NAME_LENGTH];
  uint8_t birthday[OWNER_BIRTHDAY_LENGTH];
  const bool hasName = o.ownerName && owner_encode_name(o.ownerName, name);
  const bool hasBirthday = o.ownerBirthday && owner_encode_birthday(o.ownerBirthday, birthday);
  console.setOwner(hasName ? name : nullptr, hasBirthday ? birthday : nullptr);
}

// The config file: --config FILE (which must exist), else kest.ini in the
// config folder (portable: beside the binary), which need not.
bool read_config(const KestOptions& o) {
  if (o.configPath) return settings_load(o.configPath, true);
  const HomeFolders folders = home_folders_find(o.portable);
  // Without a home folder there is no config folder: the defaults.
  if (folders.config.empty()) return true;
  return settings_load(home_config_file(folders).c_str(), false);
}

int write_config(const char* path) {
  std::string file;
  if (path) {
    file = path;
  } else {
    const HomeFolders folders = home_folders_find(false);
    if (folders.config.empty()) {
      std::fprintf(stderr, "kest: no home folder (HOME unset); name the file: --write-config FILE\n");
      return EXIT_USAGE;
    }
    if (!home_make_folder(folders.config)) return EXIT_NOT_WRITTEN;
    file = home_config_file(folders);
  }
  return settings_write_defaults(file.c_str()) ? 0 : EXIT_NOT_WRITTEN;
}

// The player's boot ROM, read whole: the console then starts through it.
// One that cannot be used is said in one line and the console starts at
// the cartridge, as without one (an empty image).
std::vector<uint8_t> read_boot_rom(const char* path) {
  if (!path || !path[0]) return {};
  std::FILE* f = std::fopen(path, "rb");
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "kest: cannot read boot ROM %s: %s; starting without it\n", printable(path).c_str(),
                 f ? "not a regular file" : std::strerror(errno));
    if (f) std::fclose(f);
    return {};
  }
  std::vector<uint8_t> image(kest::COLOUR_BOOT_ROM_SIZE + 1);
  image.resize(std::fread(image.data(), 1, image.size(), f));
  std::fclose(f);
  if (image.size() != kest::MONO_BOOT_ROM_SIZE && image.size() != kest::COLOUR_BOOT_ROM_SIZE) {
    std::fprintf(stderr, "kest: boot ROM %s is not 4 KiB or 8 KiB (%lld bytes); starting without it\n",
                 printable(path).c_str(), static_cast<long long>(st.st_size));
    return {};
  }
  return image;
}

void write_outputs(const KestOptions& o) {
  if (platform_options.screenshotPath) platform_save_screenshot(platform_options.screenshotPath);
  const std::span<uint8_t> ram = run_console().internalRam();
  if (o.dumpRamPath && !ram.empty()) write_file_atomically(o.dumpRamPath, ram.data(), ram.size());
}

}  // namespace

int main(int argc, char** argv) {
  open_missing_standard_descriptors();
  std::printf("KEST Beta1 - Quorbel edition\n");
  if (argc < 2) {
    std::printf("\nnot enough arguments\n");
    print_usage(argv[0]);
    return 1;
  }
  if (wants_help(argc, argv)) {
    print_usage(argv[0]);
    return 0;
  }
  if (wants_config_written(argc, argv)) return write_config(argc == 3 ? argv[2] : nullptr);
  KestOptions o;
  // The config file gives the options' starting values; the command line
  // then overrides them.
  find_config_options(argc, argv, &o);
  if (!read_config(o)) return EXIT_USAGE;
  apply_settings(&o);
  if (!parse_options(argc, argv, &o)) return EXIT_USAGE;
  if (!outputs_are_separate(o)) return EXIT_USAGE;
  if (!open_run_files(o)) {
    input_replay_close();
    return EXIT_USAGE;
  }

  // Under a file-size limit a save write must fail (EFBIG) and be reported
  // with the old save kept, not end the run by SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  platform_init();
  if (platform_options.wavPath && !wav_is_open()) std::exit(EXIT_USAGE);
  // The player's starting volume, stepped from there by the volume keys.
  volume = settings().volume;
  platform_set_volume(volume, volume);

  std::printf("Speed: %d Mhz, Frameskip: %d\n", o.speed, o.frameSkip);
  FrameSkip = o.frameSkip;
  if (hack_the_mmu() == 0)
    std::printf("Patching MMU ... OK!\n");
  else
    std::printf("Patching MMU ... FAILED :(\n");

  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (!load_rom(o.image, &image, &size)) {
    std::printf("ERROR: File %s is not valid.\n", printable(o.image).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "kest: %s: %s\n", printable(o.image).c_str(), load_rom_failure_reason());
    // On a desktop nothing replaces the process, so the status must say it.
    std::exit(EXIT_BAD_IMAGE);
  }
  // The files of this player and this cartridge: the data folder made, the
  // save names taken from the image, and saves an older version left in the
  // working directory moved in, all before the machine reads them.
  home_folders_use(home_folders_find(o.portable));
  home_set_cartridge(o.image, image, size);
  home_pick_up_old_saves();
  const std::vector<uint8_t> bootRom = read_boot_rom(o.bootRomPath);
  kest::PowerOnData power;
  power.image = {image, size};
  if (o.scheme >= 0) power.scheme = static_cast<kest::MonoScheme>(o.scheme);
  // A cartridge clock starts from the host's local time (or the one asked
  // for) and runs with the emulated time from there.
  power.clockHostTime = o.clockGiven ? o.clockStart : host_local_clock_time();
  power.bootRom = bootRom;
  kest::Console& console = run_console();
  const kest::PowerOnResult powered = console.powerOn(power);
  // The console runs on a copy of its own.
  std::free(image);
  if (powered != kest::PowerOnResult::Started) {
    std::fprintf(stderr, "kest: %s\n", kest::power_on_result_text(powered));
    std::exit(EXIT_BAD_IMAGE);
  }
  // The run report's GPU time is the time spent drawing, on the platform's
  // clock. The headless clock stands still within a pass (it moves a whole
  // frame at each), so drawing there always takes 0 ms: it is not read for
  // every line.
  if (!platform_options.headless) console.setDrawingClock(platform_clock_ms);
  if (trace_file()) console.traceTo(trace_file(), o.traceFirst, o.traceLast);
  // The screen blank, the sound let out, the save files read into the console.
  platform_start_run();
  machine_saves_load(console);
  // After the console has read swan.eep, so that the end of the run saves it.
  apply_owner_data(o, console);
  console.reset();
  // A refused state ends the run before anything is saved, so the save
  // files stay as they were.
  if (o.loadStatePath && !save_state_read(o.loadStatePath)) std::exit(EXIT_USAGE);

  const uint64_t start = platform_clock_ms();
  // "--frames 0" runs no frame at all; the frame loop would emulate one
  // before it first reads the buttons.
  if (platform_options.frameLimit != 0) {
    while (SWAN_Loop() == 0) {
      // Save data the game has changed reaches its file within a second.
      machine_saves_tick(console, platform_clock_ms());
    }
  }
  const uint64_t end = platform_clock_ms();
  console.traceTo(nullptr, 0, 0);
  trace_file_close();

  // Before the shut-down, so the state is that of the last frame emulated.
  const bool stateSaved = !o.saveStatePath || save_state_write(o.saveStatePath);

  print_run_report(o.image, o.speed, FrameSkip, end - start, console);
  sound_ring_report();
  write_outputs(o);

  machine_saves_write_at_exit(console);
  console.powerOff();
  input_replay_close();
  // The WAV recording ends here rather than in the exit hook, so that a
  // failure to finish it still reaches the exit status.
  platform_shut_down();
  std::printf("Exiting...\n");
  const bool allWritten = stateSaved && save_files_written() && !run_outputs_failed();
  return allWritten ? 0 : EXIT_NOT_WRITTEN;
}
