// The machine tests' fixture on the run console's machine, the one kest's
// host layer works on, with the headless platform up as in a run.
#pragma once
#include "host/common/run_console.h"
#include "ws/machine_fixture.h"

class RunConsoleTest : public MachineTest {
 protected:
  RunConsoleTest() : MachineTest(run_machine()) {}
  void SetUp() override;
};
