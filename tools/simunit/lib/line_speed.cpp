/*
 * Reads both terminal speeds through TCGETS2, so non-standard rates come back; a negative fd or a
 * failed call gives zeros.
 */
#include "tools/simunit/lib/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vyk::sim {

int lineSpeed(int fd) { return lineSpeeds(fd).output; }

LineSpeeds lineSpeeds(int fd) {
  termios2 t{};
  if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0) return {};
  return {static_cast<int>(t.c_ispeed), static_cast<int>(t.c_ospeed)};
}

}  // namespace vyk::sim
