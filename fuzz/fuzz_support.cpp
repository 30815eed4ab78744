#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ws/machine.h"
#include "host/common/machine_saves.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/platform/platform.h"

void fuzz_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/kest-fuzz-XXXXXX";
  if (mkdtemp(dir) && chdir(dir) == 0) {
    // save files of the runs land here
  }
  platform_options.headless = true;
  platform_init();
}

bool fuzz_start_machine(const std::vector<uint8_t>& image) {
  fuzz_stop_machine();
  // As kest starts a run.
  kest::PowerOnData power;
  power.image = image;
  if (run_console().powerOn(power) != kest::PowerOnResult::Started) return false;
  platform_start_run();
  machine_saves_load(run_console());
  run_console().reset();
  return true;
}

void fuzz_stop_machine() {
  if (!run_console().running()) return;
  machine_saves_write_at_exit(run_console());
  run_console().powerOff();
}

void fuzz_forget_saves() {
  unlink("swan.eep");
  // The cartridge save's path, as the last machine with save memory made it.
  if (sram_path[0]) unlink(sram_path);
}
