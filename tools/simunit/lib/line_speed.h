#pragma once
// The line speed the other side of a pseudo-terminal has set, read from the
// master side. Kept apart: it needs the kernel's termios2, which cannot share
// a file with <termios.h>.

namespace vyk::sim {

// Baud of the terminal behind fd (any rate, such as 56000); 0 when unknown.
int lineSpeed(int fd);

}  // namespace vyk::sim
