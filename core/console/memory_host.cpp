// The handheld services for the frame interface. The machine draws its
// picture into itself, where the console object takes it after each frame;
// the colours come from the machine's own table, so the palette upload, the
// frame buffer and the flip have nothing to do. Buttons reach the machine through the console
// object, time is the front end's, and save data is handed in and read back
// as spans, so the file services only copy what was offered. Every host
// service the machine calls needs its counterpart here (the core's link
// refuses an undefined symbol).
#include "core/console/memory_host.h"

#include <cstring>

#include "host/common/save_files.h"
#include "host/platform/gp2x.h"
#include "host/platform/picture_frame.h"

namespace {

uint8_t drawingBuffer[GP2X_SCREEN_BYTES];
std::span<const uint8_t> offeredCartridgeSave;
std::span<const uint8_t> offeredInternalEeprom;
std::span<const uint8_t> offeredClockRecord;

// Only a span of exactly the machine's size is its data: anything else is
// another cartridge's, and the memory stays as the machine set it.
int copy_offered(std::span<const uint8_t> offered, void* buffer, size_t size) {
  if (!buffer || size == 0 || offered.size() != size) return 0;
  std::memcpy(buffer, offered.data(), size);
  return 1;
}

}  // namespace

Gp2xVideoLayer gp2x_video_RGB[1] = {{drawingBuffer}};

void memory_host_offer_saves(std::span<const uint8_t> cartridgeSave,
                             std::span<const uint8_t> internalEeprom,
                             std::span<const uint8_t> clockRecord) {
  offeredCartridgeSave = cartridgeSave;
  offeredInternalEeprom = internalEeprom;
  offeredClockRecord = clockRecord;
}

void memory_host_withdraw_saves() {
  offeredCartridgeSave = {};
  offeredInternalEeprom = {};
  offeredClockRecord = {};
}

// The machine's only configuration file is the internal EEPROM.
int HAL_Cfg_Load(const char*, void* buffer, size_t size) {
  return copy_offered(offeredInternalEeprom, buffer, size);
}
int HAL_Mem_Load(void* buffer, size_t size) { return copy_offered(offeredCartridgeSave, buffer, size); }
int HAL_Clock_Load(void* buffer, size_t size) { return copy_offered(offeredClockRecord, buffer, size); }
// The front end reads the save memory back through the console object and
// keeps it where it keeps saves.
int HAL_Cfg_Save(const char*, const void*, size_t) { return 1; }
int HAL_Mem_Save(const void*, size_t) { return 1; }
int HAL_Clock_Save(const void*, size_t) { return 1; }

// The front end paces the frames; the renderer's drawing time is not measured.
uint64_t gp2x_timer_read() { return 0; }
// The console object sets the key word itself before each frame.
uint32_t gp2x_joystick_read() { return 0; }
bool platform_quit_requested() { return false; }
uint64_t platform_frames_allowed() { return UINT64_MAX; }
// The front end owns the output volume and the sound device.
void gp2x_sound_volume(int, int) {}
void gp2x_sound_pause(int) {}
void gp2x_video_RGB_color8(int, int, int, int) {}
void gp2x_video_RGB_setpalette() {}
void gp2x_video_RGB_setLineColours(const LineColours&) {}
void gp2x_video_RGB_flip(int) {}
// The front end takes the picture from the machine; there is no frame to fill.
void platform_frame_from_picture(uint8_t*, const uint8_t (*)[PICTURE_WIDTH], bool) {}
