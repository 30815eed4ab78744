// Draws the launcher's three images from the text art in launcher/art:
//   fuente.bmp  the font sheet, 8x8 glyphs side by side in one row
//   flecha.bmp  the selection arrow
//   fondo.bmp   the 320x240 background with the program's name
// Usage: make_images ART_DIR OUT_DIR
// The images are plain 24-bit BMP files; the launcher keys the font and the
// arrow on the colour (255, 82, 249), so every transparent pixel has it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kKey{255, 82, 249};
constexpr Rgb kFontLit{248, 248, 240};
constexpr Rgb kFontShadow{24, 20, 56};
constexpr Rgb kArrowOutline{40, 24, 8};
constexpr Rgb kArrowBody{255, 208, 48};
constexpr Rgb kArrowHighlight{255, 248, 200};
constexpr Rgb kSkyTop{16, 24, 88};
constexpr Rgb kSkyBottom{88, 28, 112};
constexpr Rgb kFrame{150, 120, 230};
constexpr Rgb kName{60, 56, 150};
constexpr Rgb kNameEdge{110, 100, 210};

constexpr int kGlyphSize = 8;
constexpr int kGlyphCount = 52;  // the sheet must be at least 416 pixels wide
constexpr int kScreenW = 320;
constexpr int kScreenH = 240;

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Image(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}
  Rgb& at(int x, int y) { return px[size_t(y) * w + x]; }
  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = c;
  }
};

// Glyph rows as text: true where the pixel is lit.
using Glyph = std::vector<std::string>;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_images: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// font.txt: "glyph N C" followed by eight rows of eight '#' or '.'.
std::map<int, Glyph> read_font(const std::string& path) {
  std::map<int, Glyph> glyphs;
  auto lines = read_lines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("glyph ", 0) != 0) continue;
    std::istringstream header(lines[i].substr(6));
    int number = -1;
    header >> number;
    if (number < 0 || number >= kGlyphCount) fail("glyph number out of range: " + lines[i]);
    if (glyphs.count(number)) fail("glyph defined twice: " + lines[i]);
    if (i + kGlyphSize >= lines.size()) fail("glyph cut short: " + lines[i]);
    Glyph g;
    for (int row = 0; row < kGlyphSize; ++row) {
      const std::string& r = lines[i + 1 + row];
      if (r.size() != kGlyphSize || r.find_first_not_of("#.") != std::string::npos)
        fail("bad glyph row in " + lines[i] + ": \"" + r + "\"");
      g.push_back(r);
    }
    glyphs[number] = g;
    i += kGlyphSize;
  }
  return glyphs;
}

// A glyph with its shadow: lit pixels in `lit`, the pixel down and to the
// right of each lit one in `shadow` unless that pixel is itself lit.
void draw_glyph(Image& img, const Glyph& g, int x0, int y0, int scale, Rgb lit, Rgb shadow) {
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kGlyphSize && y < kGlyphSize && g[y][x] == '#';
  };
  for (int y = 0; y < kGlyphSize; ++y)
    for (int x = 0; x < kGlyphSize; ++x) {
      bool isLit = on(x, y);
      bool isShadow = !isLit && on(x - 1, y - 1);
      if (!isLit && !isShadow) continue;
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx)
          img.set(x0 + x * scale + sx, y0 + y * scale + sy, isLit ? lit : shadow);
    }
}

Image make_font(const std::map<int, Glyph>& glyphs) {
  Image sheet(kGlyphSize * kGlyphCount, kGlyphSize, kKey);
  for (const auto& [number, g] : glyphs)
    draw_glyph(sheet, g, number * kGlyphSize, 0, 1, kFontLit, kFontShadow);
  return sheet;
}

Image make_arrow(const std::string& path) {
  std::vector<std::string> rows;
  for (const auto& line : read_lines(path))
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  if (rows.empty()) fail("no rows in " + path);
  Image img(int(rows[0].size()), int(rows.size()), kKey);
  for (int y = 0; y < img.h; ++y) {
    if (int(rows[y].size()) != img.w) fail("arrow rows differ in length in " + path);
    for (int x = 0; x < img.w; ++x) {
      switch (rows[y][x]) {
        case '.': break;
        case 'o': img.at(x, y) = kArrowOutline; break;
        case 'Y': img.at(x, y) = kArrowBody; break;
        case 'w': img.at(x, y) = kArrowHighlight; break;
        default: fail(std::string("unknown arrow pixel '") + rows[y][x] + "' in " + path);
      }
    }
  }
  return img;
}

uint8_t mix(uint8_t a, uint8_t b, int num, int den) { return uint8_t(a + (int(b) - a) * num / den); }

// A vertical gradient inside a thin frame, with the program's name set
// large in the lower part of the screen, which none of the screens write on
// except the last list rows; the name is kept dark so that white text over
// it stays readable.
Image make_background(const std::map<int, Glyph>& glyphs) {
  Image img(kScreenW, kScreenH, kSkyTop);
  for (int y = 0; y < kScreenH; ++y) {
    Rgb c{mix(kSkyTop.r, kSkyBottom.r, y, kScreenH - 1), mix(kSkyTop.g, kSkyBottom.g, y, kScreenH - 1),
          mix(kSkyTop.b, kSkyBottom.b, y, kScreenH - 1)};
    for (int x = 0; x < kScreenW; ++x) img.at(x, y) = c;
  }
  for (int x = 3; x < kScreenW - 3; ++x) {
    img.at(x, 3) = kFrame;
    img.at(x, kScreenH - 4) = kFrame;
  }
  for (int y = 3; y < kScreenH - 3; ++y) {
    img.at(3, y) = kFrame;
    img.at(kScreenW - 4, y) = kFrame;
  }
  // "KEST" in glyphs 30, 24, 38, 39 of the font, six times their size.
  const int name[] = {30, 24, 38, 39};
  constexpr int scale = 6;
  constexpr int width = 4 * kGlyphSize * scale;
  int x = (kScreenW - width) / 2;
  for (int g : name) {
    auto it = glyphs.find(g);
    if (it == glyphs.end()) fail("the font lacks a letter of the program's name");
    draw_glyph(img, it->second, x, 172, scale, kName, kNameEdge);
    x += kGlyphSize * scale;
  }
  return img;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Writes the image as an uncompressed bottom-up 24-bit BMP, through a
// temporary file so that a failed run never leaves half an image.
void write_bmp(const Image& img, const std::string& path) {
  const uint32_t rowBytes = uint32_t(img.w * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(img.h);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + dataBytes);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, uint32_t(img.w));
  put32(out, uint32_t(img.h));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, dataBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < img.w; ++x) {
      const Rgb& c = img.px[size_t(y) * img.w + x];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!f) fail("cannot write " + tmp);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot create " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: make_images ART_DIR OUT_DIR\n"
                "Draws fuente.bmp, flecha.bmp and fondo.bmp into OUT_DIR from the text art\n"
                "font.txt and arrow.txt in ART_DIR.\n");
    return 0;
  }
  if (argc != 3) fail("usage: make_images ART_DIR OUT_DIR");
  const std::string art = argv[1], out = argv[2];
  // All three are drawn before any is written: broken art leaves no image.
  const auto glyphs = read_font(art + "/font.txt");
  const Image sheet = make_font(glyphs);
  const Image pointer = make_arrow(art + "/arrow.txt");
  const Image backdrop = make_background(glyphs);
  write_bmp(sheet, out + "/fuente.bmp");
  write_bmp(pointer, out + "/flecha.bmp");
  write_bmp(backdrop, out + "/fondo.bmp");
  return 0;
}
