/*
 * Constructs the console on the first call; later calls share it.
 */
#include "host/common/run_console.h"

kest::Console& run_console() {
  static kest::Console console;
  return console;
}
