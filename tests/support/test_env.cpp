#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace vyk::test {
namespace {
std::unique_ptr<QTemporaryDir> g_root;

QString sub(const char* name) {
  return g_root ? QDir(g_root->path()).filePath(QString::fromLatin1(name)) : QString();
}

void setEnv(const char* name, const QString& value) {
  ::setenv(name, QFile::encodeName(value).constData(), 1);
}

// Puts the environment back as it was at the program's start: one process
// runs all the cases of a program, and a variable that a case sets (and does
// not take back, as when an assertion ends it early) must not reach the next.
void restoreStartEnvironment() {
  static const QProcessEnvironment start = QProcessEnvironment::systemEnvironment();
  const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
  for (const QString& name : now.keys()) {
    if (!start.contains(name)) qunsetenv(name.toLocal8Bit().constData());
  }
  for (const QString& name : start.keys()) {
    const QString value = start.value(name);
    if (!now.contains(name) || now.value(name) != value) qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
  }
}
}  // namespace

QString tempRoot() { return g_root ? g_root->path() : QString(); }
QString homeDir() { return sub("home"); }
QString configHome() { return sub("config"); }
QString cacheHome() { return sub("cache"); }
QString runtimeDir() { return sub("runtime"); }
QString programDir() { return sub("program"); }

void setUpTestEnvironment() {
  tearDownTestEnvironment();
  restoreStartEnvironment();
  g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vyk-test-XXXXXX"));
  if (std::getenv("VYK_KEEP_TEST_DIRS")) g_root->setAutoRemove(false);
  for (const char* name : {"home", "config", "cache", "runtime", "program"}) QDir().mkpath(sub(name));
  QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setEnv("HOME", homeDir());
  setEnv("XDG_CONFIG_HOME", configHome());
  setEnv("XDG_CACHE_HOME", cacheHome());
  setEnv("XDG_RUNTIME_DIR", runtimeDir());
  setEnv("VYK_PROGRAM_FOLDER", programDir());
}

void tearDownTestEnvironment() { g_root.reset(); }

QString binDir() {
  // Test programs live in build/tests, the deliverables in build/bin.
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).canonicalPath();
}

}  // namespace vyk::test
