#pragma once
// The main of a window benchmark: windows without a screen and folders of its
// own (home, settings, cache, runtime), so no real user's settings or ports
// are touched; the folders are removed afterwards.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <string>

namespace vyk::bench {

inline int runWindowBenchmarks(int argc, char** argv, const char* name) {
  std::string pattern = std::string("/tmp/") + name + "XXXXXX";
  if (!::mkdtemp(pattern.data())) return 1;
  const std::string base = pattern;
  for (const char* sub : {"/home", "/config", "/cache", "/runtime"}) ::mkdir((base + sub).c_str(), 0700);
  ::setenv("HOME", (base + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir(QString::fromStdString(base)).removeRecursively();
  return 0;
}

}  // namespace vyk::bench
