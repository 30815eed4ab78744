/*
 * Adds a one-time start of the headless platform to the machine fixture's set-up.
 */
#include "run_console_fixture.h"

#include "host/platform/platform.h"

void RunConsoleTest::SetUp() {
  MachineTest::SetUp();
  if (!platform_frame) {
    platform_options.headless = true;
    platform_init();
  }
}
