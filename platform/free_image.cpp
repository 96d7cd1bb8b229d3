/*
 * Holds one process-wide handle to the FreeImage library in file-scope state. initialise opens the
 * library with dlopen and calls its init entry, deinitialise calls its de-init entry, and symbol
 * looks up entries for the image writer. g_calls counts only the calls that actually reach the
 * library.
 */
#include "platform/free_image.h"

#include <dlfcn.h>

namespace vyk::platform {
namespace {
void* g_handle = nullptr;
bool g_initialised = false;
int g_calls = 0;
QString g_error;
}  // namespace

bool FreeImageLibrary::initialise() {
  if (g_initialised) return true;
  QByteArray name = qgetenv("VYK_FREEIMAGE_LIBRARY");
  if (name.isEmpty()) name = "libfreeimage.so.3";
  // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than at a later
  // call; RTLD_LOCAL keeps its symbols out of the global namespace.
  g_handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!g_handle) {
    g_error = QString::fromLocal8Bit(::dlerror());
    return false;
  }
  using Init = void (*)(int);
  auto init = reinterpret_cast<Init>(::dlsym(g_handle, "FreeImage_Initialise"));
  if (!init) {
    g_error = QStringLiteral("%1 has no FreeImage_Initialise").arg(QString::fromLocal8Bit(name));
    ::dlclose(g_handle);
    // Cleared so that symbol() returns null and a later initialise tries to load again.
    g_handle = nullptr;
    return false;
  }
  ++g_calls;
  init(0);
  g_initialised = true;
  g_error.clear();
  return true;
}

void FreeImageLibrary::deinitialise() {
  if (!g_initialised) return;
  using DeInit = void (*)();
  if (auto deinit = reinterpret_cast<DeInit>(::dlsym(g_handle, "FreeImage_DeInitialise"))) {
    ++g_calls;
    deinit();
  }
  // The handle stays open, so symbol() still finds entries after de-initialising.
  g_initialised = false;
}

bool FreeImageLibrary::isInitialised() { return g_initialised; }
QString FreeImageLibrary::error() { return g_error; }
int FreeImageLibrary::callCount() { return g_calls; }
void* FreeImageLibrary::symbol(const char* name) { return g_handle ? ::dlsym(g_handle, name) : nullptr; }

}  // namespace vyk::platform
