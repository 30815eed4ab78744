// draw_text and upper_copy on in-memory surfaces: a font sheet whose glyph
// n is a solid square of a colour that encodes n, so every cell of the
// drawn text tells which glyph landed there.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/kestmenu/drawing.h"

namespace {

constexpr Uint8 kMarkGreen = 0x40;

class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_ = SDL_CreateRGBSurface(SDL_SWSURFACE, 52 * 8, 8, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    target_ = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_TRUE(sheet_ && target_);
    for (int g = 0; g < 52; ++g) {
      SDL_Rect cell{Sint16(8 * g), 0, 8, 8};
      SDL_FillRect(sheet_, &cell, SDL_MapRGB(sheet_->format, Uint8(4 * g), kMarkGreen, 0x80));
    }
    SDL_FillRect(target_, nullptr, 0);
  }
  void TearDown() override {
    SDL_FreeSurface(sheet_);
    SDL_FreeSurface(target_);
  }

  Uint32 pixel(int x, int y) const {
    return static_cast<const Uint32*>(target_->pixels)[y * target_->pitch / 4 + x];
  }
  // The glyph drawn in the 8x8 cell at (x, y), or -1 when nothing is there.
  int glyph_at(int x, int y) const {
    Uint8 r, g, b;
    SDL_GetRGB(pixel(x + 4, y + 4), target_->format, &r, &g, &b);
    return g == kMarkGreen ? r / 4 : -1;
  }
  std::vector<int> cells(int x, int y, size_t n) const {
    std::vector<int> glyphs;
    for (size_t i = 0; i < n; ++i) glyphs.push_back(glyph_at(x + 8 * int(i), y));
    return glyphs;
  }
  // The first and last x of row y that something was drawn on.
  std::pair<int, int> drawn_span(int y) const {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
      if (pixel(x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }

  SDL_Surface* sheet_ = nullptr;
  SDL_Surface* target_ = nullptr;
};

TEST_F(DrawTextTest, EveryCharacterOfTheFontMapLandsOnItsGlyph) {
  draw_text(sheet_, target_, 0, 0, "(),-./09:;AZ>!?[]<", false);
  const std::vector<int> expected = {1, 2, 4, 5, 6, 7, 8, 17, 18, 19, 20, 45, 46, 47, 48, 49, 50, 51};
  EXPECT_EQ(cells(0, 0, expected.size()), expected);
}

TEST_F(DrawTextTest, CharactersWithoutGlyphLeaveGapsAndUpperCopyFillsLetters) {
  draw_text(sheet_, target_, 16, 50, "ab C_d", false);
  draw_text(sheet_, target_, 16, 70, upper_copy("ab C_d"), false);
  EXPECT_EQ(cells(16, 50, 6), (std::vector<int>{-1, -1, -1, 22, -1, -1}));
  EXPECT_EQ(cells(16, 70, 6), (std::vector<int>{20, 21, -1, 22, -1, 23}));
}

TEST(UpperCopy, KeepsLengthAndNonLetters) {
  EXPECT_EQ(upper_copy("game_01.wsc"), "GAME_01.WSC");
  EXPECT_EQ(upper_copy(""), "");
}

struct SpanCase {
  const char* name;
  size_t length;
  int x;
  bool centre;
  int first, last;  // the drawn pixels of the line
};

class DrawTextSpan : public DrawTextTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(DrawTextSpan, DrawsFromItsStartToItsCap) {
  const SpanCase& c = GetParam();
  draw_text(sheet_, target_, c.x, 100, std::string(c.length, 'W'), c.centre);
  EXPECT_EQ(drawn_span(103), std::make_pair(c.first, c.last));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextSpan,
    ::testing::Values(SpanCase{"Chars34Whole", 34, 0, false, 0, 271},
                      SpanCase{"Chars35StopAt34", 35, 0, false, 0, 271},
                      SpanCase{"Centred7", 7, 0, true, 132, 187},
                      SpanCase{"Centred33At28", 33, 0, true, 28, 291},
                      SpanCase{"Centred34At24To295", 34, 5, true, 24, 295},
                      SpanCase{"Centred40At24Capped", 40, 5, true, 24, 295}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
