#pragma once
// The line speed the other side of a pseudo-terminal has set, read from the
// master side. Kept apart: it needs the kernel's termios2, which cannot share
// a file with <termios.h>.

namespace vyk::sim {

// Baud of the terminal behind fd (any rate, such as 56000); 0 when unknown.
// This is the speed the host sends at.
int lineSpeed(int fd);

// Both speeds of the terminal behind fd: the host receives at `input` and
// sends at `output`. 0 each when unknown.
struct LineSpeeds {
  int input = 0;
  int output = 0;
};
LineSpeeds lineSpeeds(int fd);

}  // namespace vyk::sim
