// What the window says over the picture: a message for about two seconds
// (a state saved or loaded, an empty slot, a screenshot, the volume, the
// view turned, an error) at the bottom, and a badge at the top right while
// paused, fast-forwarding or rewinding. Drawn with the built-in font into
// the composed picture, so screenshots never hold them.
#pragma once
#include <cstdint>

inline constexpr uint32_t OSD_MESSAGE_MS = 2000;

// Shows the message from now for OSD_MESSAGE_MS, replacing any other.
void osd_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// No message (at the opening of the window).
void osd_clear();
// The message shown now ("" when none or it has expired).
const char* osd_current_message();

enum class OsdBadge : uint8_t { None, Paused, FastForward, Rewind };

// Draws the badge and the message (while it lasts) over the picture (width
// x height pixels).
void osd_draw(uint32_t* pixels, int width, int height, OsdBadge badge);
