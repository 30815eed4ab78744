#include "host/common/run_console.h"

#include "core/ws/machine_globals.h"

kest::Console& run_console() {
  // On the process-wide machine: the host layer reaches it through this
  // console only, but the desktop's tests still look into it directly.
  static kest::Console console(the_machine());
  return console;
}
