// The frame interface over today's machine. The machine still keeps its
// state in globals, so one Console object at a time can have a cartridge
// running; the others refuse to power on until it stops.
#include "core/console/console.h"

#include <cstdio>
#include <cstring>

#include "core/audio/sound.h"
#include "core/gpu/gpu.h"
#include "core/nec/nec.h"
#include "core/state/rewind.h"
#include "core/state/save_state.h"
#include "core/ws/boot_rom.h"
#include "core/ws/eeprom.h"
#include "core/ws/frame_loop.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/owner_data.h"
#include "core/ws/rtc.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace kest {

namespace {

static_assert(CONSOLE_START == KEY_START && CONSOLE_A == KEY_A && CONSOLE_B == KEY_B);
static_assert(CONSOLE_X1 == KEY_X1 && CONSOLE_X4 == KEY_X4 && CONSOLE_Y1 == KEY_Y1 &&
              CONSOLE_Y4 == KEY_Y4);
static_assert(MAX_SAMPLE_PAIRS_PER_FRAME == MAX_SAMPLES_PER_FRAME);
static_assert(SAMPLES_PER_SECOND == SOUND_SAMPLE_RATE);
static_assert(FRAMES_PER_SECOND == WS_FRAME_RATE);
static_assert(CLOCK_RECORD_SIZE == RTC_RECORD_SIZE);
static_assert(INTERNAL_EEPROM_SIZE == WS_INTERNAL_EEPROM_SIZE);

// Before the first frame the picture is black.
constexpr uint8_t NO_COLOURS[256][3] = {};

bool machineTaken = false;

void copyIfExact(std::span<const uint8_t> from, std::span<uint8_t> to) {
  if (!to.empty() && from.size() == to.size()) std::memcpy(to.data(), from.data(), to.size());
}

}  // namespace

const char* power_on_result_text(PowerOnResult result) {
  switch (result) {
    case PowerOnResult::Started:
      return "started";
    case PowerOnResult::ImageTooSmall:
      return "the image is smaller than one 64 KiB bank";
    case PowerOnResult::ImageTooLarge:
      return "the image is larger than the 16 MiB the console can address";
    case PowerOnResult::OutOfMemory:
      return "not enough memory for the machine";
    case PowerOnResult::AlreadyRunning:
      return "another console is already running in this process";
  }
  return "refused";
}

Console::Console() = default;

Console::~Console() { powerOff(); }

PowerOnResult Console::powerOn(const PowerOnData& data) {
  if (running_) powerOff();
  if (machineTaken) return PowerOnResult::AlreadyRunning;
  if (data.image.size() < ROM_MIN_SIZE) return PowerOnResult::ImageTooSmall;
  if (data.image.size() > ROM_MAX_SIZE) return PowerOnResult::ImageTooLarge;
  image_.assign(data.image.begin(), data.image.end());
  const auto size = static_cast<uint32_t>(image_.size());

  the_machine().display.scheme = static_cast<int>(data.scheme);
  frames_rendered = 0;
  frames_displayed = 0;
  // The identity of a state is the image as loaded, before the machine
  // patches the one cartridge that needs it.
  save_state_set_cartridge(image_.data(), size);
  // The machine reads the internal EEPROM over what it holds; without a span
  // to read, the console's defaults, not a previous run's, are found there.
  std::memcpy(::internalEeprom, internalEepromDefaults, WS_INTERNAL_EEPROM_SIZE);
  // The boot ROM, if any, is where every reset from here on starts.
  if (data.bootRom.empty() ||
      !ws_bootRom_set(data.bootRom.data(), static_cast<uint32_t>(data.bootRom.size())))
    ws_bootRom_clear();
  if (!SWAN_Init(size, image_.data(), data.clockHostTime)) {
    SWAN_Exit();
    image_.clear();
    return PowerOnResult::OutOfMemory;
  }
  // Only a span of exactly the machine's size is its data: anything else is
  // another cartridge's, and the memory stays as the machine set it.
  copyIfExact(data.internalEeprom, {::internalEeprom, WS_INTERNAL_EEPROM_SIZE});
  copyIfExact(data.cartridgeSave, ws_cartridgeSave());
  if (ws_rtc_fitted(the_machine()) && data.clockRecord.size() == RTC_RECORD_SIZE) ws_rtc_loadRecord(the_machine(), data.clockRecord.data());
  machineTaken = true;
  running_ = true;
  // As kest starts a run: the machine made, then reset once more so that
  // the owner data written in between is what the game finds.
  owner_data_apply(data.ownerName, data.ownerBirthday);
  SWAN_Reset();
  frameDrawn_ = false;
  frameRun_ = false;
  if (!rewind_) rewind_ = std::make_unique<RewindBuffer>();
  rewind_clear(*rewind_);
  return PowerOnResult::Started;
}

void Console::powerOff() {
  if (!running_) return;
  SWAN_Exit();
  image_.clear();
  image_.shrink_to_fit();
  running_ = false;
  machineTaken = false;
}

void Console::reset() {
  if (running_) SWAN_Reset();
}

void Console::setKeys(uint32_t keys) {
  if (running_) ws_key = keys & CONSOLE_ALL_KEYS;
}

