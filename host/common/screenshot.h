// Screenshots: the picture area of a shown frame as a PNG file.
#pragma once
#include <cstdint>

#include "core/gpu/line_colours.h"

// screen is a 320 x 240 frame of colour indices as the renderer lays it out,
// colours the tables its lines were drawn in. The PNG holds the picture
// only: 224 x 144, or 144 x 224 when vertical. Written atomically; false
// with a line on stderr on failure.
bool write_screenshot_png(const char* path, const uint8_t* screen, const LineColours& colours,
                          bool vertical);
