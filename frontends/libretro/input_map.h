// The RetroPad as the console's keys, held level or turned with the picture.
#pragma once
#include <libretro.h>

#include <cstdint>

// Reads the pad of port 0 (the input must have been polled this frame) as
// console keys; turned: the console is held turned a quarter anticlockwise,
// the way vertical games are played.
uint32_t input_map_read(retro_input_state_t inputState, bool turned);
// Tells the front end what each RetroPad control does in this layout.
void input_map_describe(retro_environment_t environment, bool turned);
