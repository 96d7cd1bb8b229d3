// vyk_register: registers or unregisters an in-process automation class
// library through its own entry points (DllRegisterServer,
// DllUnregisterServer), so CreateObject and vyk_automation find its classes
// by ProgID.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

#include "automation/bus_create_object.h"

namespace {

// Loads the named shared library with dlopen, finds its register or unregister entry point by name
// and calls it. A nonzero 32-bit result is printed in hex and gives exit status 1, as do a library
// that cannot be loaded and a missing entry point.
const char* kHelp =
    "Usage: vyk_register [-u] LIBRARY\n"
    "\n"
    "Loads the automation class library LIBRARY (a path to its .so) and asks it\n"
    "to register its classes in the settings of \"Vyk_Automation\", or with -u to\n"
    "remove its registrations.\n"
    "\n"
    "Example:\n"
    "  vyk_register build/bin/libVyk_ClarityIIEmulator.so\n"
    "\n"
    "Exit status: 0 when the library did it, 1 when it could not be loaded or\n"
    "answered with a failure, 2 for a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // "-u" may stand anywhere; removing it must leave exactly one argument, the library path.
  const bool remove = args.removeAll(QStringLiteral("-u")) > 0;
  if (args.size() != 1) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  // An absolute path contains a slash, so dlopen opens that very file instead of searching the
  // library paths for a bare name.
  const QString library = QFileInfo(args.front()).absoluteFilePath();
  // RTLD_NOW resolves every symbol at load time, so a library with an unresolvable symbol fails
  // here, not during the call.
  void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "vyk_register: cannot load %s: %s\n", qPrintable(library), ::dlerror());
    return 1;
  }
  const char* entry = remove ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<VykDllRegisterServer>(::dlsym(handle, entry));
  if (!call) {
    std::fprintf(stderr, "vyk_register: %s exports no %s\n", qPrintable(library), entry);
    return 1;
  }
  const quint32 result = call();
  if (result != 0) {
    std::fprintf(stderr, "vyk_register: %s of %s failed: 0x%08X\n", entry, qPrintable(library), result);
    return 1;
  }
  std::printf("%s: %s\n", remove ? "Unregistered" : "Registered", qPrintable(library));
  return 0;
}
