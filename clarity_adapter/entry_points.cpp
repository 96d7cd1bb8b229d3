// The four entry points of the in-process library Vyk_ClarityIIEmulator, its
// class object, and the count of live objects, class objects and locks that
// decides whether the library may be unloaded. Nothing else is exported
// (see exports.map).

#include "automation/bus_create_object.h"
#include "clarity_adapter/cloud_sensor.h"
#include "clarity_adapter/cloud_sensor_library.h"
#include "clarity_adapter/registration.h"
#include "platform/modal_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>

#define VYK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace vyk;
using automation::DispatchInterface;
using automation::Result;

constexpr quint32 kOk = 0;
constexpr quint32 kFalse = 1;
constexpr quint32 kPointer = 0x80004003u;            // no place for the answer
constexpr quint32 kClassNotAvailable = 0x80040111u;  // not our class
constexpr quint32 kRegistrationFailed = 0x80040201u; // the class could not be (un)registered
constexpr const char* kIidUnknown = "{00000000-0000-0000-C000-000000000046}";

// Everything that keeps the library in use.
std::atomic<int> g_objects{0};
std::atomic<int> g_classObjects{0};
std::atomic<int> g_locks{0};

bool sameGuid(const char* a, const char* b) { return a && QLatin1String(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The file this code was loaded from.
QString libraryPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&libraryPath), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

void reportCreationFailure(const QString& text) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  const bool onThread = app && QThread::currentThread() == app->thread();
  if (clarity::reportWay(app != nullptr, onThread, app ? QApplication::platformName() : QString()) ==
      clarity::ReportWay::MessageBox) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(clarity::kTitle), text, QMessageBox::Ok);
    platform::execModal(box);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", clarity::kTitle, text.toLocal8Bit().constData());
  std::fflush(stderr);
}

clarity::Environment libraryEnvironment() {
  clarity::Environment e = clarity::defaultEnvironment();
  e.reportFailure = reportCreationFailure;
  return e;
}

class CountedCloudSensor final : public clarity::CloudSensorII {
 public:
  CountedCloudSensor() : CloudSensorII(libraryEnvironment()) { ++g_objects; }
  ~CountedCloudSensor() override { --g_objects; }
};

class ClassObject final : public automation::ClassFactoryInterface {
 public:
  ClassObject() { ++g_classObjects; }
  ~ClassObject() override { --g_classObjects; }
  quint32 AddRef() override { return ++refs_; }
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  Result<DispatchInterface*> CreateInstance() override { return static_cast<DispatchInterface*>(new CountedCloudSensor); }
  automation::Status LockServer(bool lock) override {
    if (lock) {
      ++g_locks;
    } else if (g_locks.load() > 0) {
      --g_locks;
    }
    return automation::Done{};
  }

 private:
  std::atomic<quint32> refs_{1};
};

}  // namespace

// Hands out the class object of CloudSensorII (one reference for the caller).
VYK_EXPORT quint32 DllGetClassObject(const char* clsid, const char* iid, void** object) {
  if (!object) return kPointer;
  *object = nullptr;
  if (!sameGuid(clsid, clarity::kClassGuid)) return kClassNotAvailable;
  if (!sameGuid(iid, automation::kIidClassFactory) && !sameGuid(iid, kIidUnknown)) return automation::errc::NoInterface;
  *object = static_cast<automation::ClassFactoryInterface*>(new ClassObject);
  return kOk;
}

// S_OK (0) when no object, class object or lock is alive, else S_FALSE (1).
VYK_EXPORT quint32 DllCanUnloadNow() {
  return g_objects.load() == 0 && g_classObjects.load() == 0 && g_locks.load() == 0 ? kOk : kFalse;
}

VYK_EXPORT quint32 DllRegisterServer() {
  QString error;
  if (clarity::registerClass(libraryPath(), &error)) return kOk;
  std::fprintf(stderr, "%s: cannot register %s: %s\n", clarity::kTitle, clarity::kProgId, error.toLocal8Bit().constData());
  return kRegistrationFailed;
}

VYK_EXPORT quint32 DllUnregisterServer() {
  QString error;
  if (clarity::unregisterClass(libraryPath(), &error)) return kOk;
  std::fprintf(stderr, "%s: cannot unregister %s: %s\n", clarity::kTitle, clarity::kProgId, error.toLocal8Bit().constData());
  return kRegistrationFailed;
}
