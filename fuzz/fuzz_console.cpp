/*
 * Keeps one console for the whole process and takes it through power off, power on and reset for
 * each image, and builds an image that halts in a loop.
 */
#include "fuzz/fuzz_console.h"

#include <memory>

kest::Console& fuzz_console() {
  static const std::unique_ptr<kest::Console> console = std::make_unique<kest::Console>();
  return *console;
}

bool fuzz_power_on(const std::vector<uint8_t>& image) {
  kest::Console& console = fuzz_console();
  // The console is shared, so it may still be running the previous input.
  console.powerOff();
  kest::PowerOnData power;
  power.image = image;
  if (console.powerOn(power) != kest::PowerOnResult::Started) return false;
  console.reset();
  return true;
}

void fuzz_power_off() { fuzz_console().powerOff(); }

std::vector<uint8_t> fuzz_idle_image(size_t size) {
  constexpr uint8_t HLT = 0xF4;
  constexpr uint8_t JMP_SHORT = 0xEB;
  constexpr uint8_t BACK_TO_HLT = 0xFD;  // -3: to the HLT before the jump
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i + 3 <= image.size(); i += 3) {
    image[i] = HLT;
    image[i + 1] = JMP_SHORT;
    image[i + 2] = BACK_TO_HLT;
  }
  return image;
}
