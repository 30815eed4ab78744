// The frame interface over a machine of the console's own.
#include "core/console/console.h"

#include <cstdio>
#include <cstring>
#include <new>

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
static_assert(CLOCK_HZ == WS_CLOCK_HZ && CYCLES_PER_FRAME == WS_CYCLES_PER_FRAME);
static_assert(FRAMES_PER_SECOND == WS_FRAME_RATE);
static_assert(IMAGE_MIN_SIZE == ROM_MIN_SIZE && IMAGE_MAX_SIZE == ROM_MAX_SIZE);
static_assert(MONO_BOOT_ROM_SIZE == BOOT_ROM_MONO_SIZE && COLOUR_BOOT_ROM_SIZE == BOOT_ROM_COLOUR_SIZE);
static_assert(CLOCK_RECORD_SIZE == RTC_RECORD_SIZE);
static_assert(INTERNAL_EEPROM_SIZE == WS_INTERNAL_EEPROM_SIZE);

// Before the first frame the picture is black: every line through one table
// of black. A constant, so that the core keeps no object made at run time.
constexpr LineColours NO_FRAME_COLOURS{};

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
  }
  return "refused";
}

Console::Console() = default;

Console::~Console() { powerOff(); }

bool Console::makeMachine() {
  // Made once, zeroed as a new console's would be; later power-ons set up
  // the same one again.
  if (!machine_) {
    ownMachine_.reset(new (std::nothrow) Machine());
    machine_ = ownMachine_.get();
  }
  if (!xrgb_) xrgb_.reset(new (std::nothrow) XrgbTables);
  return machine_ != nullptr && xrgb_ != nullptr;
}

PowerOnResult Console::powerOn(const PowerOnData& data) {
  if (running_) powerOff();
  if (data.image.size() < ROM_MIN_SIZE) return PowerOnResult::ImageTooSmall;
  if (data.image.size() > ROM_MAX_SIZE) return PowerOnResult::ImageTooLarge;
  if (!makeMachine()) return PowerOnResult::OutOfMemory;
  Machine& m = *machine_;
  image_.assign(data.image.begin(), data.image.end());
  const auto size = static_cast<uint32_t>(image_.size());

  m.display.scheme = static_cast<int>(data.scheme);
  m.framesRendered = 0;
  m.framesDisplayed = 0;
  // The identity of a state is the image as loaded, before the machine
  // patches the one cartridge that needs it.
  save_state_set_cartridge(m, image_.data(), size);
  // The machine reads the internal EEPROM over what it holds; without a span
  // to read, the console's defaults, not a previous run's, are found there.
  std::memcpy(m.internalEeprom, internalEepromDefaults, WS_INTERNAL_EEPROM_SIZE);
  // The boot ROM, if any, is where every reset from here on starts.
  if (data.bootRom.empty() ||
      !ws_bootRom_set(m, data.bootRom.data(), static_cast<uint32_t>(data.bootRom.size())))
    ws_bootRom_clear(m);
  if (!SWAN_Init(m, size, image_.data(), data.clockHostTime)) {
    SWAN_Exit(m);
    image_.clear();
    return PowerOnResult::OutOfMemory;
  }
  // Only a span of exactly the machine's size is its data: anything else is
  // another cartridge's, and the memory stays as the machine set it.
  copyIfExact(data.internalEeprom, {m.internalEeprom, WS_INTERNAL_EEPROM_SIZE});
  copyIfExact(data.cartridgeSave, ws_cartridgeSave(m));
  if (ws_rtc_fitted(m) && data.clockRecord.size() == RTC_RECORD_SIZE) ws_rtc_loadRecord(m, data.clockRecord.data());
  running_ = true;
  // As kest starts a run: the machine made, then reset once more so that
  // the owner data written in between is what the game finds.
  owner_data_apply(m, data.ownerName, data.ownerBirthday);
  SWAN_Reset(m);
  frameDrawn_ = false;
  frameRun_ = false;
  if (!rewind_) rewind_ = std::make_unique<RewindBuffer>();
  rewind_clear(*rewind_);
  return PowerOnResult::Started;
}

void Console::powerOff() {
  if (!running_) return;
  SWAN_Exit(*machine_);
  image_.clear();
  image_.shrink_to_fit();
  running_ = false;
}

void Console::reset() {
  if (running_) SWAN_Reset(*machine_);
}

void Console::setKeys(uint32_t keys) {
  if (running_) machine_->key = keys & CONSOLE_ALL_KEYS;
}

