#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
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
}  // namespace

QString tempRoot() { return g_root ? g_root->path() : QString(); }
QString homeDir() { return sub("home"); }
QString configHome() { return sub("config"); }
QString cacheHome() { return sub("cache"); }
QString runtimeDir() { return sub("runtime"); }
QString programDir() { return sub("program"); }

void setUpTestEnvironment() {
  tearDownTestEnvironment();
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
