// The frame interface: the console as a front end drives it, one frame at a
// time, with everything the host owns (files, clock and pacing, sound and
// picture devices, button mapping) left to the front end. A front end powers
// the console on from an image and its save memory as byte spans, sets the
// keys, runs a frame, takes that frame's picture and stereo samples, reads
// the save memory back as spans and keeps states in buffers of its own.
//
// It links none of the desktop's host layer: no window, no sound device, no
// file is ever opened behind the front end's back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"

struct Machine;
struct RewindBuffer;

namespace kest {

// The picture as the console's LCD shows it, rows of 224 pixels; a vertical
// cartridge's picture is the same, meant to be shown turned a quarter
// anticlockwise.
inline constexpr int PICTURE_COLUMNS = PICTURE_WIDTH;
inline constexpr int PICTURE_ROWS = PICTURE_HEIGHT;
// A frame is 159 lines of 256 cycles of the 3.072 MHz clock.
inline constexpr uint64_t CLOCK_HZ = 3072000;
inline constexpr uint64_t CYCLES_PER_FRAME = 159 * 256;
inline constexpr double FRAMES_PER_SECOND = double(CLOCK_HZ) / double(CYCLES_PER_FRAME);
// Stereo samples (left, right) at exactly 44100 a second on the console's
// clock: 584.325 a frame, so each frame gives 584 or 585 of them (23373
// every 40 frames), never more than MAX_SAMPLE_PAIRS_PER_FRAME.
inline constexpr double SAMPLES_PER_SECOND = 44100.0;
inline constexpr int MAX_SAMPLE_PAIRS_PER_FRAME = 585;

// The console's keys, as the set of keys held (any combination).
enum ConsoleKey : uint32_t {
  CONSOLE_START = 0x2,
  CONSOLE_A = 0x4,
  CONSOLE_B = 0x8,
  CONSOLE_X1 = 0x10,  // X pad: up, right, down, left
  CONSOLE_X2 = 0x20,
  CONSOLE_X3 = 0x40,
  CONSOLE_X4 = 0x80,
  CONSOLE_Y1 = 0x100,  // Y pad: up, right, down, left
  CONSOLE_Y2 = 0x200,
  CONSOLE_Y3 = 0x400,
  CONSOLE_Y4 = 0x800,
};
inline constexpr uint32_t CONSOLE_ALL_KEYS = 0xFFE;

// The record that keeps a cartridge clock between runs (what the program
// set, as an offset from the host's time, with its status and alarm).
inline constexpr size_t CLOCK_RECORD_SIZE = 16;

// The console's own EEPROM, which holds the owner's name and birthday.
inline constexpr size_t INTERNAL_EEPROM_SIZE = 1024;

// Monochrome colour schemes: the 16 shades drawn as steps of one tint.
enum class MonoScheme : int { White = 0, Amber = 1, Green = 2, Blue = 3 };

// The images the console runs: from one 64 KiB bank up to the 16 MiB its
// bank registers reach.
inline constexpr size_t IMAGE_MIN_SIZE = 0x10000;
inline constexpr size_t IMAGE_MAX_SIZE = 0x1000000;

// The boot ROMs the console can start through: the WonderSwan's and the
// Color's.
inline constexpr size_t MONO_BOOT_ROM_SIZE = 0x1000;    // 4 KiB
inline constexpr size_t COLOUR_BOOT_ROM_SIZE = 0x2000;  // 8 KiB

struct PowerOnData {
  // The cartridge image as loaded (a plain file's bytes, or a zip member's).
  std::span<const uint8_t> image;
  // The cartridge's save memory as last kept (SRAM or EEPROM). Empty, or a
  // span of another size than the cartridge's, leaves it blank.
  std::span<const uint8_t> cartridgeSave;
  // The console's own EEPROM (INTERNAL_EEPROM_SIZE bytes); empty, or
  // another size, leaves the console's defaults.
  std::span<const uint8_t> internalEeprom;
  MonoScheme scheme = MonoScheme::White;
  // Written into the internal EEPROM before the game starts, as the
  // console's own set-up would leave them (null: as the EEPROM holds them):
  // 16 characters in the console's code, and 4 BCD bytes.
  const uint8_t* ownerName = nullptr;
  const uint8_t* ownerBirthday = nullptr;
  // For a cartridge with a clock: the host's local time at power-on, as
  // seconds since 2000-01-01 00:00:00 (the console never reads a clock of
  // its own; from here on its clock runs with the emulated time), and the
  // clock's record as last kept (CLOCK_RECORD_SIZE bytes; empty: the clock
  // shows the host's time).
  int64_t clockHostTime = 0;
  std::span<const uint8_t> clockRecord;
  // The player's boot ROM (4 KiB for the WonderSwan, 8 KiB for the Color),
  // which the console then starts through at every reset; empty, or another
  // size, starts the console at the cartridge as after its boot ROM.
  std::span<const uint8_t> bootRom;
};

enum class PowerOnResult {
  Started,
  ImageTooSmall,   // under one 64 KiB bank
  ImageTooLarge,   // over the 16 MiB the bank registers reach
  OutOfMemory,
};
// One line for a refusal, for the front end's log.
const char* power_on_result_text(PowerOnResult result);

class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  PowerOnResult powerOn(const PowerOnData& data);
  // Ends the run. The save memory is lost with it: read it back first.
  void powerOff();
  bool running() const { return running_; }
  // The console's reset: processor, RAM and ports as at power-on; the save
  // memory and the internal EEPROM are kept.
  void reset();

