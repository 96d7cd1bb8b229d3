#pragma once
// Line speeds that have no B constant (56000 for the boot loader, for one):
// set through the kernel's termios2 interface, which takes any rate. Kept in
// a file of its own because its header clashes with <termios.h>.

namespace vyk::platform {

// Sets the input and output speed of the open terminal fd to baud. 0 when
// done, otherwise the errno of the failed call.
int setAnyLineSpeed(int fd, int baud);

// Reads back the input and the output speed of the open terminal fd. 0 when
// done, otherwise the errno of the failed call.
int readLineSpeeds(int fd, int* input, int* output);

}  // namespace vyk::platform
