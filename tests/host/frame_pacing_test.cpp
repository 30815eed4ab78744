// The desktop's frame-pacing loop against a fake millisecond clock, on the
// run's console.
#include "host/platform/frame_pacing.h"

#include <gtest/gtest.h>

#include "core/ws/frame_loop.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "host/common/run_console.h"
#include "host/platform/buttons.h"
#include "host/platform/platform.h"
#include "run_console_fixture.h"

namespace {

uint64_t fakeMilliseconds = 0;
uint32_t fakeButtons = 0;

class FrameLoop : public RunConsoleTest {
 protected:
  void SetUp() override {
    RunConsoleTest::SetUp();
    fakeMilliseconds = 0;
    fakeButtons = 0;
    pacing_clock = [] { return fakeMilliseconds; };
    button_source = [] { return fakeButtons; };
    tiempoActual = tiempoAnterior = ticks = 0;
    run_machine().framesRendered = run_machine().framesDisplayed = 0;
    image = make_image({});
    kest::PowerOnData power;
    power.image = image;
    ASSERT_EQ(run_console().powerOn(power), kest::PowerOnResult::Started);
    // The vertical-blank timer, one-shot from 0xFFFF, counts the frames run.
    cpu_writeport2(run_machine(), port::VTMR_RELOAD_L, 0xFFFF);
    cpu_writeport(run_machine(), port::TMR_CTRL, TMR_VTMR_ENABLE);
  }
  void TearDown() override {
    pacing_clock = platform_clock_ms;
    button_source = platform_read_buttons;
    run_console().powerOff();
    RunConsoleTest::TearDown();
  }
  uint32_t emulatedFrames() const {
    return 0xFFFFu - (port(port::VTMR_COUNTER_L) | port(port::VTMR_COUNTER_H) << 8);
  }
  // A frame of 159 x 256 cycles at 3.072 MHz lasts 13.25 ms (75.47 frames a
  // second): the first whole millisecond of a tick.
  static uint64_t msForTick(uint64_t tick) { return (tick * 53 + 3) / 4; }
};

TEST_F(FrameLoop, EmulatesTheTicksDueAndShowsOnlyTheLast) {
  const struct {
    uint64_t fromTick, toTick;
    uint64_t frames;
  } cases[] = {{100, 101, 1}, {200, 204, 4}, {300, 375, 10}, {400, 410, 10}, {500, 509, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromTick << " -> " << c.toTick);
    tiempoAnterior = c.fromTick;
    fakeMilliseconds = msForTick(c.toTick);
    const int rendered = run_machine().framesRendered, displayed = run_machine().framesDisplayed;
    const uint32_t counted = emulatedFrames();
    EXPECT_EQ(SWAN_Loop(), 0u);
    EXPECT_EQ(ticks, c.frames);
    EXPECT_EQ(run_machine().framesRendered - rendered, static_cast<int>(c.frames));
    EXPECT_EQ(run_machine().framesDisplayed - displayed, 1);
    EXPECT_EQ(emulatedFrames() - counted, c.frames);
    EXPECT_EQ(tiempoAnterior, c.toTick);
  }
}

// A windowed run that falls behind catches up several frames in one pass;
// "--frames N" must still end after exactly N, as a headless run does.
TEST_F(FrameLoop, ACatchUpPassStopsAtTheFrameLimit) {
  platform_options.frameLimit = 150;
  run_machine().framesRendered = 147;
  const uint32_t counted = emulatedFrames();
  fakeMilliseconds = msForTick(8);
  SWAN_Loop();
  EXPECT_EQ(run_machine().framesRendered, 150);
  EXPECT_EQ(emulatedFrames() - counted, 3u);
  EXPECT_EQ(run_machine().framesDisplayed, 1);
  platform_options.frameLimit = -1;
}

TEST_F(FrameLoop, APassWithNothingDueOnlyReadsTheButtons) {
  fakeMilliseconds = msForTick(50);
  SWAN_Loop();
  const int rendered = run_machine().framesRendered;
  fakeMilliseconds += 5;  // still the same tick
  fakeButtons = BUTTON_A;
  EXPECT_EQ(SWAN_Loop(), 0u);
  EXPECT_EQ(ticks, 0u);
  EXPECT_EQ(run_machine().framesRendered, rendered);
  EXPECT_EQ(tiempoAnterior, 50u);
  EXPECT_EQ(run_machine().key, KEY_A);
}

TEST_F(FrameLoop, FirstPassComparesAgainstTickZero) {
  fakeMilliseconds = 133;  // just past tick 10 (132.5 ms)
  SWAN_Loop();
  EXPECT_EQ(run_machine().framesRendered, 10);
  EXPECT_EQ(run_machine().framesDisplayed, 1);
}

// Far in (15.9 hours, and 2^40 frames), the tick count must go on one by one,
// not wrap and make a 10-frame pass.
TEST_F(FrameLoop, TheClockGoesOnPastThirtyTwoBitsOfTicksTimesMilliseconds) {
  for (const uint64_t tick : {uint64_t{4294966}, uint64_t{4294967}, uint64_t{4294968}, uint64_t{1} << 40}) {
    SCOPED_TRACE(tick);
    tiempoAnterior = tick - 1;
    fakeMilliseconds = msForTick(tick);
    run_machine().framesRendered = 0;
    SWAN_Loop();
    EXPECT_EQ(tiempoActual, tick);
    EXPECT_EQ(run_machine().framesRendered, 1);
  }
  // A count lower than the last (a clock that went back) is a huge unsigned
  // difference: 10 frames.
  tiempoAnterior = 1000;
  fakeMilliseconds = msForTick(5);
  run_machine().framesRendered = 0;
  SWAN_Loop();
  EXPECT_EQ(run_machine().framesRendered, 10);
  EXPECT_EQ(tiempoAnterior, 5u);
}

TEST_F(FrameLoop, LeftAndRightQuitEvenWithNoFrameDue) {
  fakeMilliseconds = msForTick(20);
  SWAN_Loop();
  fakeButtons = BUTTON_L;
  EXPECT_EQ(SWAN_Loop(), 0u);
  fakeButtons = BUTTON_L | BUTTON_R;
  EXPECT_EQ(SWAN_Loop(), KEY_QUIT);
  EXPECT_EQ(ticks, 0u);
}

}  // namespace
