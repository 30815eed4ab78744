// One pass of the main loop: emulate the frames the clock says are due,
// show the last of them, read the buttons.
#include "core/ws/frame_loop.h"

#include "core/gpu/gpu.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "host/platform/gp2x.h"
#include "host/platform/picture_frame.h"

uint64_t tiempoActual = 0;
uint64_t tiempoAnterior = 0;
uint64_t ticks = 0;
int frames_rendered = 0;
int frames_displayed = 0;
uint64_t (*ws_timerSource)() = gp2x_timer_read;

namespace {

void showFrame() {
  const Display& display = the_machine().display;
  platform_frame_from_picture(gp2x_video_RGB[0].screen8, display.picture,
                              display.verticalOrientation != 0);
  gp2x_video_RGB_setLineColours(ws_gpu_frameColours(display));
  gp2x_video_RGB_flip(0);
  ++frames_displayed;
}

}  // namespace

uint32_t SWAN_Loop() {
  // Unsigned 64-bit arithmetic: the product never wraps, and a clock that
  // went backwards counts as a long stall.
  tiempoActual = ws_tickAtMs(ws_timerSource());
  ticks = tiempoActual - tiempoAnterior;
  if (ticks != 0) {
    if (ticks > WS_MAX_CATCH_UP_FRAMES) ticks = WS_MAX_CATCH_UP_FRAMES;
    // A frame limit ends the run after exactly that many frames, also when a
    // late pass of a windowed run has several frames to catch up.
    const uint64_t allowed = platform_frames_allowed();
    if (ticks > allowed) ticks = allowed;
  }
  if (ticks != 0) {
    // Drawing costs more than emulating: only the last frame due is drawn.
    for (uint64_t i = 1; i < ticks; ++i) {
      ws_executeLine(0);
      ++frames_rendered;
    }
    ws_executeLine(1);
    ++frames_rendered;
    showFrame();
    tiempoAnterior = tiempoActual;
  }
  ws_key = check_keys();
  return ws_key & KEY_QUIT;
}
