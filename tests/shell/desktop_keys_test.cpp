// From the keyboard to the program: SDL key events on the desktop backend
// become the button word, check_keys turns it into the key word, and the
// program reads it group by group at port 0xB5.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "host/common/run_console.h"
#include "host/platform/backend.h"
#include "host/platform/buttons.h"
#include "host/platform/platform.h"
#include "support/files.h"
#include "support/sdl_keys.h"

namespace {


uint8_t read_group(uint8_t group) {
  cpu_writeport(run_machine(), port::KEYPAD, group);
  return cpu_readport(run_machine(), port::KEYPAD);
}

}  // namespace

TEST(DesktopKeys, KeyEventsReachPort0xB5ThroughCheckKeys) {
  TempDir dir;  // the machine's save files land in the working directory
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_options = PlatformOptions();
  platform_init();
  ASSERT_STREQ(platform_backend_name(), "desktop");
  std::vector<uint8_t> image(0x10000, 0x90);
  ASSERT_EQ(SWAN_Init(run_machine(), static_cast<uint32_t>(image.size()), image.data()), 1);
  SWAN_Reset(run_machine());

  const struct {
    SDL_Scancode key;
    uint8_t group;
    uint8_t expected;  // port 0xB5 after latching that group with the key held
  } cases[] = {
      {SDL_SCANCODE_RETURN, KEYPAD_SCAN_BUTTONS, 0x42},  // START
      {SDL_SCANCODE_X, KEYPAD_SCAN_BUTTONS, 0x44},       // A
      {SDL_SCANCODE_Z, KEYPAD_SCAN_BUTTONS, 0x48},       // B
      {SDL_SCANCODE_UP, KEYPAD_SCAN_X, 0x21},            // X1
      {SDL_SCANCODE_RIGHT, KEYPAD_SCAN_X, 0x22},         // X2
      {SDL_SCANCODE_DOWN, KEYPAD_SCAN_X, 0x24},          // X3
      {SDL_SCANCODE_LEFT, KEYPAD_SCAN_X, 0x28},          // X4
      {SDL_SCANCODE_W, KEYPAD_SCAN_Y, 0x11},             // Y1
      {SDL_SCANCODE_D, KEYPAD_SCAN_Y, 0x12},             // Y2
      {SDL_SCANCODE_S, KEYPAD_SCAN_Y, 0x14},             // Y3
      {SDL_SCANCODE_A, KEYPAD_SCAN_Y, 0x18},             // Y4
  };
  for (const auto& c : cases) {
    push_key(c.key, true);
    run_machine().key = check_keys();
    EXPECT_EQ(read_group(c.group), c.expected) << SDL_GetScancodeName(c.key);
    push_key(c.key, false);
    run_machine().key = check_keys();
    EXPECT_EQ(read_group(c.group), c.group) << SDL_GetScancodeName(c.key) << " released";
  }
  // Y pad and X pad held together stay in their own groups.
  push_key(SDL_SCANCODE_W, true);
  push_key(SDL_SCANCODE_LEFT, true);
  run_machine().key = check_keys();
  EXPECT_EQ(read_group(KEYPAD_SCAN_Y), 0x11);
  EXPECT_EQ(read_group(KEYPAD_SCAN_X), 0x28);
  EXPECT_EQ(read_group(KEYPAD_SCAN_BUTTONS), 0x40);
  EXPECT_EQ(run_machine().key & KEY_QUIT, 0u);

  SWAN_Exit(run_machine());
  platform_shut_down();
  platform_options = PlatformOptions();
  ASSERT_EQ(chdir(cwd), 0);
  std::free(cwd);
}
