/*
 * Sets and reads terminal speeds through the termios2 ioctls TCGETS2 and TCSETS2, which take the
 * rate as a plain number.
 */
#include "platform/serial_line_speed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace vyk::platform {

int setAnyLineSpeed(int fd, int baud) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
  // The output speed field and its input copy at IBSHIFT are both cleared. BOTHER is then set in
  // each, so the kernel uses c_ispeed and c_ospeed as given.
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);
  if (::ioctl(fd, TCSETS2, &t) != 0) return errno;
  return 0;
}

int readLineSpeeds(int fd, int* input, int* output) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
  *input = static_cast<int>(t.c_ispeed);
  *output = static_cast<int>(t.c_ospeed);
  return 0;
}

}  // namespace vyk::platform
