// The session bus that ./run.sh gives the program (scripts/common.sh): a
// fresh headless machine has none, and automation clients must be able to
// reach the program.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace {

QString commonScript() {
  return QDir(QStringLiteral(VYK_TEST_FIXTURES_DIR)).absoluteFilePath(QStringLiteral("../../scripts/common.sh"));
}

// Runs the shell commands after sourcing the script, with the environment
// given; standard output and error together.
QString runWithScript(const QProcessEnvironment& env, const QString& commands, int* exitCode) {
  QProcess bash;
  bash.setProcessEnvironment(env);
  bash.setProcessChannelMode(QProcess::MergedChannels);
  bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$1\"; ") + commands,
                                      QStringLiteral("bash"), commonScript()});
  // Bounded: starting a bus and one call on it; a hang fails the test.
  EXPECT_TRUE(bash.waitForFinished(30000)) << "the script did not end";
  *exitCode = bash.exitCode();
  return QString::fromUtf8(bash.readAll());
}

}  // namespace

TEST(RunScript, StartsASessionBusWhenThereIsNoneAndPrintsItsAddress) {
  // The test's own XDG_RUNTIME_DIR has no bus of a login session.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  int code = -1;
  const QString out = runWithScript(
      env,
      QStringLiteral("vyk_session_bus || exit 10; "
                     "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                     "--method org.freedesktop.DBus.GetId >/dev/null || { kill \"$VYK_BUS_PID\"; exit 11; }; "
                     "[ -n \"$VYK_BUS_PID\" ] || exit 12; kill \"$VYK_BUS_PID\""),
      &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\nDBUS_SESSION_BUS_ADDRESS=unix:"))) << out.toStdString();
}

TEST(RunScript, LeavesABusThatIsSetAlone) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nowhere/bus"));
  int code = -1;
  const QString out = runWithScript(
      env, QStringLiteral("vyk_session_bus && [ -z \"$VYK_BUS_PID\" ] && echo \"$DBUS_SESSION_BUS_ADDRESS\""), &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_EQ(out, QStringLiteral("unix:path=/nowhere/bus\n"));
}
