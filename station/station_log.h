#pragma once
// The station's log: a line for whoever watches the program, on standard
// error, after the program's name.
//
// Qt Core only.

#include <QString>
#include <cstdio>

namespace vyk {

inline void logLine(const QString& text) {
  std::fprintf(stderr, "Vyk_Nimbrel: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace vyk