void Console::setMonoScheme(MonoScheme s) {
  if (!running_) return;
  Machine& m = *machine_;
  Display& display = m.display;
  display.scheme = static_cast<int>(s);
  ws_set_colour_scheme(display, display.scheme);
  // The shades already set are drawn in the new tint from the next line on.
  for (uint8_t p = port::PALMONO_POOL_0; p <= port::PALMONO_POOL_3; ++p)
    ws_gpu_shadePortWritten(display, p, m.ws.ioPorts[p]);
}

void Console::setOwner(const uint8_t* name, const uint8_t* birthday) {
  if (running_) owner_data_apply(*machine_, name, birthday);
}

void Console::runFrame(bool drawPicture) {
  if (!running_) return;
  Machine& m = *machine_;
  ws_runFrame(m, drawPicture);
  ++m.framesRendered;
  if (drawPicture) ++m.framesDisplayed;
  frameRun_ = true;
  if (drawPicture) frameDrawn_ = true;
}

Machine& Console::machine() {
  if (!makeMachine()) throw std::bad_alloc();
  return *machine_;
}

uint64_t Console::framesRun() const { return machine_ ? static_cast<uint64_t>(machine_->framesRendered) : 0; }
uint64_t Console::framesDrawn() const { return machine_ ? static_cast<uint64_t>(machine_->framesDisplayed) : 0; }

void Console::setDrawingClock(uint64_t (*milliseconds)()) {
  if (makeMachine()) machine_->display.gpuClock = milliseconds;
}

uint64_t Console::drawingMilliseconds() const {
  return machine_ ? static_cast<uint64_t>(machine_->display.gputime) : 0;
}

void Console::traceTo(std::FILE* out, int firstFrame, int lastFrame) {
  if (makeMachine()) nec_trace_to(*machine_, out, firstFrame, lastFrame);
}

const uint8_t* Console::pictureIndices() const {
  static constexpr uint8_t BLACK[PICTURE_ROWS * PICTURE_COLUMNS] = {};
  static_assert(sizeof BLACK == sizeof machine_->display.picture);
  return frameDrawn_ ? &machine_->display.picture[0][0] : BLACK;
}

const LineColours& Console::frameColours() const {
  return frameDrawn_ ? ws_gpu_frameColours(machine_->display) : NO_FRAME_COLOURS;
}

std::span<const int16_t> Console::samples() const {
  if (!frameRun_) return {};
  const Sound& sound = machine_->sound;
  return {&sound.frameOutput[0][0], 2 * static_cast<size_t>(sound.frameOutputPairs)};
}

void Console::pictureXrgb8888(uint32_t* out, size_t pitch) const {
  if (!xrgb_) {
    // Never powered on: nothing drawn, the picture is black.
    for (int y = 0; y < PICTURE_ROWS; ++y) std::memset(out + y * pitch, 0, PICTURE_COLUMNS * sizeof *out);
    return;
  }
  uint32_t (*const xrgb)[256] = xrgb_->tables;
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

bool Console::verticalCartridge() const { return running_ && machine_->display.verticalOrientation != 0; }

std::span<uint8_t> Console::cartridgeSave() {
  if (!running_) return {};
  return ws_cartridgeSave(*machine_);
}

bool Console::cartridgeSaveIsSram() const { return running_ && machine_->sramAddressMask != 0; }

std::span<uint8_t> Console::internalEeprom() {
  if (!running_) return {};
  return {machine_->internalEeprom, WS_INTERNAL_EEPROM_SIZE};
}

std::span<uint8_t> Console::internalRam() {
  if (!running_) return {};
  return {machine_->ws.ram, WS_RAM_SIZE};
}

bool Console::hasClock() const { return running_ && ws_rtc_fitted(*machine_); }

bool Console::clockRecord(std::span<uint8_t> out) const {
  if (!hasClock() || out.size() < CLOCK_RECORD_SIZE) return false;
  ws_rtc_saveRecord(*machine_, out.data());
  return true;
}

bool Console::setClockRecord(std::span<const uint8_t> in) {
  return hasClock() && in.size() == CLOCK_RECORD_SIZE && ws_rtc_loadRecord(*machine_, in.data());
}

size_t Console::stateSize() const { return running_ ? save_state_size(*machine_) : 0; }

bool Console::saveState(std::span<uint8_t> out) const {
  if (!running_ || out.size() < save_state_size(*machine_)) return false;
  return save_state_encode(*machine_, out.data());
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
  return save_state_decode(*machine_, in.data(), in.size(), reason, reasonSize);
}

void Console::rewindCapture() {
  if (running_ && rewind_) rewind_capture(*rewind_, *machine_);
}

bool Console::rewindStepBack() { return running_ && rewind_ && rewind_step_back(*rewind_, *machine_); }

void Console::rewindForget() {
  if (rewind_) rewind_clear(*rewind_);
}

}  // namespace kest
