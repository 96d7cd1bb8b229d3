#include "tools/simunit/lib/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vyk::sim {

int lineSpeed(int fd) {
  termios2 t{};
  if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0) return 0;
  return static_cast<int>(t.c_ospeed);
}

}  // namespace vyk::sim
