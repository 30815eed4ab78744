// The frame interface as front ends drive it, with nothing of the host layer
// linked: the picture after 600 frames is kest's, save memory handed in as a
// span reaches the game and comes back as one, frames run without drawing,
// the frame counts and rewind follow the console, and the console refuses
// what it cannot run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "support/files.h"
#include "support/png_file.h"
#include "support/process.h"

namespace {

std::vector<uint32_t> picture_of(const kest::Console& console) {
  std::vector<uint32_t> pixels(kest::PICTURE_COLUMNS * kest::PICTURE_ROWS);
  console.pictureXrgb8888(pixels.data(), kest::PICTURE_COLUMNS);
  return pixels;
}

std::vector<uint32_t> kest_screenshot(const TempDir& dir, int frames, const char* rom = "demo.wsc") {
  const RunResult r = run_kest({rom_path(rom), "--headless", "--frames", std::to_string(frames),
                                "--screenshot", dir.file("kest.png")},
                               dir.path(), 120);
  EXPECT_EQ(r.status, 0) << r.err;
  XrgbImage shot = read_png_xrgb(dir.file("kest.png"));
  EXPECT_EQ(shot.width, kest::PICTURE_COLUMNS);
  EXPECT_EQ(shot.height, kest::PICTURE_ROWS);
  return shot.pixels;
}

TEST(FrameInterface, DemoPictureAfter600FramesIsKests) {
  TempDir dir;
  const std::vector<uint32_t> want = kest_screenshot(dir, 600);
  const std::vector<uint8_t> image = read_file(rom_path("demo.wsc"));
  kest::Console console;
  kest::PowerOnData data;
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  EXPECT_FALSE(console.verticalCartridge());
  size_t pairs = 0;
  for (int i = 0; i < 600; ++i) {
    console.runFrame();
    const size_t n = console.samples().size() / 2;
    ASSERT_TRUE(n == 584 || n == 585) << "frame " << i << ": " << n << " pairs";
    pairs += n;
  }
  EXPECT_EQ(console.framesRun(), 600u);
  // 44100 a second: 600 frames of 40704 cycles at 3.072 MHz are 350595 samples.
  EXPECT_EQ(pairs, 350595u);
  EXPECT_TRUE(picture_of(console) == want) << "the picture differs from kest's";
  // The indices and each row's colours say the same.
  const uint8_t* index = console.pictureIndices();
  for (int row = 0; row < kest::PICTURE_ROWS; ++row)
    for (int x = 0; x < kest::PICTURE_COLUMNS; ++x) {
      const int at = row * kest::PICTURE_COLUMNS + x;
      const uint8_t* rgb = console.rowColours(row)[index[at]];
      ASSERT_EQ(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2], want[at]) << x << "," << row;
    }
}

// A colour per line from the line timer's palette writes: the rows of the
// frame interface's picture each in their own colours, as kest shows them.
TEST(FrameInterface, RowsKeepTheColoursTheyWereDrawnIn) {
  TempDir dir;
  const std::vector<uint32_t> want = kest_screenshot(dir, 3, "gpu_palette_raster.wsc");
  const std::vector<uint8_t> image = read_file(rom_path("gpu_palette_raster.wsc"));
  kest::Console console;
  kest::PowerOnData data;
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  for (int i = 0; i < 3; ++i) console.runFrame();
  EXPECT_TRUE(picture_of(console) == want) << "the picture differs from kest's";
  // Column 1 holds palette 0's colour 1 on rows 1-6 of every tile: a
  // different colour on each of those rows.
  const uint8_t* index = console.pictureIndices();
  const uint8_t* first = console.rowColours(1)[index[1 * kest::PICTURE_COLUMNS + 1]];
  const uint8_t* next = console.rowColours(2)[index[2 * kest::PICTURE_COLUMNS + 1]];
  EXPECT_EQ(index[1 * kest::PICTURE_COLUMNS + 1], index[2 * kest::PICTURE_COLUMNS + 1]);
  EXPECT_NE(std::memcmp(first, next, 3), 0);
}

