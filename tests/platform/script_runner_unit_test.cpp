/*
 * Tests ScriptRunner against real files in the test's temporary folder. start must run the script
 * file itself, with its folder as the working directory, and report each failure with the path and
 * a reason. findInFolder must map a typed name to the one plain file of that name on disk. The
 * helpers write scripts with owner permissions and poll for files, since a started script runs on
 * its own and leaves its trace later.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "platform/script_runner.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

using vyk::platform::ScriptRunner;

namespace {

// Writes body under name in the temporary root and gives the owner read and write, plus execute
// when asked. A failed open is only an expectation, so the path is returned either way and the
// test fails later on the missing file.
QString writeScript(const QString& name, const QByteArray& body, bool executable) {
  const QString path = QDir(vyk::test::tempRoot()).filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(body);
  f.close();
  QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
  if (executable) p |= QFile::ExeOwner;
  f.setPermissions(p);
  return path;
}

// Polls through waitUntil until the path exists; false means it never appeared within the helper's
// wait.
bool waitForFile(const QString& path) {
  return vyk::test::waitUntil([&] { return QFile::exists(path); });
}

}  // namespace

TEST(ScriptRunner, StartsTheScriptFileItselfWithoutAShell) {
  const QString marker = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("marker"));
  const QString pwned = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("pwned"));
  // A name that a shell would split and run as a second command.
  const QString name = QStringLiteral("park scope; touch pwned.sh");
  // The script writes marker.tmp and then renames it, so marker appears only whole and waitForFile
  // never sees a half-written file. Both relative names land in the working directory, so finding
  // marker in the temporary root shows where the script ran.
  const QString script = writeScript(name, "#!/bin/sh\necho \"$PWD\" > marker.tmp && mv marker.tmp marker\n", true);
  ASSERT_TRUE(ScriptRunner::fileExists(script));
  ASSERT_EQ(ScriptRunner::findInFolder(vyk::test::tempRoot(), name), name);
  // The upper-case query still yields the name as it is stored on disk.
  ASSERT_EQ(ScriptRunner::findInFolder(vyk::test::tempRoot(), name.toUpper()), name);

  const ScriptRunner::Result r = ScriptRunner::start(script);
  ASSERT_TRUE(r.started) << r.error.toStdString();
  EXPECT_GT(r.pid, 0);
  ASSERT_TRUE(waitForFile(marker));
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(), QDir(vyk::test::tempRoot()).canonicalPath());
  EXPECT_FALSE(QFile::exists(pwned));
}

TEST(ScriptRunner, FailuresAreReportedWithTheFile) {
  const QString notExec = writeScript(QStringLiteral("plain.sh"), "#!/bin/sh\n", false);
  const QString missing = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("gone.sh"));
  // An executable file whose first line names a missing interpreter passes every check on the file
  // and fails only when the system starts it.
  const QString noInterpreter = writeScript(QStringLiteral("broken.sh"), "#!/nonexistent/interpreter\n", true);
  struct Row {
    QString path;
    const char* reason;
  } rows[] = {
      {notExec, "not executable"},
      {missing, "not found"},
      {vyk::test::tempRoot(), "not a file"},
      {noInterpreter, "cannot be started"},
  };
  for (const Row& r : rows) {
    const ScriptRunner::Result res = ScriptRunner::start(r.path);
    EXPECT_FALSE(res.started) << r.path.toStdString();
    EXPECT_TRUE(res.error.contains(r.path)) << res.error.toStdString();
    EXPECT_TRUE(res.error.contains(QLatin1String(r.reason))) << res.error.toStdString();
  }
  EXPECT_FALSE(ScriptRunner::fileExists(missing));
  EXPECT_FALSE(ScriptRunner::fileExists(vyk::test::tempRoot()));
  EXPECT_TRUE(ScriptRunner::findInFolder(vyk::test::tempRoot(), QStringLiteral("gone.sh")).isEmpty());
}

// The one look-up of a script in its folder, shared by the read cycle's check
// and the run: the name found on disk, or nothing.
TEST(ScriptRunner, FindsTheScriptInItsFolder) {
  const QString root = vyk::test::tempRoot() + QStringLiteral("/lookup");
  const QString folder = root + QStringLiteral("/scripts");
  // mkpath makes both scripts and scripts/sub; the files below are opened for writing only to
  // create them empty, as only their names matter.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
  for (const char* name : {"Park.SH", "open dome.sh", "both.sh", "Both.sh", "sub/inner.sh"}) {
    QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
  }
  // outside.sh lies beside scripts, so "../outside.sh" names a real file that a lookup must still
  // refuse.
  QFile outside(QDir(root).filePath(QStringLiteral("outside.sh")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));

  struct Row {
    QString folder, name, found;
  };
  const QString missingFolder = root + QStringLiteral("/nowhere");
  const Row rows[] = {
      {folder, QStringLiteral("Park.SH"), QStringLiteral("Park.SH")},            // exact name
      {folder + QStringLiteral("/"), QStringLiteral("Park.SH"), QStringLiteral("Park.SH")},
      {folder, QStringLiteral("park.sh"), QStringLiteral("Park.SH")},            // other case
      {folder, QStringLiteral("OPEN DOME.SH"), QStringLiteral("open dome.sh")},
      {folder, QStringLiteral("  park.sh \t"), QStringLiteral("Park.SH")},       // blanks around
      {folder, QStringLiteral("Both.sh"), QStringLiteral("Both.sh")},            // exact wins
      {folder, QStringLiteral("both.sh"), QStringLiteral("both.sh")},
      {folder, QStringLiteral("gone.sh"), QString()},                            // missing
      {folder, QStringLiteral("sub"), QString()},                                // a folder
      {missingFolder, QStringLiteral("Park.SH"), QString()},                     // folder missing
      {folder, QStringLiteral("sub/inner.sh"), QString()},                       // not a plain name
      {folder, QStringLiteral("sub\\inner.sh"), QString()},
      {folder, QStringLiteral("../outside.sh"), QString()},
      {folder, QStringLiteral(".."), QString()},
      {folder, QStringLiteral(" . "), QString()},
      {folder, QString(), QString()},                                            // empty
      {folder, QStringLiteral("   "), QString()},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ScriptRunner::findInFolder(r.folder, r.name), r.found)
        << qPrintable(r.folder) << " | " << qPrintable(r.name);
}
