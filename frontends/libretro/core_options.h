// The core's options as the front end shows them (the v2 options API), and
// the settings read back from it.
#pragma once
#include <libretro.h>

#include "core/console/console.h"

enum class Rotation { Auto, Horizontal, Vertical };

struct CoreSettings {
  kest::MonoScheme scheme = kest::MonoScheme::White;
  Rotation rotation = Rotation::Auto;
  bool ghosting = false;
  // The owner's name from the front end's user name, else what the
  // console's EEPROM holds.
  bool ownerFromUserName = false;
  // 0: keep what the EEPROM holds (all three must be set to change it).
  int birthYear = 0, birthMonth = 0, birthDay = 0;
};

// Announces the options (through the v2 API, or as plain variables to a
// front end without it); false when the front end takes neither (the
// defaults then hold).
bool core_options_announce(retro_environment_t environment);
// The current values (defaults for any the front end does not answer).
CoreSettings core_options_read(retro_environment_t environment);
