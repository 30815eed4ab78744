// Screenshot files: what part of the frame they hold, in which colours, and
// that a failed write leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"
#include "host/common/screenshot.h"
#include "host/platform/picture_frame.h"
#include "support/files.h"
#include "support/png_file.h"

namespace {

// A frame of varied indices whose lines from 100 on are shown in a second
// colour table, as after a palette write in the middle of the frame.
constexpr int SECOND_TABLE_FROM = 100;
// The index grows by 7 per pixel, modulo 256; as 7 is odd, any 256 neighbouring pixels of a line
// hold every index once, 255 included. The two tables differ for every index, since green is 255 -
// i in one and i in the other: index 10 is (10, 245, 64) in table 0 and (128, 10, 245) in table 1.
// A line shown in the wrong table therefore cannot pass.
struct Frame {
  uint8_t screen[320 * 240];
  LineColours colours;
  Frame() {
    for (int i = 0; i < 320 * 240; ++i) screen[i] = static_cast<uint8_t>((i % 320) * 7 + (i / 320) * 3);
    colours.tableCount = 2;
    for (int i = 0; i < 256; ++i) {
      colours.tables[0][i][0] = static_cast<uint8_t>(i);
      colours.tables[0][i][1] = static_cast<uint8_t>(255 - i);
      colours.tables[0][i][2] = 0x40;
      colours.tables[1][i][0] = 0x80;
      colours.tables[1][i][1] = static_cast<uint8_t>(i);
      colours.tables[1][i][2] = static_cast<uint8_t>(255 - i);
    }
    for (int y = 0; y < PICTURE_HEIGHT; ++y) colours.tableOfLine[y] = y >= SECOND_TABLE_FROM ? 1 : 0;
  }
};

// Only the directory's own entries are listed, not those of its subdirectories, and in no fixed
// order; the callers expect a single name, so they need no sort.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
}

TEST(Screenshot, HoldsThePictureAreaEachLineInItsOwnColours) {
  // Static, as the screen alone takes 76,800 bytes, which would otherwise lie on the stack.
  static Frame f;
  TempDir dir;
  const struct {
    bool vertical;
    int width, height, top, left;
  } cases[] = {{false, PICTURE_WIDTH, PICTURE_HEIGHT, FRAME_PICTURE_TOP, FRAME_PICTURE_LEFT},
               {true, TURNED_WIDTH, TURNED_HEIGHT, FRAME_TURNED_TOP, FRAME_TURNED_LEFT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
    const std::string path = dir.file(c.vertical ? "v.png" : "h.png");
    ASSERT_TRUE(write_screenshot_png(path.c_str(), f.screen, f.colours, c.vertical));
    const RgbImage image = read_png(path);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    int index255Seen = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int index = f.screen[(c.top + y) * FRAME_WIDTH + c.left + x];
        // A turned picture's columns are the console's lines.
        const int line = c.vertical ? x : y;
        const uint8_t* want = f.colours.tables[line >= SECOND_TABLE_FROM ? 1 : 0][index];
        const uint8_t* got = &image.rgb[3 * (y * c.width + x)];
        ASSERT_EQ(got[0], want[0]) << x << "," << y;
        ASSERT_EQ(got[1], want[1]) << x << "," << y;
        ASSERT_EQ(got[2], want[2]) << x << "," << y;
        if (index == 255) ++index255Seen;
      }
    // Index 255 is palette 15's colour 15 in the 4 bpp modes, a colour like
    // any other.
    EXPECT_GT(index255Seen, 0);
  }
}

// The old content is no PNG, so a picture that reads back shows it was replaced. The directory
// listing shows that no second file was left beside it.
TEST(Screenshot, ReplacesAnExistingFileWhole) {
  static Frame f;
  TempDir dir;
  const std::string path = dir.file("shot.png");
  write_file(path, std::vector<uint8_t>(100000, 'x'));
  ASSERT_TRUE(write_screenshot_png(path.c_str(), f.screen, f.colours, false));
  EXPECT_EQ(read_png(path).width, PICTURE_WIDTH);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"shot.png"});
}

// Two ways to fail: the parent directory does not exist, or the target is itself a directory. That
// one holds a file, which must still be there with its bytes unchanged.
TEST(Screenshot, FailureSaysWhyAndLeavesNothing) {
  static Frame f;
  TempDir dir;
  std::filesystem::create_directory(dir.file("taken"));
  write_file(dir.file("taken/keep"), {1, 2, 3});
  const std::string cases[] = {dir.file("missing/shot.png"), dir.file("taken")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_screenshot_png(path.c_str(), f.screen, f.colours, false));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    // This must come before the newline check. With an empty text, find gives npos and size() - 1
    // wraps round to the same value, so that check would pass with nothing reported.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(read_file(dir.file("taken/keep")), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
