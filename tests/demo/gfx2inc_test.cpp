// The art converter: a fault in the art is one "file:line: message" line on
// standard error, a failing exit status, and no include file at all (so a
// stale or half-written one can never be assembled).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

const std::string kPalettes =
    "palette 0 sky\n"
    ". 000   backdrop\n"
    "a 124   sky\n";

// A complete tile of eight rows of eight pixels, so that in the map and sound cases the tiles are
// not what gets reported.
const std::string kTile =
    "palette sky\n"
    "tile t\n"
    "aaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\n";

// Both parts have four steps, which keeps the sound valid in the cases whose fault lies elsewhere.
const std::string kSound =
    "wave 0 FFFFFFFFFFFFFFFF0000000000000000\n"
    "lead:\n"
    "C4 . . .\n"
    "bass:\n"
    "C3 . - .\n";

// An empty text means that the file is neither written nor passed to the converter. The message
// omits the final newline, which the test adds.
struct Case {
  const char* what;
  std::string tiles, map, sound;
  const char* message;
};

TEST(Gfx2inc, FaultsInTheArtAreReportedWithTheirLine) {
  const Case cases[] = {
      {"a row too wide", "palette sky\n\ntile t\naaaaaaaaa\n", "", kSound,
       "tiles.txt:4: row is 9 pixels wide, expected 8"},
      {"a colour not in the palette",
       "palette sky\ntile t\naaaaaaaa\naaaaaaaa\naazaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\naaaaaaaa\n", "",
       kSound, "tiles.txt:5: character z not in palette sky"},
      {"an unknown palette", "palette night\n", "", kSound, "tiles.txt:1: no palette named night"},
      {"a map character not in its legend", kTile,
       "map m 32x32 palette sky\nlegend\n. t\nrows\n" + std::string(31, '.') + "x\n", kSound,
       "map.txt:5: character x not in the legend"},
      {"a note out of range", kTile, "", "wave 0 FFFFFFFFFFFFFFFF0000000000000000\nlead:\nC7\nbass:\nC3\n",
       "sound.txt:3: bad note C7 (octaves 2-6)"},
      {"parts of different lengths", kTile, "", "wave 0 FFFFFFFFFFFFFFFF0000000000000000\nlead:\nC4 .\nbass:\nC3\n",
       "out.inc: lead and bass need the same number of steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The output name comes first, then the inputs in the order palettes, tiles, map, sound.
    std::vector<std::string> args = {"out.inc", "palettes.txt"};
    auto put = [&](const std::string& name, const std::string& text) {
      if (text.empty()) return;
      write_file(dir.file(name), std::vector<uint8_t>(text.begin(), text.end()));
      args.push_back(name);
    };
    put("palettes.txt", kPalettes);
    args.pop_back();  // listed already, first as the converter needs it
    put("tiles.txt", c.tiles);
    put("map.txt", c.map);
    put("sound.txt", c.sound);
    // The arguments are bare file names, which is why the expected messages begin with
    // "tiles.txt:" and hold no directory.
    RunResult r = run_program(GFX2INC_BINARY, args, dir.path());
    EXPECT_NE(r.status, 0);
    // Compared whole, so a second message or any extra output on standard error fails the case
    // too.
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    EXPECT_FALSE(file_exists(dir.file("out.inc")));
  }
}

}  // namespace
