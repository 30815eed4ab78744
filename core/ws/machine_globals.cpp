// The process-wide machine of the callers not yet given a machine of their own.
#include "core/ws/machine_globals.h"

#include <cstring>

#include "core/ws/eeprom.h"

Machine theMachine;

namespace {

// The internal EEPROM file, when there is one, replaces the defaults as the
// machine is created.
[[maybe_unused]] const bool internalEepromSeeded =
    (std::memcpy(theMachine.internalEeprom, internalEepromDefaults, sizeof theMachine.internalEeprom), true);

}  // namespace

RewindBuffer& the_rewind_buffer() {
  static RewindBuffer buffer;
  return buffer;
}
