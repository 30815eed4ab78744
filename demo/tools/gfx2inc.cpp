// gfx2inc: turns the demo's text art (palettes, tiles, font, screen map,
// music, voice sample) into one nasm include file of data and constants.
//
//   gfx2inc OUTPUT.inc palettes.txt font.txt background.txt sprites.txt map.txt sound.txt
//
// Files are recognised by their keywords, not by their names; palettes must
// come first. Every fault in the art is reported as "file:line: message" and
// nothing is written then.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Palette {
  int number = 0;
  std::string name;
  std::map<char, int> value;   // art character -> colour value 0..15
  uint16_t rgb[16] = {};       // 12-bit colours
};

struct Tile {
  uint8_t px[8][8];  // colour values
};

struct Named {
  std::string name;
  int first;  // first tile number
  int count;
};

struct Song {
  int tempo = 6;
  std::vector<uint8_t> lead, bass;
};

std::vector<Palette> palettes;
std::vector<Tile> tiles;
std::vector<Named> tileNames;
std::vector<std::pair<std::string, std::vector<uint16_t>>> maps;
std::vector<std::vector<uint8_t>> waves;
Song song;
std::vector<std::pair<std::string, std::vector<uint8_t>>> voices;
int fontClear = -1, fontSolid = -1, fontBig = -1;

[[noreturn]] void fail(const std::string& where, const std::string& msg) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), msg.c_str());
  std::exit(1);
}

// A file read as lines with comments (';' at the start of a line) and
// trailing blanks removed; keeps line numbers for messages.
struct Source {
  std::string path;
  std::vector<std::string> lines;
  size_t at = 0;

  explicit Source(const std::string& p) : path(p) {
    std::ifstream in(p);
    if (!in) fail(p, "cannot read");
    std::string l;
    while (std::getline(in, l)) {
      while (!l.empty() && (l.back() == ' ' || l.back() == '\r' || l.back() == '\t')) l.pop_back();
      lines.push_back(l);
    }
  }
  std::string where() const { return path + ":" + std::to_string(at); }
  bool done() {
    skipBlank();
    return at >= lines.size();
  }
  void skipBlank() {
    while (at < lines.size() && (lines[at].empty() || lines[at][0] == ';')) at++;
  }
  // Next meaningful line (comments and blank lines skipped).
  std::string next() {
    skipBlank();
    if (at >= lines.size()) fail(path, "unexpected end of file");
    return lines[at++];
  }
  // Next raw line for pixel rows, where '#' is ink and not a comment.
  std::string nextRow() {
    while (at < lines.size() && lines[at].empty()) at++;
    if (at >= lines.size()) fail(path, "unexpected end of file in a picture");
    return lines[at++];
  }
};

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

const Palette& paletteNamed(const Source& src, const std::string& name) {
  for (const auto& p : palettes)
    if (p.name == name) return p;
  fail(src.where(), "no palette named " + name);
}

int tileNamed(const Source& src, const std::string& name, int part) {
  for (const auto& t : tileNames)
    if (t.name == name) {
      if (part < 0 || part >= t.count) fail(src.where(), "tile " + name + " has no part " + std::to_string(part));
      return t.first + part;
    }
  fail(src.where(), "no tile named " + name);
}

void addName(const Source& src, const std::string& name, int first, int count) {
  for (const auto& t : tileNames)
    if (t.name == name) fail(src.where(), "tile " + name + " defined twice");
  tileNames.push_back({name, first, count});
}

void readPalettes(Source& src) {
  while (!src.done()) {
    auto w = words(src.next());
    if (w.size() < 3 || w[0] != "palette") fail(src.where(), "expected: palette <number> <name>");
    Palette p;
    p.number = std::atoi(w[1].c_str());
    p.name = w[2];
    if (p.number < 0 || p.number > 15) fail(src.where(), "palette number out of range");
    int n = 0;
    while (src.at < src.lines.size()) {
      src.skipBlank();
      if (src.at >= src.lines.size() || src.lines[src.at].rfind("palette ", 0) == 0) break;
      std::string l = src.next();
      auto c = words(l.substr(1));
      if (c.empty() || c[0].size() != 3) fail(src.where(), "expected: <character> <3 hex digits>");
      if (n == 16) fail(src.where(), "more than 16 colours");
      if (p.value.count(l[0])) fail(src.where(), std::string("character ") + l[0] + " used twice");
      p.value[l[0]] = n;
      p.rgb[n] = static_cast<uint16_t>(std::strtoul(c[0].c_str(), nullptr, 16));
      n++;
    }
    palettes.push_back(p);
  }
}

