// The file the instruction trace writes to (kest's --trace).
#include "frontends/kest/trace_file.h"

#include <string>

#include "nec/cpu_fixture.h"
#include "support/files.h"

namespace {

class Trace : public CpuTest {
 protected:
  void TearDown() override {
    // The machine lets go of the trace before the file is closed, so it is never left tracing to a
    // closed file.
    nec_trace_to(machine(), nullptr, 0, 0);
    trace_file_close();
    machine().framesRendered = 0;
    CpuTest::TearDown();
  }
  TempDir dir;
};

TEST_F(Trace, UnwritableFileIsRefused) {
  EXPECT_FALSE(trace_file_open((dir.path() + "/missing/trace.txt").c_str()));
  // After the refusal the machine must still run as usual.
  load({0xF4});
  EXPECT_EQ(run(256), 256);
}

}  // namespace
