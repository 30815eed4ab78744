/*
 * Runs a test cartridge in a temporary home, then checks exit status, save size and finish mark in
 * that order. The first check that fails sets problem, and the results are usable just when
 * problem is empty.
 */
#include "support/cartridge_results.h"

#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {
constexpr size_t RESULT_SRAM_SIZE = 8192;
constexpr int FINISHED_OFFSET = 0xFF;
constexpr uint8_t FINISHED_MARK = 0xD0;
}  // namespace

CartridgeResults run_for_results(const std::string& rom, int frames, int timeoutSeconds,
                                 const std::string& input) {
  TempDir dir;
  std::vector<std::string> args{rom_path(rom), "--headless", "--frames", std::to_string(frames)};
  if (!input.empty()) {
    write_file(dir.file("input.txt"), std::vector<uint8_t>(input.begin(), input.end()));
    args.insert(args.end(), {"--play-input", dir.file("input.txt")});
  }
  CartridgeResults results;
  const RunResult r = run_kest(args, dir.path(), timeoutSeconds);
  if (r.status != 0) {
    results.problem = rom + ": kest ended with status " + std::to_string(r.status) + ": " + r.err;
    return results;
  }
  // Must be read before dir goes out of scope and removes the home folder.
  results.sram = read_file(cartridge_file(dir.path(), rom_path(rom)));
  // The size check comes first so that the mark is not looked up in a save too short to hold it.
  if (results.sram.size() != RESULT_SRAM_SIZE) {
    results.problem = rom + ": the save holds " + std::to_string(results.sram.size()) + " bytes, not 8192";
  } else if (results.sram[FINISHED_OFFSET] != FINISHED_MARK) {
    results.problem = rom + ": the program did not finish";
  }
  if (!results.problem.empty()) results.sram.clear();
  return results;
}