// Reads a picture of w x h tiles in palette pal and appends its tiles.
void readPicture(Source& src, const Palette& pal, int tw, int th) {
  std::vector<std::string> rows;
  std::vector<std::string> where;  // each row's place in the file
  for (int r = 0; r < th * 8; r++) {
    std::string row = src.nextRow();
    if (static_cast<int>(row.size()) != tw * 8)
      fail(src.where(), "row is " + std::to_string(row.size()) + " pixels wide, expected " + std::to_string(tw * 8));
    rows.push_back(row);
    where.push_back(src.where());
  }
  for (int ty = 0; ty < th; ty++)
    for (int tx = 0; tx < tw; tx++) {
      Tile t;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
          char ch = rows[ty * 8 + y][tx * 8 + x];
          auto it = pal.value.find(ch);
          if (it == pal.value.end())
            fail(where[ty * 8 + y], std::string("character ") + ch + " not in palette " + pal.name);
          t.px[y][x] = static_cast<uint8_t>(it->second);
        }
      tiles.push_back(t);
    }
}

void readTiles(Source& src) {
  const Palette* pal = nullptr;
  while (!src.done()) {
    auto w = words(src.next());
    if (w.size() == 2 && w[0] == "palette") {
      pal = &paletteNamed(src, w[1]);
    } else if ((w.size() == 2 || w.size() == 3) && w[0] == "tile") {
      if (!pal) fail(src.where(), "tile before any palette line");
      int tw = 1, th = 1;
      if (w.size() == 3 && std::sscanf(w[2].c_str(), "%dx%d", &tw, &th) != 2) fail(src.where(), "size must be WxH");
      addName(src, w[1], static_cast<int>(tiles.size()), tw * th);
      readPicture(src, *pal, tw, th);
    } else {
      fail(src.where(), "expected: palette <name> or tile <name> [WxH]");
    }
  }
}

void readFont(Source& src) {
  bool ink[64][7][5] = {};
  while (!src.done()) {
    auto w = words(src.next());
    if (w.size() != 2 || w[0] != "glyph" || w[1].size() != 1) fail(src.where(), "expected: glyph <character>");
    int c = static_cast<unsigned char>(w[1][0]);
    if (c < 0x20 || c > 0x5F) fail(src.where(), "glyph outside 0x20-0x5F");
    for (int y = 0; y < 7; y++) {
      std::string row = src.nextRow();
      if (row.size() != 5) fail(src.where(), "glyph rows are 5 pixels wide");
      for (int x = 0; x < 5; x++) {
        if (row[x] != '#' && row[x] != '.') fail(src.where(), "glyphs use only '#' and '.'");
        ink[c - 0x20][y][x] = row[x] == '#';
      }
    }
  }
  // 8 x 8 cells: ink at column 1, shadow one pixel down and to the right.
  constexpr uint8_t kInk = 2, kShadow = 3;
  uint8_t cell[64][8][8];
  for (int g = 0; g < 64; g++) {
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        auto at = [&](int yy, int xx) { return yy >= 0 && yy < 7 && xx >= 1 && xx < 6 && ink[g][yy][xx - 1]; };
        cell[g][y][x] = at(y, x) ? kInk : at(y - 1, x - 1) ? kShadow : 0;
      }
  }
  fontClear = static_cast<int>(tiles.size());
  for (auto& g : cell) {
    Tile t;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) t.px[y][x] = g[y][x];
    tiles.push_back(t);
  }
  fontSolid = static_cast<int>(tiles.size());
  for (auto& g : cell) {
    Tile t;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) t.px[y][x] = g[y][x] ? g[y][x] : 1;
    tiles.push_back(t);
  }
  // Big letters: each cell pixel becomes 2 x 2; the ink is shaded by height.
  fontBig = static_cast<int>(tiles.size());
  for (auto& g : cell)
    for (int part = 0; part < 4; part++) {
      Tile t;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
          int by = (part >> 1) * 8 + y, bx = (part & 1) * 8 + x;
          uint8_t v = g[by / 2][bx / 2];
          t.px[y][x] = v == kInk ? static_cast<uint8_t>(4 + by / 4) : v;
        }
      tiles.push_back(t);
    }
}