// The demo keeps its high score in SRAM: a record handed in at power-on
// shows on the title, and what the game writes comes back in the span.
TEST(FrameInterface, SaveMemoryGoesInAndComesBackAsSpans) {
  const std::vector<uint8_t> image = read_file(rom_path("demo.wsc"));
  std::vector<uint8_t> record(32768, 0);
  const uint16_t score = 12340, check = score ^ 0x5A3C;
  std::memcpy(record.data(), "KHI1", 4);
  record[4] = score & 0xFF;
  record[5] = score >> 8;
  record[6] = check & 0xFF;
  record[7] = check >> 8;

  std::vector<uint32_t> withRecord, blank;
  for (const bool given : {true, false}) {
    kest::Console console;
    kest::PowerOnData data;
    data.image = image;
    if (given) data.cartridgeSave = record;
    ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
    ASSERT_EQ(console.cartridgeSave().size(), 32768u);
    EXPECT_TRUE(console.cartridgeSaveIsSram());
    EXPECT_EQ(std::memcmp(console.cartridgeSave().data(), "KHI1", 4) == 0, given);
    for (int i = 0; i < 70; ++i) console.runFrame();
    (given ? withRecord : blank) = picture_of(console);
  }
  EXPECT_FALSE(withRecord == blank) << "the record did not reach the title";

  // A span of another size is not this cartridge's save, nor the console's
  // EEPROM: the memory starts blank, the EEPROM as the console's defaults,
  // whatever an earlier run left in it.
  std::vector<uint8_t> defaults;
  {
    kest::Console console;
    kest::PowerOnData data;
    data.image = image;
    ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
    const std::span<uint8_t> eeprom = console.internalEeprom();
    defaults.assign(eeprom.begin(), eeprom.end());
    const uint8_t name[16] = {0x15, 0x0F, 0x1D, 0x1E};
    console.setOwner(name, nullptr);
    EXPECT_EQ(console.internalEeprom()[0x360], 0x15);
  }
  ASSERT_EQ(defaults.size(), 1024u);
  kest::Console console;
  kest::PowerOnData data;
  data.image = image;
  std::vector<uint8_t> shortRecord(record.begin(), record.begin() + 8192);
  data.cartridgeSave = shortRecord;
  std::vector<uint8_t> eeprom(512, 0xAB);
  data.internalEeprom = eeprom;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  EXPECT_TRUE(std::all_of(console.cartridgeSave().begin(), console.cartridgeSave().end(),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), console.internalEeprom().begin()));
}

// The clock runs from the host time handed in at power-on; what the program
// set comes back as a record which, handed in with a later host time, moves
// the clock on by exactly as much (the clock program reads the clock at
// power-on into SRAM 0x00-0x06, then with START held sets 2031-07-15
// 12:34:56, weekday 2).
TEST(FrameInterface, ClockStartsAtTheHostTimeGivenAndKeepsItsRecord) {
  const std::vector<uint8_t> image = read_file(rom_path("machine_clock.wsc"));
  // Seconds since 2000-01-01 00:00:00: 2024-06-15 08:09:10 (a Saturday),
  // and three days and an hour later.
  constexpr int64_t DAY = 86400;
  constexpr int64_t FIRST = 8932 * DAY + 8 * 3600 + 9 * 60 + 10;
  constexpr int64_t LATER = FIRST + 3 * DAY + 3600;
  std::vector<uint8_t> record(kest::CLOCK_RECORD_SIZE);
  for (const bool withRecord : {false, true}) {
    SCOPED_TRACE(withRecord);
    kest::Console console;
    kest::PowerOnData data;
    data.image = image;
    data.clockHostTime = withRecord ? LATER : FIRST;
    if (withRecord) data.clockRecord = record;
    ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
    ASSERT_TRUE(console.hasClock());
    console.setKeys(kest::CONSOLE_START);
    for (int i = 0; i < 5; ++i) console.runFrame();
    const std::vector<uint8_t> found(console.cartridgeSave().begin(), console.cartridgeSave().begin() + 7);
    if (withRecord) {
      EXPECT_EQ(found, (std::vector<uint8_t>{0x31, 0x07, 0x15 + 3, 0x02 + 3, 0x13, 0x34, 0x56}));
    } else {
      EXPECT_EQ(found, (std::vector<uint8_t>{0x24, 0x06, 0x15, 0x06, 0x08, 0x09, 0x10}));
      ASSERT_TRUE(console.clockRecord(record));
    }
  }
  EXPECT_EQ(std::memcmp(record.data(), "KRTC", 4), 0);
  // Not a record: refused, the clock as it was.
  kest::Console console;
  kest::PowerOnData data;
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  const std::vector<uint8_t> zeros(kest::CLOCK_RECORD_SIZE, 0);
  EXPECT_FALSE(console.setClockRecord(zeros));
  EXPECT_TRUE(console.setClockRecord(record));
  console.powerOff();
  EXPECT_FALSE(console.hasClock());
}

