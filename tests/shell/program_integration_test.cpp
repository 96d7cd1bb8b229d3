// The real program: one instance per session, and SIGTERM closes it like its
// close button, saving the settings.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "platform/settings_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace {

QString program() { return vyk::test::binDir() + QStringLiteral("/Vyk_Nimbrel"); }
QString iconFile() { return vyk::test::programDir() + QStringLiteral("/Vyk_Icn.ico"); }
using vyk::test::settingsFile;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the program and waits until its window has loaded (it writes its icon file).
void startLoaded(QProcess& p) {
  QFile::remove(iconFile());
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(program(), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  ASSERT_TRUE(vyk::test::waitUntil([] { return QFile::exists(iconFile()); })) << "the program did not load";
}

void terminate(QProcess& p) {
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

TEST(Program, SecondStartEndsAtOnceAndSigtermSaves) {
  // A stored installation state that needs no question at start.
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  const QByteArray before = readAll(settingsFile());

  QProcess first;
  startLoaded(first);

  QProcess second;
  second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  second.start(program(), {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(readAll(settingsFile()), before);  // the second start changed nothing
  EXPECT_TRUE(first.state() == QProcess::Running);

  terminate(first);
  const QByteArray saved = readAll(settingsFile());
  EXPECT_TRUE(saved.contains("[Communication]"));
  EXPECT_TRUE(saved.contains("Initiliazed=1"));
  EXPECT_FALSE(QFile::exists(iconFile()));

  // The next run reads back the same text and writes it again unchanged.
  QProcess again;
  startLoaded(again);
  terminate(again);
  EXPECT_EQ(readAll(settingsFile()), saved);
}