  // Keys held for the frames that follow (ConsoleKey bits).
  void setKeys(uint32_t keys);
  // Takes effect at once, on the shades already set as well.
  void setMonoScheme(MonoScheme scheme);
  // Writes the owner's name (16 characters in the console's code) and
  // birthday (4 BCD bytes) into the internal EEPROM; either may be null.
  void setOwner(const uint8_t* name, const uint8_t* birthday);

  // Emulates one frame; its picture and samples replace the last frame's.
  // A frame run without drawing (drawPicture false: a front end catching up
  // on frames it will not show) costs less and leaves the last drawn
  // picture in place; its samples are taken all the same.
  void runFrame(bool drawPicture = true);
  // Frames run and frames drawn since power-on, as the console counts them:
  // a state loaded brings back the counts it was saved with.
  uint64_t framesRun() const;
  uint64_t framesDrawn() const;
  // The clock (milliseconds) on which the console measures the time it
  // spends drawing, and that time so far; without a clock it stays 0.
  void setDrawingClock(uint64_t (*milliseconds)());
  uint64_t drawingMilliseconds() const;
  // Writes one line per instruction executed to out (null: no trace) while
  // the frames run so far lie in firstFrame..lastFrame, for people debugging
  // cartridge code.
  void traceTo(std::FILE* out, int firstFrame, int lastFrame);

  // The last frame's picture as colour indices (PICTURE_COLUMNS x
  // PICTURE_ROWS, row after row) and, per row, the 256 colours that row's
  // indices stand for (a palette written while the frame was drawn
  // recolours the rows from there on).
  // They are the machine's own output, read in place (no copy is made):
  // valid until the next frame runs.
  const uint8_t* pictureIndices() const;
  const uint8_t (*rowColours(int row) const)[3] { return frameColours().line(row); }
  // All of the rows' colours at once: the tables and which row uses which.
  const LineColours& frameColours() const;
  // The same picture as 0x00RRGGBB pixels; pitch is the distance between
  // rows in pixels.
  void pictureXrgb8888(uint32_t* out, size_t pitch) const;
  // The last frame's samples: 584 or 585 pairs, left then right.
  std::span<const int16_t> samples() const;
  // What the cartridge's footer says: its picture is meant to be seen turned.
  bool verticalCartridge() const;

  // Live views of the console's memory (empty while nothing runs). The save
  // spans are what a front end keeps between runs.
  std::span<uint8_t> cartridgeSave();
  // The save memory is SRAM, seen in the address space's bank-1 window (an
  // EEPROM is reached through ports only).
  bool cartridgeSaveIsSram() const;
  std::span<uint8_t> internalEeprom();
  std::span<uint8_t> internalRam();

  // The cartridge's clock, if it has one: its record as a front end keeps
  // it (CLOCK_RECORD_SIZE bytes; false when there is no clock or out is too
  // small), and a kept record put back, the clock then set off from the
  // host time the console runs beside (false, nothing changed, for bytes
  // that are not a record).
  bool hasClock() const;
  bool clockRecord(std::span<uint8_t> out) const;
  bool setClockRecord(std::span<const uint8_t> in);

  // States: the whole console between two frames, in a buffer of stateSize()
  // bytes (the same size for every state of one cartridge).
  size_t stateSize() const;
  bool saveState(std::span<uint8_t> out) const;
  // A state of another cartridge, another version, or a damaged one is
  // refused with the reason (reasonSize bytes) and changes nothing.
  bool loadState(std::span<const uint8_t> in, char* reason = nullptr, size_t reasonSize = 0);

  // Rewind, in memory: called between frames, rewindCapture keeps a
  // snapshot every few frames (the last seconds of play); rewindStepBack
  // puts the console back to the newest snapshot older than where it stands
  // and forgets it, so that each call goes further back (false when there
  // is none). Power-on and rewindForget (a state loaded from elsewhere, say)
  // start afresh.
  void rewindCapture();
  bool rewindStepBack();
  void rewindForget();

  // The machine itself, for tests and debugging tools that look inside it
  // (made here if the console has none yet).
  Machine& machine();

 private:
  // Makes the console's machine if it has none yet; false without the memory.
  bool makeMachine();

  // The console's own machine, made at the first power-on and kept for the
  // next ones: each Console runs its own, side by side with any other.
  std::unique_ptr<Machine> ownMachine_;
  Machine* machine_ = nullptr;
  // The frame's colour tables as 0x00RRGGBB, pictureXrgb8888's work space.
  struct XrgbTables {
    uint32_t tables[LINE_COLOUR_TABLES][256];
  };
  std::unique_ptr<XrgbTables> xrgb_;
  bool running_ = false;
  // The machine reads the image in place and patches the one cartridge that
  // needs it, so it runs on a copy of its own.
  std::vector<uint8_t> image_;
  // Whether a frame has been drawn and one run since power-on: before, the
  // picture is black and there are no samples.
  bool frameDrawn_ = false;
  bool frameRun_ = false;
  std::unique_ptr<RewindBuffer> rewind_;
};

}  // namespace kest
