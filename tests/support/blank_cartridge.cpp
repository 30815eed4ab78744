/*
 * Fills an image of the smallest size with NOPs, sets its orientation byte, powers the run's
 * console on with it and asserts that the console reports that orientation.
 */
#include "support/blank_cartridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ws/machine.h"
#include "host/common/run_console.h"

void power_on_blank_cartridge(bool vertical) {
  constexpr uint8_t NOP = 0x90;
  static std::vector<uint8_t> image;
  image.assign(ROM_MIN_SIZE, NOP);
  image[image.size() - FOOTER_ORIENTATION] = vertical ? 1 : 0;
  kest::PowerOnData power;
  power.image = image;
  ASSERT_EQ(run_console().powerOn(power), kest::PowerOnResult::Started);
  ASSERT_EQ(run_console().verticalCartridge(), vertical);
}
