// The screens' map lines are composed once and kept for later lines and
// frames. Whatever changes between two frames, the kept lines must give the
// picture that composing every line afresh gives.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/gpu/gpu.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "display_driving.h"
#include "display_fixture.h"

namespace {

const char* const STRIPES[8] = {"12345670", "23456701", "34567012", "45670123",
                                "56701234", "67012345", "70123456", "01234567"};
const char* const CHECKS[8] = {"0f0f0f0f", "f0f0f0f0", "0f0f0f0f", "f0f0f0f0",
                               "0f0f0f0f", "f0f0f0f0", "0f0f0f0f", "f0f0f0f0"};

class KeptLinesTest : public DisplayTest {
 protected:
  // Both screens and a window over a varied map, scrolled so that screen
  // 2's lines wrap at the map's right edge inside the window.
  void SetUp() override {
    DisplayTest::SetUp();
    use_both_maps();
    out(port::DISP_MODE, 0xE0);  // colour, 4 bpp packed
    for (int slot = 0; slot < 8; ++slot) put_tile_4bpp_packed(slot, slot & 1 ? CHECKS : STRIPES);
    for (int m = 0; m < 32; ++m)
      for (int c = 0; c < 32; ++c) {
        put_map(MAP1, c, m, map_entry((c + m) & 7, c & 15, c & 1, m & 1));
        put_map(MAP2, c, m, map_entry((c * 3 + m) & 7, (c + 5) & 15, m & 2, c & 2));
      }
    for (int i = 0; i < 256; ++i) put_colour(i, static_cast<uint16_t>(i * 0x0123));
    place_screens(machine(), {40, 250, 200, 3, 20, 10, 180, 120});
    out(port::BACK_COLOR, 0x21);
    out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SCR2_WIN_ENABLE);
  }

  static std::vector<uint8_t> picture() {
    const auto& p = machine().display.picture;
    return {&p[0][0], &p[0][0] + sizeof p};
  }
  // The frame drawn with every kept line thrown away first.
  static std::vector<uint8_t> picture_composed_afresh() {
    static auto kept = std::make_unique<RendererCaches>();
    std::memcpy(kept.get(), &machine().display.caches, sizeof *kept);
    static const auto fresh = std::make_unique<RendererCaches>();
    std::memcpy(&machine().display.caches, fresh.get(), sizeof *fresh);
    draw_frame();
    std::vector<uint8_t> p = picture();
    std::memcpy(&machine().display.caches, kept.get(), sizeof *kept);
    return p;
  }
};

struct Change {
  const char* what;
  std::function<void()> apply;
};

TEST_F(KeptLinesTest, AFrameAfterAChangeIsTheFrameComposedAfresh) {
  const auto tile_byte = [](int slot, int row, uint8_t v) {
    return [=] { DisplayTest::poke(static_cast<uint16_t>(0x4000 + 32 * slot + 4 * row), v); };
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"a tile byte both screens show", tile_byte(2, 3, 0x9A)},
      {"a tile byte no line shows", tile_byte(300, 0, 0x55)},
      {"a screen 1 map entry", [] { put_map(MAP1, 10, 1, map_entry(5, 3, true)); }},
      {"a screen 2 map entry", [] { put_map(MAP2, 30, 2, map_entry(1, 12)); }},
      {"the background colour", [] { out(port::BACK_COLOR, 0x47); }},
      {"screen 1's map base", [] { out(port::MAP_BASE, (MAP2 / 0x800) << 4 | MAP2 / 0x800); }},
      {"the scroll", [] {
         out(port::SCR1_X, 250);
         out(port::SCR2_Y, 100);
       }},
      // Lines of screen 2 composed where the window showed them, then shown
      // further along.
      {"screen 2's window widened", [] {
         out(port::SCR2_WIN_X0, 0);
         out(port::SCR2_WIN_X1, 223);
       }},
      {"screen 2 scrolled sideways", [] { out(port::SCR2_X, 90); }},
      {"the mode, to planar tiles", [] { out(port::DISP_MODE, 0xC0); }},
      {"the mode, to 2 bpp colour", [] { out(port::DISP_MODE, 0x80); }},
      // A loaded state puts RAM back without the write path; marking every
      // slot is what it does instead.
      {"tile RAM put back as a state is", [] {
         std::memset(machine().ws.ram + 0x4000, 0x3C, 32 * 8);
         ws_tileCache_markAll(machine().display);
       }},
  };
  for (const Change& c : changes) {
    SetUp();
    draw_frame();
    const std::vector<uint8_t> before = picture();
    c.apply();
    draw_frame();
    const std::vector<uint8_t> kept = picture();
    EXPECT_EQ(kept, picture_composed_afresh()) << c.what;
    const bool shows = std::strcmp(c.what, "nothing") != 0 &&
                       std::strcmp(c.what, "a tile byte no line shows") != 0;
    if (shows) {
      EXPECT_NE(kept, before) << c.what << " shows";
    }
  }
}

// In the colour 2 bpp mode a byte at 0x4000-0x5FFF is a tile of the upper
// bank as well; a kept line drawn from that bank sees it change.
TEST_F(KeptLinesTest, UpperBankTilesOfTheColour2BppModeChangeTheirLines) {
  out(port::DISP_MODE, 0x80);
  fill_map(MAP1, map_entry(3, 1, false, false, true));  // slot 512 + 3
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  draw_frame();
  const std::vector<uint8_t> before = picture();
  poke(0x4000 + 16 * 3, 0xFF);  // its first row's low plane
  draw_frame();
  EXPECT_NE(picture(), before);
  EXPECT_EQ(picture(), picture_composed_afresh());
}

// A tile written while the frame is drawn shows from the next line composed
// after the write, and in the whole of the next frame.
TEST_F(KeptLinesTest, ATileWrittenMidFrameShowsFromTheNextLineOn) {
  out(port::SCR1_Y, 0);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  fill_map(MAP1, map_entry(2, 1));
  for (int y = 0; y < 50; ++y) draw(y);
  poke(0x4000 + 32 * 2, 0x00);  // row 0's first two pixels: colour 0, the background
  for (int y = 50; y <= 144; ++y) draw(y);
  EXPECT_EQ(line_pixels(48)[0], 0x11) << "tile row 0 drawn before the write";
  EXPECT_EQ(line_pixels(56)[0], 0x21) << "tile row 0 drawn after it: the background";
  draw_frame();
  EXPECT_EQ(line_pixels(48)[0], 0x21);
  EXPECT_EQ(picture(), picture_composed_afresh());
}

}  // namespace
