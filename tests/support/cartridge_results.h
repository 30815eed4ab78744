// Our result-writing test cartridges run once through the kest binary: each
// program stores its results in its 8 KiB SRAM and 0xD0 at offset 0xFF when
// it has finished; a suite runs it once and reads the save back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CartridgeResults {
  std::vector<uint8_t> sram;  // empty when the run or the save failed
  std::string problem;        // why, when the results are not usable

  // The little-endian word at offset.
  int word(int offset) const { return sram[offset] | sram[offset + 1] << 8; }
};

// Runs the cartridge rom (a name under the build's test cartridges) headless
// for frames frames, with input, if not empty, as its --play-input file.
CartridgeResults run_for_results(const std::string& rom, int frames, int timeoutSeconds = 60,
                                 const std::string& input = "");
