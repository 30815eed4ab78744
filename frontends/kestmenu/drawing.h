// The launcher's drawing: the SDL 1.2 display, its three images, rectangle
// copies and lines of text in the 8x8 bitmap font.
#pragma once
#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kScreenDepth = 16;
constexpr int kGlyphSize = 8;
// draw_text stops after this many characters: 34 cells of 8 pixels fill the
// screen from x 24, the centring rule's x for longer texts, to x 295.
constexpr int kMaxTextChars = 34;
// Texts up to this length are centred on the screen; longer ones start at 24.
constexpr int kMaxCentredChars = 33;
constexpr int kLongTextX = 24;

// The images' transparent colour.
constexpr uint8_t kKeyRed = 255, kKeyGreen = 82, kKeyBlue = 249;

constexpr const char* kBackgroundFile = "fondo.bmp";
constexpr const char* kFontFile = "fuente.bmp";
constexpr const char* kArrowFile = "flecha.bmp";

extern SDL_Surface* screen;
extern SDL_Surface* background;
extern SDL_Surface* font;
extern SDL_Surface* arrow;

// SDL_Init with video and joystick, the 320x240x16 software screen, joystick
// 0 (the GP2X controls) and a hidden cursor. On failure returns false with a
// description of the fault in `error`.
bool setup_display(std::string& error);

// Loads a BMP image from the working directory; when `keyed`, pixels of the
// colour (255, 82, 249) become transparent. Null with `error` set on failure.
SDL_Surface* load_image(const char* file, bool keyed, std::string& error);

// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst, clipped
// to dst.
void blit_rect(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h);

// The glyph number of a character in the font sheet, or -1 when it has none
// (space, lower case, underscore, ...): such characters leave a gap.
constexpr int glyph_for(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= 0x2C && code <= 0x3B) return code - 0x28;  // , - . / 0-9 : ;
  if (code >= 'A' && code <= 'Z') return code - 0x2D;
  switch (c) {
    case '(': return 1;
    case ')': return 2;
    case '>': return 46;
    case '!': return 47;
    case '?': return 48;
    case '[': return 49;
    case ']': return 50;
    case '<': return 51;
    default: return -1;
  }
}

// Draws text with its first character's top-left corner at (x, y), or, with
// centre, centred horizontally by the rule above; at most 34 characters.
void draw_text(SDL_Surface* font, SDL_Surface* screen, int x, int y, std::string_view text, bool centre);

// text with every character passed through toupper.
std::string upper_copy(std::string_view text);

// The background over the whole screen, the arrow with its top-left corner
// at (x, y), and the flip that shows the finished pass.
void draw_background();
void draw_arrow(int x, int y);
void flip_screen();