void readMap(Source& src) {
  auto w = words(src.next());
  if (w.size() != 5 || w[0] != "map" || w[2] != "32x32" || w[3] != "palette")
    fail(src.where(), "expected: map <name> 32x32 palette <name>");
  const Palette& pal = paletteNamed(src, w[4]);
  if (src.next() != "legend") fail(src.where(), "expected: legend");
  std::map<char, uint16_t> legend;
  std::string l;
  while ((l = src.next()) != "rows") {
    auto e = words(l.substr(1));
    if (e.empty() || e.size() > 2) fail(src.where(), "expected: <character> <tile>[:part] [h]");
    int part = 0;
    std::string name = e[0];
    if (auto colon = name.find(':'); colon != std::string::npos) {
      part = std::atoi(name.c_str() + colon + 1);
      name.resize(colon);
    }
    uint16_t entry = static_cast<uint16_t>(tileNamed(src, name, part) | pal.number << 9);
    if (e.size() == 2) {
      if (e[1] != "h") fail(src.where(), "the only flag is h");
      entry |= 1 << 14;
    }
    legend[l[0]] = entry;
  }
  std::vector<uint16_t> cells;
  while (src.at < src.lines.size() && !src.lines[src.at].empty()) {
    std::string row = src.lines[src.at++];
    if (row.size() != 32) fail(src.where(), "map rows are 32 tiles wide");
    for (char c : row) {
      auto it = legend.find(c);
      if (it == legend.end()) fail(src.where(), std::string("character ") + c + " not in the legend");
      cells.push_back(it->second);
    }
  }
  if (cells.empty() || cells.size() > 32 * 32) fail(src.where(), "a map has 1 to 32 rows");
  while (cells.size() < 32 * 32) cells.push_back(cells[cells.size() - 32]);
  maps.emplace_back(w[1], cells);
}

// Note number 1.. for C2 upwards; 0 is kept for "hold".
int noteNumber(const Source& src, const std::string& t) {
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') fail(src.where(), "bad note " + t);
  int s = semis[t[0] - 'A'];
  size_t i = 1;
  if (t[i] == '#') s++, i++;
  if (i + 1 != t.size() || t[i] < '2' || t[i] > '6') fail(src.where(), "bad note " + t + " (octaves 2-6)");
  return (t[i] - '2') * 12 + s + 1;
}

constexpr uint8_t kHold = 0x00, kOff = 0xFF, kWave = 0xFE, kEnd = 0xFD;
constexpr int kNotes = 5 * 12;  // C2 to B6
constexpr int kVoiceRate = 12000;