// Frames run without drawing keep the last drawn picture; the frame counts
// are the console's own and travel with its states; rewind goes back
// through the snapshots to exactly the state the console had there.
TEST(FrameInterface, UndrawnFramesCountsAndRewindFollowTheConsole) {
  const std::vector<uint8_t> image = read_file(rom_path("demo.wsc"));
  kest::Console console;
  kest::PowerOnData data;
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  // The state after each frame, by the frames run.
  std::vector<std::vector<uint8_t>> states(41, std::vector<uint8_t>(console.stateSize()));
  for (int i = 1; i <= 40; ++i) {
    console.runFrame(i % 4 == 0);
    ASSERT_TRUE(console.saveState(states[i]));
    console.rewindCapture();
  }
  EXPECT_EQ(console.framesRun(), 40u);
  EXPECT_EQ(console.framesDrawn(), 10u);
  const std::vector<uint32_t> drawn = picture_of(console);
  console.runFrame(false);
  EXPECT_TRUE(picture_of(console) == drawn) << "a frame not drawn leaves the picture";
  EXPECT_EQ(console.samples().size() % 2, 0u);
  EXPECT_GE(console.samples().size(), 2u * 584);

  // Each step goes further back, to exactly the console of that frame.
  uint64_t last = console.framesRun();
  int steps = 0;
  while (console.rewindStepBack()) {
    const uint64_t frame = console.framesRun();
    ASSERT_LT(frame, last);
    ASSERT_GE(frame, 1u);
    std::vector<uint8_t> now(console.stateSize());
    ASSERT_TRUE(console.saveState(now));
    EXPECT_TRUE(now == states[frame]) << "the console rewound to frame " << frame;
    last = frame;
    ++steps;
  }
  EXPECT_GE(steps, 7) << "a snapshot every few frames of the 40";

  // A state brings its own counts back.
  ASSERT_TRUE(console.loadState(states[30]));
  EXPECT_EQ(console.framesRun(), 30u);
  console.rewindCapture();
  console.runFrame();
  console.rewindForget();
  EXPECT_FALSE(console.rewindStepBack()) << "nothing to go back to";
}

TEST(FrameInterface, RefusesWhatItCannotRun) {
  const std::vector<uint8_t> image = read_file(rom_path("demo.wsc"));
  const std::vector<uint8_t> small(0x8000, 0);
  kest::Console console;
  kest::PowerOnData data;
  data.image = small;
  EXPECT_EQ(console.powerOn(data), kest::PowerOnResult::ImageTooSmall);
  EXPECT_FALSE(console.running());
  EXPECT_EQ(console.stateSize(), 0u);
  EXPECT_TRUE(console.cartridgeSave().empty());

  // Each console has a machine of its own: a second one starts beside the first.
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
  kest::Console second;
  EXPECT_EQ(second.powerOn(data), kest::PowerOnResult::Started);
  console.powerOff();

  // A state of another cartridge is refused with the reason.
  std::vector<uint8_t> state(second.stateSize());
  ASSERT_TRUE(second.saveState(state));
  std::vector<uint8_t> other = image;
  other[0] ^= 1;
  second.powerOff();
  data.image = other;
  ASSERT_EQ(second.powerOn(data), kest::PowerOnResult::Started);
  char reason[128] = "";
  EXPECT_FALSE(second.loadState(state, reason, sizeof reason));
  EXPECT_STREQ(reason, "saved from another cartridge");
}

}  // namespace
