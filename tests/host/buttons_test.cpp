// The host's buttons to the console's key word, the quit request and the
// volume keys.
#include "host/platform/buttons.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ws/keys.h"
#include "host/common/run_console.h"
#include "host/platform/platform.h"
#include "run_console_fixture.h"

namespace {

// The lambdas that SetUp installs capture nothing, so what they read and record has to live at
// namespace scope.
uint32_t heldButtons = 0;
std::vector<int> volumeCalls;

class Keys : public RunConsoleTest {
 protected:
  void SetUp() override {
    RunConsoleTest::SetUp();
    // These outlive a test, so clear them to start with no button held and no call recorded.
    heldButtons = 0;
    volumeCalls.clear();
    button_source = [] { return heldButtons; };
    volume_sink = [](int left, int right) {
      // Both channels must get the same level, which is why recording the left one is enough.
      EXPECT_EQ(left, right);
      volumeCalls.push_back(left);
    };
  }
  void TearDown() override {
    button_source = platform_read_buttons;
    volume_sink = platform_set_volume;
    // The volume cases end at 50; put the level back for whatever runs next.
    volume = 100;
    RunConsoleTest::TearDown();
  }
};

TEST_F(Keys, ButtonsBecomeKeyBits) {
  const struct {
    uint32_t buttons;
    uint32_t key;
  } cases[] = {
      {BUTTON_START | BUTTON_A, 0x6},
      {BUTTON_B, 0x8},
      {BUTTON_UP | BUTTON_RIGHT, 0x30},
      {BUTTON_UPRIGHT, 0x30},
      {BUTTON_DOWNLEFT, 0xC0},
      {BUTTON_DOWN, 0x40},
      {BUTTON_L | BUTTON_R, KEY_QUIT},
      {BUTTON_L, 0},
      {BUTTON_R, 0},
      {BUTTON_SELECT | BUTTON_X | BUTTON_Y | BUTTON_PUSH, 0},
      {BUTTON_Y1 | BUTTON_Y3, KEY_Y1 | KEY_Y3},
      {BUTTON_Y2 | BUTTON_Y4 | BUTTON_A, KEY_Y2 | KEY_Y4 | KEY_A},
  };
  // A diagonal gives the bits of its two directions, and quit needs L and R together: either alone
  // gives 0.
  for (const auto& c : cases) {
    heldButtons = c.buttons;
    EXPECT_EQ(check_keys(), c.key) << std::hex << c.buttons;
  }
  // No case above holds a volume key, so the sink must have stayed silent.
  EXPECT_TRUE(volumeCalls.empty());
}

TEST_F(Keys, VolumeKeysStepByTwoWithinTheirRange) {
  const struct {
    int before;
    uint32_t buttons;
    int after;
    bool call;
  } cases[] = {
      {100, BUTTON_VOL_DOWN, 98, true}, {0, BUTTON_VOL_DOWN, 0, false}, {2, BUTTON_VOL_DOWN, 0, true},
      {100, BUTTON_VOL_UP, 100, false}, {98, BUTTON_VOL_UP, 100, true},
      // Both held: down, then up.
      {50, BUTTON_VOL_DOWN | BUTTON_VOL_UP, 50, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " buttons " << std::hex << c.buttons);
    // Set directly, so that no case depends on the level the previous one left.
    volume = c.before;
    volumeCalls.clear();
    heldButtons = c.buttons;
    EXPECT_EQ(check_keys(), 0u);
    EXPECT_EQ(volume, c.after);
    // A step that the range stops, such as down from 0, must not reach the sink.
    EXPECT_EQ(!volumeCalls.empty(), c.call);
    if (c.call) {
      // With both keys held 50 goes to 48 and back, so only the last call has to carry the final
      // level.
      EXPECT_EQ(volumeCalls.back(), c.after);
    }
  }
}

}  // namespace