void readSound(Source& src) {
  std::vector<uint8_t>* chan = nullptr;
  while (!src.done()) {
    std::string l = src.next();
    auto w = words(l);
    if (w[0] == "wave") {
      if (w.size() != 3 || w[2].size() != 32) fail(src.where(), "expected: wave <n> <32 hex digits>");
      if (std::atoi(w[1].c_str()) != static_cast<int>(waves.size())) fail(src.where(), "waves must be numbered 0, 1, 2 ...");
      std::vector<uint8_t> bytes(16);
      for (int i = 0; i < 32; i++) {
        int v = std::stoi(w[2].substr(i, 1), nullptr, 16);
        bytes[i / 2] |= static_cast<uint8_t>(i & 1 ? v << 4 : v);  // low nibble plays first
      }
      waves.push_back(bytes);
    } else if (w[0] == "tempo" && w.size() == 2) {
      song.tempo = std::atoi(w[1].c_str());
    } else if (w[0] == "lead:" || w[0] == "bass:") {
      chan = w[0] == "lead:" ? &song.lead : &song.bass;
    } else if (w[0] == "voice" && w.size() == 2) {
      std::vector<uint8_t> pcm;
      double phase = 0;
      uint32_t noise = 0x1234567;
      while (src.at < src.lines.size() && !src.lines[src.at].empty() && src.lines[src.at][0] != ';') {
        auto s = words(src.lines[src.at++]);
        if (s[0] == "tone" && s.size() == 6) {
          int n = std::stoi(s[1]);
          double f0 = std::stod(s[2]), f1 = std::stod(s[3]), a0 = std::stod(s[4]), a1 = std::stod(s[5]);
          for (int i = 0; i < n; i++) {
            double k = static_cast<double>(i) / n;
            phase += (f0 + (f1 - f0) * k) / kVoiceRate;
            phase -= std::floor(phase);
            // A rounded pulse: fundamental plus a little third harmonic.
            double v = std::sin(2 * M_PI * phase) + 0.3 * std::sin(6 * M_PI * phase);
            pcm.push_back(static_cast<uint8_t>(std::lround(128 + (a0 + (a1 - a0) * k) * v / 1.3)));
          }
        } else if (s[0] == "noise" && s.size() == 4) {
          int n = std::stoi(s[1]);
          double a0 = std::stod(s[2]), a1 = std::stod(s[3]);
          for (int i = 0; i < n; i++) {
            noise = noise * 1103515245u + 12345u;
            double v = ((noise >> 16) & 0xFF) / 127.5 - 1.0;
            double k = static_cast<double>(i) / n;
            pcm.push_back(static_cast<uint8_t>(std::lround(128 + (a0 + (a1 - a0) * k) * v)));
          }
        } else {
          fail(src.where(), "expected: tone <n> <Hz> <Hz> <level> <level> or noise <n> <level> <level>");
        }
      }
      // The sound DMA stops once fewer than 32 bytes are left: pad with silence.
      for (int i = 0; i < 32; i++) pcm.push_back(128);
      voices.emplace_back(w[1], pcm);
    } else if (chan) {
      for (const auto& t : w) {
        if (t == "|") continue;
        if (t == ".") chan->push_back(kHold);
        else if (t == "-") chan->push_back(kOff);
        else if (t[0] == '@') {
          int n = std::atoi(t.c_str() + 1);
          if (n < 0 || n >= static_cast<int>(waves.size())) fail(src.where(), "no wave " + t.substr(1));
          chan->push_back(kWave);
          chan->push_back(static_cast<uint8_t>(n));
        } else chan->push_back(static_cast<uint8_t>(noteNumber(src, t)));
      }
    } else {
      fail(src.where(), "unexpected line: " + l);
    }
  }
}

int steps(const std::vector<uint8_t>& c) {
  int n = 0;
  for (size_t i = 0; i < c.size(); i++) {
    if (c[i] == kWave) { i++; continue; }
    n++;
  }
  return n;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void emitBytes(std::ostream& out, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < b.size(); i += 16) {
    out << "        db ";
    for (size_t j = i; j < b.size() && j < i + 16; j++) out << (j > i ? "," : "") << static_cast<int>(b[j]);
    out << "\n";
  }
}

void emitWords(std::ostream& out, const std::vector<uint16_t>& w) {
  for (size_t i = 0; i < w.size(); i += 8) {
    out << "        dw ";
    for (size_t j = i; j < w.size() && j < i + 8; j++) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%04X", w[j]);
      out << (j > i ? "," : "") << buf;
    }
    out << "\n";
  }
}

