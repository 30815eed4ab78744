// The image generator refuses broken text art with one line and writes no
// image, so a build never picks up half-drawn art.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/process.h"

namespace {

struct BrokenArt {
  const char* name;
  const char* file;  // replaced in a copy of the art folder
  const char* content;
  const char* mentioned;
};

class MakeImages : public ::testing::TestWithParam<BrokenArt> {};

TEST_P(MakeImages, RefusesBrokenArt) {
  const BrokenArt& c = GetParam();
  TempDir art, out;
  for (const char* f : {"font.txt", "arrow.txt"})
    std::filesystem::copy_file(std::string(KEST_SOURCE_DIR) + "/frontends/kestmenu/art/" + f, art.file(f));
  std::ofstream(art.file(c.file), std::ios::trunc) << c.content;
  RunResult r = run_program(KESTMENU_MAKE_IMAGES, {art.path(), out.path()}, "", 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(c.mentioned), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeImages,
    ::testing::Values(BrokenArt{"ShortGlyphRow", "font.txt", "glyph 20 A\n.##.\n", "glyph 20"},
                      BrokenArt{"GlyphOutsideTheSheet", "font.txt", "glyph 52 ~\n", "glyph 52"},
                      BrokenArt{"UnknownArrowPixel", "arrow.txt", "..\n.Q\n", "'Q'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
