/*
 * Exercises the run-at-logon helpers against a real autostart folder under the test configuration
 * home, where each entry is a .desktop file whose Exec= line is built by execLineFor and read back
 * by parseExecLine. The tests add, check and remove an entry, and quote awkward paths. They also
 * start a program from the parsed line and check that an unwritable folder refuses the entry.
 * Finally they cover how the command comes from a folder and an executable, and how
 * applyRunAtLogon matches a checkbox state to the file system.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <optional>

#include "base/run_at_logon.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace VykRegisterKeys;

namespace {

// Returns the text after "Exec=" on the first line that starts with it, decoded as UTF-8; an
// unreadable file, or one with no such line, gives an empty string.
QString execLineOf(const QString& entry) {
  QFile f(entry);
  if (!f.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
  return {};
}

}  // namespace

// Removal counts as success whether the entry is present, already deleted, or the whole autostart
// folder is gone, so unticking never fails on a missing file.
TEST(RunAtLogon, TickWritesUntickDeletesAndAGoneEntryIsRemovedQuietly) {
  const QString entry = vyk::test::configHome() + QStringLiteral("/autostart/Vyk_Nimbrel.desktop");
  EXPECT_EQ(autostartEntryPath(QStringLiteral("Vyk_Nimbrel")), entry);
  EXPECT_FALSE(RunAtLogonExists(QStringLiteral("Vyk_Nimbrel")));
  ASSERT_TRUE(AddRunAtLogon(QStringLiteral("Vyk_Nimbrel"), QStringLiteral("/opt/vyk/Vyk_Nimbrel")));
  EXPECT_TRUE(QFile::exists(entry));
  EXPECT_TRUE(RunAtLogonExists(QStringLiteral("Vyk_Nimbrel")));
  // The Exec line must parse back to exactly one argument, the program path as given.
  EXPECT_EQ(parseExecLine(execLineOf(entry)), QStringList{QStringLiteral("/opt/vyk/Vyk_Nimbrel")});
  EXPECT_TRUE(RemoveRunAtLogon(QStringLiteral("Vyk_Nimbrel")));
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_TRUE(RemoveRunAtLogon(QStringLiteral("Vyk_Nimbrel")));  // already gone
  QDir(vyk::test::configHome() + QStringLiteral("/autostart")).removeRecursively();
  EXPECT_TRUE(RemoveRunAtLogon(QStringLiteral("Vyk_Nimbrel")));  // no folder at all
}

// Each path holds a character that needs quoting or escaping in an Exec line: a blank, double
// quote, dollar, backquote, backslash, percent or apostrophe. Each must come back from
// parseExecLine as one unchanged argument.
TEST(RunAtLogon, ExecQuotingRoundTrips) {
  for (const char* path : {"/opt/my programs/Vyk_Nimbrel", "/a/\"q\"/b", "/a/$HOME/`x`", "/a/back\\slash", "/a/100%/b",
                           "/a/it's/b"}) {
    const QString p = QString::fromUtf8(path);
    EXPECT_EQ(parseExecLine(execLineFor(p)), QStringList{p}) << path << " -> " << qPrintable(execLineFor(p));
  }
  // A newline cannot be kept within the one-line Exec entry, so such a program path is refused
  // outright.
  EXPECT_FALSE(AddRunAtLogon(QStringLiteral("Vyk_Nimbrel"), QStringLiteral("/a\nb")));
}

// Goes beyond the round trip: the parsed argument is started as a real process, and the shell
// script it names creates the marker file only if the path reached it intact.
TEST(RunAtLogon, AProgramInAFolderWithBlanksStarts) {
  const QString folder = vyk::test::tempRoot() + QStringLiteral("/my \"odd\" $folder");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + QStringLiteral("/Vyk_Nimbrel");
  const QString marker = vyk::test::tempRoot() + QStringLiteral("/started");
  QFile script(program);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
  script.close();
  // Owner execute permission is needed for QProcess to start the script directly.
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(AddRunAtLogon(QStringLiteral("Vyk_Nimbrel"), program));

  const QStringList args = parseExecLine(execLineOf(autostartEntryPath(QStringLiteral("Vyk_Nimbrel"))));
  ASSERT_EQ(args.size(), 1);
  QProcess run;
  // Started without a shell, so the blanks, quotes and dollar in the folder name must already have
  // been resolved by parseExecLine.
  run.start(args.first(), {});
  // Waits up to 10 seconds; the error string explains a start that failed.
  ASSERT_TRUE(run.waitForFinished(10000)) << qPrintable(run.errorString());
  EXPECT_TRUE(QFile::exists(marker));
}

TEST(RunAtLogon, AnUnwritableFolderRefusesTheEntry) {
  vyk::test::UnwritableFolder autostart(vyk::test::configHome() + QStringLiteral("/autostart"));
  // Checked first so that a folder which still accepts writes fails here instead of making the
  // following expectations misleading.
  ASSERT_TRUE(autostart.refusesWrites());
  EXPECT_FALSE(AddRunAtLogon(QStringLiteral("Vyk_Nimbrel"), QStringLiteral("/opt/vyk/Vyk_Nimbrel")));
  EXPECT_FALSE(RunAtLogonExists(QStringLiteral("Vyk_Nimbrel")));
}

// The cases show the command is the folder joined to the executable's file name without its
// extension, with a trailing slash not doubled; an empty executable falls back to runAtLogonName.
TEST(RunAtLogon, TheCommandIsTheProgramFolderAndTheExecutablesName) {
  struct Case {
    const char *folder, *executable, *command;
  };
  const Case cases[] = {
      {"/opt/vyk", "/opt/vyk/Vyk_Nimbrel", "/opt/vyk/Vyk_Nimbrel"},
      {"/opt/my programs/", "/opt/my programs/Vyk_Nimbrel.bin", "/opt/my programs/Vyk_Nimbrel"},
      {"/opt/vyk", "/elsewhere/other_name", "/opt/vyk/other_name"},
      {"/opt/vyk", "", "/opt/vyk/Vyk_Nimbrel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runAtLogonCommand(QString::fromUtf8(c.folder), QString::fromUtf8(c.executable)), QString::fromUtf8(c.command))
        << c.folder << " " << c.executable;
  EXPECT_EQ(runAtLogonName(), QStringLiteral("Vyk_Nimbrel"));
}

// Each row gives whether an entry exists beforehand, whether the folder accepts writes and the
// requested tick, then the expected tick, entry presence and failure message (empty on success). A
// refused change puts the box back: ticking fails to false, and unticking an existing entry stays
// true.
TEST(RunAtLogon, TheBoxsChangeWritesOrRemovesTheEntryOrGoesBackWithItsMessage) {
  const QString name = runAtLogonName();
  const QString folder = vyk::test::configHome() + QStringLiteral("/autostart");
  struct Case {
    bool entryBefore, writable, ticked;
    bool tickedAfter, entryAfter;
    const char* failure;
  };
  const Case cases[] = {
      {false, true, true, true, true, ""},
      {true, true, false, false, false, ""},
      {false, true, false, false, false, ""},
      {false, false, true, false, false, "Could not register the program to start automatically"},
      {true, false, false, true, true, "Could not deregister the program to start automatically"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entryBefore << " writable " << c.writable << " ticked " << c.ticked);
    // Each case starts with no autostart folder, so earlier rows leave no entry behind.
    QDir(folder).removeRecursively();
    if (c.entryBefore) {
      ASSERT_TRUE(AddRunAtLogon(name, QStringLiteral("/opt/vyk/Vyk_Nimbrel")));
    }
    RunAtLogonOutcome outcome;
    {
      // The inner block limits the UnwritableFolder to the applyRunAtLogon call; the outcome is
      // declared outside it for the checks below.
      std::optional<vyk::test::UnwritableFolder> locked;
      if (!c.writable) {
        locked.emplace(folder);
        ASSERT_TRUE(locked->refusesWrites());
      }
      outcome = applyRunAtLogon(c.ticked, name, QStringLiteral("/opt/vyk/Vyk_Nimbrel"));
    }
    EXPECT_EQ(outcome.ticked, c.tickedAfter);
    EXPECT_EQ(outcome.failure, QString::fromUtf8(c.failure));
    EXPECT_EQ(RunAtLogonExists(name), c.entryAfter);
  }
}
