#pragma once
// The FreeImage library, loaded at run time so that a machine without it
// still runs the program (without graph images), and so that its use can be
// switched off entirely.

#include <QString>

namespace vyk::platform {

class FreeImageLibrary {
 public:
  // Loads the library (VYK_FREEIMAGE_LIBRARY names another file, for tests)
  // and calls its initialise entry with "load local plug-ins only" false.
  // False, with error() set, when it cannot be loaded.
  static bool initialise();
  // Calls the de-initialise entry when initialise() succeeded.
  static void deinitialise();
  static bool isInitialised();
  static QString error();
  // How many calls reached the library (initialise and de-initialise), for
  // checks that a switched-off library is never touched.
  static int callCount();
  // Looks up an entry point of the loaded library; null when not loaded.
  static void* symbol(const char* name);
};

}  // namespace vyk::platform
