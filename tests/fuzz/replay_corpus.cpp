// Replays a fuzz target's corpus: every seed and every input that once made
// the target fail must now run cleanly (under the sanitizers in that build).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(KEST_FUZZ_CORPUS))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no corpus in " << KEST_FUZZ_CORPUS;
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    std::vector<uint8_t> bytes = read_file(path.string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
  }
}