void Console::setMonoScheme(MonoScheme s) {
  Display& display = the_machine().display;
  display.scheme = static_cast<int>(s);
  if (!running_) return;
  ws_set_colour_scheme(display, display.scheme);
  // The shades already set are drawn in the new tint from the next line on.
  for (uint8_t p = port::PALMONO_POOL_0; p <= port::PALMONO_POOL_3; ++p)
    ws_gpu_shadePortWritten(display, p, pWS->ioPorts[p]);
}

void Console::setOwner(const uint8_t* name, const uint8_t* birthday) {
  if (running_) owner_data_apply(name, birthday);
}

void Console::runFrame(bool drawPicture) {
  if (!running_) return;
  ws_executeLine(drawPicture ? 1 : 0);
  ++frames_rendered;
  if (drawPicture) ++frames_displayed;
  frameRun_ = true;
  if (drawPicture) frameDrawn_ = true;
}

uint64_t Console::framesRun() const { return static_cast<uint64_t>(frames_rendered); }
uint64_t Console::framesDrawn() const { return static_cast<uint64_t>(frames_displayed); }

void Console::setDrawingClock(uint64_t (*milliseconds)()) { the_machine().display.gpuClock = milliseconds; }

uint64_t Console::drawingMilliseconds() const {
  return static_cast<uint64_t>(the_machine().display.gputime);
}

void Console::traceTo(std::FILE* out, int firstFrame, int lastFrame) {
  nec_trace_to(the_machine(), out, firstFrame, lastFrame);
}

const uint8_t* Console::pictureIndices() const {
  static constexpr uint8_t BLACK[PICTURE_ROWS * PICTURE_COLUMNS] = {};
  static_assert(sizeof BLACK == sizeof the_machine().display.picture);
  return frameDrawn_ ? &the_machine().display.picture[0][0] : BLACK;
}

const LineColours& Console::frameColours() const {
  static const LineColours black = [] {
    LineColours colours;
    colours.setSingle(NO_COLOURS);
    return colours;
  }();
  return frameDrawn_ ? ws_gpu_frameColours(the_machine().display) : black;
}

std::span<const int16_t> Console::samples() const {
  if (!frameRun_) return {};
  const Sound& sound = the_machine().sound;
  return {&sound.frameOutput[0][0], 2 * static_cast<size_t>(sound.frameOutputPairs)};
}

void Console::pictureXrgb8888(uint32_t* out, size_t pitch) const {
  static uint32_t xrgb[LINE_COLOUR_TABLES][256];
  const LineColours& frame = frameColours();
  const uint8_t* picture = pictureIndices();
  for (int t = 0; t < frame.tableCount; ++t)
    for (int i = 0; i < 256; ++i) {
      const uint8_t* rgb = frame.tables[t][i];
      xrgb[t][i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
  for (int y = 0; y < PICTURE_ROWS; ++y) {
    const uint8_t* row = picture + y * PICTURE_COLUMNS;
    const uint32_t* colours = xrgb[frame.tableOfLine[y]];
    uint32_t* dst = out + y * pitch;
    for (int x = 0; x < PICTURE_COLUMNS; ++x) dst[x] = colours[row[x]];
  }
}

bool Console::verticalCartridge() const {
  return running_ && the_machine().display.verticalOrientation != 0;
}

std::span<uint8_t> Console::cartridgeSave() {
  if (!running_) return {};
  return ws_cartridgeSave();
}

bool Console::cartridgeSaveIsSram() const { return running_ && sramAddressMask != 0; }

std::span<uint8_t> Console::internalEeprom() {
  if (!running_) return {};
  return {::internalEeprom, WS_INTERNAL_EEPROM_SIZE};
}

std::span<uint8_t> Console::internalRam() {
  if (!running_) return {};
  return {pWS->ram, WS_RAM_SIZE};
}

bool Console::hasClock() const { return running_ && ws_rtc_fitted(the_machine()); }

bool Console::clockRecord(std::span<uint8_t> out) const {
  if (!hasClock() || out.size() < CLOCK_RECORD_SIZE) return false;
  ws_rtc_saveRecord(the_machine(), out.data());
  return true;
}

bool Console::setClockRecord(std::span<const uint8_t> in) {
  return hasClock() && in.size() == CLOCK_RECORD_SIZE && ws_rtc_loadRecord(the_machine(), in.data());
}

size_t Console::stateSize() const { return running_ ? save_state_size() : 0; }

bool Console::saveState(std::span<uint8_t> out) const {
  if (!running_ || out.size() < save_state_size()) return false;
  return save_state_encode(out.data());
}

bool Console::loadState(std::span<const uint8_t> in, char* reason, size_t reasonSize) {
  char ignored[8];
  if (!reason) {
    reason = ignored;
    reasonSize = sizeof ignored;
  }
  if (!running_) {
    std::snprintf(reason, reasonSize, "no cartridge is running");
    return false;
  }
  return save_state_decode(in.data(), in.size(), reason, reasonSize);
}

void Console::rewindCapture() {
  if (running_ && rewind_) rewind_capture(*rewind_, the_machine());
}

bool Console::rewindStepBack() { return running_ && rewind_ && rewind_step_back(*rewind_, the_machine()); }

void Console::rewindForget() {
  if (rewind_) rewind_clear(*rewind_);
}

}  // namespace kest
