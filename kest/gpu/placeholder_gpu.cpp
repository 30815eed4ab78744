// Temporary bodies until the display's own files land; delete when replaced.
#include "kest/gpu/screenshot.h"
#include "kest/gpu/gpu.h"
int scheme = 0;
int gputime = 0;
uint8_t buffertemp[144][224];
void drawLine(int) {}
// Static storage, so it starts zeroed and the pointer handed out below stays valid for the whole
// run.
static uint8_t blankRow[8];
const uint8_t* ws_tileCache_getTileRow(int, int, int, int, int) { return blankRow; }
void ws_tileCache_markAddress(uint16_t) {}
void ws_set_colour_scheme(int) {}
void ws_gpu_shadePortWritten(uint8_t, uint8_t) {}
void ws_gpu_monoPalettePortWritten(uint8_t) {}
void ws_gpu_invalidateCaches() {}
void ws_gpu_paletteRamChanged(uint16_t) {}
void ws_gpu_refreshMonoPalette(int) {}
// Returns false since no image is written, which lets a caller treat the call as failed.
bool write_screenshot_png(const char*, const uint8_t*, const uint8_t[256][3], bool) { return false; }
