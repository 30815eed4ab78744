/*
 * Holds the launcher's shared SDL surfaces and does its drawing on them. setup_display has to
 * succeed first, as it creates screen; background, font and arrow stay null until a caller stores
 * a load_image result in them. Each pass is composed on screen, and flip_screen then shows it.
 */
#include "frontends/kestmenu/drawing.h"

#include <cctype>

SDL_Surface* screen = nullptr;
SDL_Surface* background = nullptr;
SDL_Surface* font = nullptr;
SDL_Surface* arrow = nullptr;

bool setup_display(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
  if (!screen) {
    // The message is fetched before SDL_Quit shuts the library down.
    error = std::string("cannot set the 320x240 display: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  // The GP2X's buttons arrive as joystick 0; a host without one simply has
  // no joystick events.
  SDL_JoystickOpen(0);
  SDL_ShowCursor(0);
  return true;
}

SDL_Surface* load_image(const char* file, bool keyed, std::string& error) {
  // Opened apart from the load so that a missing file is reported as such
  // rather than as the load's complaint about a null stream.
  SDL_RWops* stream = SDL_RWFromFile(file, "rb");
  if (!stream) {
    error = std::string("cannot open ") + file + ": " + SDL_GetError();
    return nullptr;
  }
  // The 1 hands the stream over to SDL, which closes it whether or not the load succeeds.
  SDL_Surface* image = SDL_LoadBMP_RW(stream, 1);
  if (!image) {
    error = std::string("cannot load ") + file + ": " + SDL_GetError();
    return nullptr;
  }
  // The key is mapped through the image's own pixel format, since that is what the blit compares
  // against.
  if (keyed)
    SDL_SetColorKey(image, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                    SDL_MapRGB(image->format, kKeyRed, kKeyGreen, kKeyBlue));
  return image;
}

void blit_rect(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h) {
  SDL_Rect from{Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
  SDL_Rect to{Sint16(dx), Sint16(dy), Uint16(w), Uint16(h)};
  // SDL writes the clipped area back into the destination rectangle; it is a local, so callers'
  // coordinates are unaffected.
  SDL_UpperBlit(src, &from, dst, &to);
}

void draw_text(SDL_Surface* font, SDL_Surface* screen, int x, int y, std::string_view text, bool centre) {
  if (centre) {
    const int n = int(text.size());
    // Replaces the caller's x. Half of each 8-pixel cell lies left of the middle, so 10 characters
    // start at 160 - 40 = 120.
    x = n <= kMaxCentredChars ? kScreenWidth / 2 - 4 * n : kLongTextX;
  }
  const size_t shown = text.size() < size_t(kMaxTextChars) ? text.size() : size_t(kMaxTextChars);
  for (size_t i = 0; i < shown; ++i) {
    const int g = glyph_for(text[i]);
    // Glyphs lie side by side in one row of the sheet: 'A' is number 20, so its cell starts at x
    // 160.
    if (g >= 0) blit_rect(font, screen, kGlyphSize * g, 0, x, y, kGlyphSize, kGlyphSize);
    x += kGlyphSize;
  }
}

std::string upper_copy(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values other than EOF, which a plain char above 127 could
  // become.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

void draw_background() {
  SDL_Rect whole{0, 0, Uint16(kScreenWidth), Uint16(kScreenHeight)};
  SDL_UpperBlit(background, nullptr, screen, &whole);
}

// Reads the size from arrow, so the image must be loaded before the first call.
void draw_arrow(int x, int y) {
  SDL_Rect to{Sint16(x), Sint16(y), Uint16(arrow->w), Uint16(arrow->h)};
  SDL_UpperBlit(arrow, nullptr, screen, &to);
}

void flip_screen() { SDL_Flip(screen); }
