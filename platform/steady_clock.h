#pragma once
// The program's millisecond clock for time-outs and periods: steady, so it
// never jumps with the wall clock or summer time. Only differences of two
// readings mean anything.

namespace vyk::platform {

// Milliseconds since an arbitrary fixed point, whole, as a double.
double steadyMilliseconds();

}  // namespace vyk::platform
