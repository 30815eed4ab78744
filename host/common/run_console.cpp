#include "host/common/run_console.h"

#include "core/ws/machine_globals.h"

kest::Console& run_console() {
  // On the process-wide machine, which the desktop's state files, rewind,
  // save files and run report still reach directly.
  static kest::Console console(the_machine());
  return console;
}
