// The sound tests' own machine, zeroed for each test: ports written through
// the processor's port path, frames finished by the scanline loop's
// frame-end call and their samples taken from the machine's frame output.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/ws/machine.h"
#include "core/ws/state.h"

using StereoFrame = std::array<int16_t, 2>;  // left, right
using StereoSum = std::array<int32_t, 2>;    // left, right, before the output stage

// The sound tests' own machine.
Machine& machine();

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A port write as the processor makes it, during scanline `line`.
  static void out(uint8_t port, uint8_t value, int line = 0);
  // Fills channel c's 16 wave bytes at the current wave base with one byte.
  static void fill_wave(int c, uint8_t byte);
  static void set_wave(int c, std::initializer_list<uint8_t> bytes);
  // Ends the frame and returns its stereo samples (585 in the first frame,
  // then 584 or 585) as the device gets them.
  static std::vector<StereoFrame> frame();
  // Runs n frames, keeping only the last.
  static std::vector<StereoFrame> frames(int n);
  // Ends the frame and returns its sums as the sources made them, before
  // the output stage, divided by the channel scale: the console's own 10-bit
  // sums for the wave channels and the voice. Hyper Voice is added in, as
  // the headphones hear it.
  static std::vector<StereoSum> sums();
  // The frame's sums without any division.
  static std::vector<StereoSum> raw_sums();
  // Colour mode, which the sound DMA ports need, and monochrome mode.
  static void colour_mode();
  static void mono_mode();
};
