// The handheld's MMU patch: opening the mmuhack device is what applies its
// cache settings to the upper memory. On a desktop there is no such device
// and nothing is ever loaded to provide one.
#include "frontends/kest/mmu_hack.h"

#include <fcntl.h>
#include <unistd.h>

int hack_the_mmu() {
  int fd = open("/dev/mmuhack", O_RDWR);
  if (fd < 0) return 1;
  close(fd);
  return 0;
}
