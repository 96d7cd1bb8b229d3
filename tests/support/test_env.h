#pragma once
// Every test runs in a fresh temporary folder with its own HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and program folder, so nothing touches the
// real user's files. The folder is made before the test and removed after it
// (kept when VYK_KEEP_TEST_DIRS is set, for a look after a failure).

#include <QString>

namespace vyk::test {

// The current test's temporary root and its sub-folders.
QString tempRoot();
QString homeDir();
QString configHome();   // $XDG_CONFIG_HOME
QString cacheHome();    // $XDG_CACHE_HOME
QString runtimeDir();   // $XDG_RUNTIME_DIR
QString programDir();   // $VYK_PROGRAM_FOLDER: stands in for the program folder

// Puts every other variable back as it was at the program's start, creates
// the folders and points the environment at them. Called by the test main
// before each test; callable again to start afresh inside one test.
void setUpTestEnvironment();
void tearDownTestEnvironment();

// The folder of the built programs (build/bin), for tests that start them.
QString binDir();

}  // namespace vyk::test
