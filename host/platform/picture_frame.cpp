/*
 * Copies a console picture into the frame, by whole rows when level and pixel by pixel through
 * turned_row and turned_column when turned; a null frame is ignored.
 */
#include "host/platform/picture_frame.h"

#include <cstring>

void platform_frame_from_picture(uint8_t* frame, const uint8_t (*picture)[PICTURE_WIDTH],
                                 bool turned) {
  if (!frame) return;
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    const uint8_t* line = picture[y];
    if (!turned) {
      // Row 0 starts at byte 48 * 320 + 48 = 15408.
      std::memcpy(frame + (FRAME_PICTURE_TOP + y) * FRAME_WIDTH + FRAME_PICTURE_LEFT, line,
                  PICTURE_WIDTH);
      continue;
    }
    for (int x = 0; x < PICTURE_WIDTH; ++x)
      frame[(FRAME_TURNED_TOP + turned_row(x, y)) * FRAME_WIDTH + FRAME_TURNED_LEFT +
            turned_column(x, y)] = line[x];
  }
}
