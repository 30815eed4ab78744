// Monochrome colour schemes: the handheld has no grey LCD, so the console's
// 16 shade levels are drawn as 16 steps of one tint chosen with --color.
#include "core/gpu/gpu.h"
#include "core/ws/state.h"

namespace {

struct Tint {
  int red, green, blue;  // percent of full intensity
};

constexpr Tint SCHEME_TINTS[] = {
    {100, 100, 100},  // white
    {60, 61, 0},      // amber
    {20, 90, 20},     // green
    {0, 61, 60},      // blue
};
constexpr int SCHEME_COUNT = sizeof SCHEME_TINTS / sizeof SCHEME_TINTS[0];
constexpr int SHADE_LEVELS = 16;

// Level 0 is the brightest (15/15 of the tint), level 15 black. The division
// truncates before the component is widened to the 0x00-0xF0 range, which is
// why some neighbouring levels come out equal.
constexpr uint8_t level_component(int percent, int level) {
  return static_cast<uint8_t>((percent * (SHADE_LEVELS - 1 - level)) / 100 * 16);
}

}  // namespace

void ws_set_colour_scheme(Display& d, int which) {
  const Tint& tint = SCHEME_TINTS[(which >= 0 && which < SCHEME_COUNT) ? which : 0];
  for (int level = 0; level < SHADE_LEVELS; ++level) {
    d.schemeRgb[level][0] = level_component(tint.red, level);
    d.schemeRgb[level][1] = level_component(tint.green, level);
    d.schemeRgb[level][2] = level_component(tint.blue, level);
  }
}
