// The real machine in this process on the demo cartridge, in a temporary
// working directory (so its save files go there), with the buttons taken
// from the demo's recorded game and a clock that either is the platform's
// or moves one frame per pass, as the headless backend's does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

class DemoMachine {
 public:
  // platformClock: the frame loop reads the platform's timer and buttons
  // (the backend opened by the caller); else a one-frame-per-pass clock and
  // the recorded game's buttons.
  explicit DemoMachine(bool platformClock = false);
  ~DemoMachine();
  DemoMachine(const DemoMachine&) = delete;
  DemoMachine& operator=(const DemoMachine&) = delete;

  // Passes of the frame loop until frames_rendered reaches frame.
  void run_to(int frame);
  // The picture area of the frame last shown (224 x 144 indices), and the
  // whole machine state.
  std::vector<uint8_t> picture() const;
  std::vector<uint8_t> state() const;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string oldCwd_;
  uint8_t* image_ = nullptr;
};
