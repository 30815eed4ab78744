/*
 * Runs the demo cartridge inside the test process by pointing the frame loop's global hooks
 * (clock, buttons, volume) either at the platform or at a scripted source. The constructor enters
 * a temporary directory, loads the image, starts the run and then installs the hooks; the
 * destructor ends the run and puts the platform's hooks back. The hooks, the console and the
 * working directory belong to the whole process, so two fixtures must not be alive at once.
 */
#include "machine_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/state/rewind.h"
#include "core/state/save_state.h"
#include "core/ws/frame_loop.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"
#include "host/common/files.h"
#include "host/common/input_replay.h"
#include "host/common/machine_saves.h"
#include "host/common/run_console.h"
#include "host/common/save_files.h"
#include "host/platform/buttons.h"
#include "host/platform/frame_pacing.h"
#include "host/platform/platform.h"

namespace {

uint64_t fakeTick = 1;

uint64_t fake_timer() { return first_ms_of_tick(fakeTick); }

// Reading the buttons is what moves the fake clock: each call adds one tick, so time depends on
// passes and not on the machine's speed.
uint32_t recorded_buttons() {
  ++fakeTick;
  return input_play_buttons(run_machine().framesRendered);
}

void no_volume(int, int) {}

}  // namespace

DemoMachine::DemoMachine(bool platformClock) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
  EXPECT_EQ(chdir(dir_.path().c_str()), 0);
  uint32_t size = 0;
  EXPECT_TRUE(load_rom(rom_path("demo.wsc").c_str(), &image_, &size));
  // With the platform's buttons the keyboard must reach the machine.
  if (!platformClock) {
    EXPECT_TRUE(input_play_open((std::string(KEST_SOURCE_DIR) + "/tests/demo/data/game.txt").c_str()));
  }
  set_roms_name("demo.wsc");
  // As kest starts a run.
  kest::PowerOnData power;
  power.image = {image_, size};
  EXPECT_EQ(run_console().powerOn(power), kest::PowerOnResult::Started);
  platform_start_run();
  machine_saves_load(run_console());
  run_console().reset();
  run_console().rewindForget();
  run_machine().framesRendered = 0;
  run_machine().framesDisplayed = 0;
  tiempoAnterior = 0;
  fakeTick = 1;
  if (platformClock) {
    pacing_clock = platform_clock_ms;
    button_source = platform_read_buttons;
    // One tick behind now, the same gap as 0 against fakeTick 1 on the fake clock, so a first
    // frame is due without a backlog.
    tiempoAnterior = tick_at_ms(platform_clock_ms()) - 1;
  } else {
    pacing_clock = fake_timer;
    button_source = recorded_buttons;
  }
  volume_sink = no_volume;
}

// The saves are written while the console is still on and the temporary directory is current. The
// image goes after power-off because the console was given a pointer to it.
DemoMachine::~DemoMachine() {
  machine_saves_write_at_exit(run_console());
  run_console().powerOff();
  std::free(image_);
  input_replay_close();
  run_console().rewindForget();
  pacing_clock = platform_clock_ms;
  button_source = platform_read_buttons;
  volume_sink = platform_set_volume;
  run_machine().framesRendered = 0;
  run_machine().framesDisplayed = 0;
  if (!oldCwd_.empty()) {
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
  }
}

void DemoMachine::run_to(int frame) {
  while (run_machine().framesRendered < frame) SWAN_Loop();
}

std::vector<uint8_t> DemoMachine::picture() const {
  std::vector<uint8_t> out;
  const uint8_t* frame = platform_shown_frame();
  // With no frame shown yet the result is empty, not a blank picture.
  if (!frame) return out;
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    const uint8_t* line = frame + (FRAME_PICTURE_TOP + y) * FRAME_WIDTH + FRAME_PICTURE_LEFT;
    out.insert(out.end(), line, line + PICTURE_WIDTH);
  }
  return out;
}

std::vector<uint8_t> DemoMachine::state() const {
  std::vector<uint8_t> out(machine_state_size(run_machine()));
  machine_state_capture(run_machine(), out.data());
  return out;
}