void write(const std::string& path) {
  if (tiles.size() > 512) fail(path, "more than 512 tiles");
  if (song.lead.empty() || steps(song.lead) != steps(song.bass)) fail(path, "lead and bass need the same number of steps");
  std::ostringstream out;
  out << "; Generated by gfx2inc from demo/art: do not edit.\n\n";
  out << "TILE_COUNT equ " << tiles.size() << "\n";
  for (const auto& t : tileNames) out << "T_" << upper(t.name) << " equ " << t.first << "\n";
  out << "FONT_CLEAR equ " << fontClear << " - 0x20\n";
  out << "FONT_SOLID equ " << fontSolid << " - 0x20\n";
  out << "FONT_BIG equ " << fontBig << " - 4 * 0x20\n";
  for (const auto& p : palettes) out << "PAL_" << upper(p.name) << " equ " << p.number << "\n";
  out << "SONG_TEMPO equ " << song.tempo << "\n";
  out << "WAVE_COUNT equ " << waves.size() << "\n";
  for (const auto& v : voices) out << "VOICE_" << upper(v.first) << "_LEN equ " << v.second.size() << "\n";

  // Tiles in the 4 bpp packed format: two pixels a byte, left one high.
  out << "\n        align 2\ntile_data:\n";
  std::vector<uint8_t> td;
  for (const auto& t : tiles)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x += 2) td.push_back(static_cast<uint8_t>(t.px[y][x] << 4 | t.px[y][x + 1]));
  emitBytes(out, td);

  // Sixteen brightness levels of the whole palette RAM, 0 black, 15 full.
  out << "\n        align 2\npalette_fade:\n";
  uint16_t full[256] = {};
  for (const auto& p : palettes)
    for (int c = 0; c < 16; c++) full[p.number * 16 + c] = p.rgb[c];
  for (int level = 0; level < 16; level++) {
    std::vector<uint16_t> w(256);
    for (int i = 0; i < 256; i++) {
      int r = (full[i] >> 8 & 15) * level / 15, g = (full[i] >> 4 & 15) * level / 15, b = (full[i] & 15) * level / 15;
      w[i] = static_cast<uint16_t>(r << 8 | g << 4 | b);
    }
    emitWords(out, w);
  }

  for (const auto& [name, cells] : maps) {
    out << "\n        align 2\nmap_" << name << ":\n";
    emitWords(out, cells);
  }

  // Channel frequency values: the wave runs at 96000 / (2048 - f) Hz.
  out << "\n        align 2\nnote_freq:\n";
  std::vector<uint16_t> nf(kNotes + 1);
  for (int n = 1; n <= kNotes; n++) {
    double hz = 65.406 * std::pow(2.0, (n - 1) / 12.0);  // note 1 is C2
    nf[n] = static_cast<uint16_t>(2048 - std::lround(96000.0 / hz));
  }
  emitWords(out, nf);

  out << "\nwave_tables:\n";
  for (const auto& w : waves) emitBytes(out, w);
  out << "\nsong_lead:\n";
  emitBytes(out, song.lead);
  out << "        db " << static_cast<int>(kEnd) << "  ; end: back to the start\n";
  out << "\nsong_bass:\n";
  emitBytes(out, song.bass);
  out << "        db " << static_cast<int>(kEnd) << "\n";
  for (const auto& [name, pcm] : voices) {
    out << "\nvoice_" << name << ":\n";
    emitBytes(out, pcm);
  }

  // Written whole or not at all, so a failed run leaves no half file.
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << out.str();
    if (!f) fail(tmp, "cannot write");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) fail(path, "cannot replace");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: gfx2inc OUTPUT.inc ART-FILE...\n"
                "Converts the demo cartridge's text art (palettes, tiles, font, map, music,\n"
                "voice) into a nasm include file.\n");
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: gfx2inc OUTPUT.inc ART-FILE...\n");
    return 2;
  }
  for (int i = 2; i < argc; i++) {
    Source src(argv[i]);
    src.skipBlank();
    if (src.at >= src.lines.size()) fail(src.path, "empty file");
    auto first = words(src.lines[src.at]);
    if (first[0] == "palette" && first.size() == 3) readPalettes(src);
    else if (first[0] == "glyph") readFont(src);
    else if (first[0] == "palette" || first[0] == "tile") readTiles(src);
    else if (first[0] == "map") readMap(src);
    else readSound(src);
  }
  write(argv[1]);
  return 0;
}
