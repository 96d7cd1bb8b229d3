// Resets on a settings folder of the test's own: each button removes exactly
// its sections, "ALL parameters" the whole file, other programs' files stay,
// and a reset that cannot be done says so and changes nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "platform/settings_tree.h"
#include "platform/single_instance.h"
#include "resettool/reset_action.h"
#include "settings/settings_sections.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk::reset {
namespace {

using platform::SettingsTree;

QString mainFile() { return SettingsTree(QString::fromLatin1(kSettingsApplication)).filePath(); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every section of the main program, one left by an older version and one a
// later version may add, each with a key.
QStringList storedSections() {
  QStringList all;
  for (const char* s : kSettingsSections) all << QString::fromLatin1(s);
  return all << QStringLiteral("ACPPlugin") << QStringLiteral("SomeFutureSection");
}

void storeEverySection() {
  QList<SettingsTree::Entry> entries;
  for (const QString& s : storedSections()) entries.append({s, QStringLiteral("Key"), s + QStringLiteral(" value")});
  SettingsTree tree(QString::fromLatin1(kSettingsApplication));
  ASSERT_TRUE(tree.setValues(entries)) << tree.lastError().toStdString();
}

// Files of other programs in the same folder, with sections of the same names.
QMap<QString, QByteArray> storeOtherPrograms() {
  QMap<QString, QByteArray> files;
  for (const char* app : {"Vyk_KEPFileLoader", "Vyk_Climadesk"}) {
    SettingsTree tree(QString::fromLatin1(app));
    EXPECT_TRUE(tree.setValues({{QStringLiteral("AlarmCloud"), QStringLiteral("Clear"), QStringLiteral("x")},
                                {QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("3")}}));
    files.insert(tree.filePath(), readAll(tree.filePath()));
  }
  return files;
}

TEST(ResetAction, EachButtonRemovesExactlyItsSections) {
  for (const ResetRow& row : resetRows()) {
    SCOPED_TRACE(row.label.toStdString());
    test::setUpTestEnvironment();
    storeEverySection();
    const QMap<QString, QByteArray> others = storeOtherPrograms();

    const ResetOutcome outcome = runReset(row);
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.message, row.doneMessage);

    if (row.wholeFile) {
      EXPECT_FALSE(QFile::exists(mainFile()));
    } else {
      QStringList left = storedSections();
      for (const QString& s : row.sections) left.removeAll(s);
      const SettingsTree after(QString::fromLatin1(kSettingsApplication));
      EXPECT_EQ(after.sections(), left);
      for (const QString& s : left) EXPECT_EQ(after.value(s, QStringLiteral("Key")), s + QStringLiteral(" value"));
    }
    for (auto it = others.begin(); it != others.end(); ++it) EXPECT_EQ(readAll(it.key()), it.value()) << it.key().toStdString();
  }
}

TEST(ResetAction, AlarmsOnlyKeepsTheWindHumidityAndPressureAlarms) {
  storeEverySection();
  ASSERT_TRUE(runReset(*resetRow(2)).done);
  const QStringList left = SettingsTree(QString::fromLatin1(kSettingsApplication)).sections();
  for (const char* kept : {kSectionAlarmWind, kSectionAlarmHumidity, kSectionAlarmPressure})
    EXPECT_TRUE(left.contains(QString::fromLatin1(kept))) << kept;
  for (const char* gone : {kSectionAlarmCloud, kSectionAlarmDay, kSectionAlarmRain})
    EXPECT_FALSE(left.contains(QString::fromLatin1(gone))) << gone;
}

TEST(ResetAction, WithNothingStoredEveryButtonSaysDoneAndChangesNothing) {
  for (const ResetRow& row : resetRows()) {
    const ResetOutcome outcome = runReset(row);
    EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, row.doneMessage);
  }
  EXPECT_FALSE(QFileInfo::exists(SettingsTree::configFolder()));
}

// The settings folder lies below a plain file: nothing can be written there,
// whoever runs the tool (root included).
TEST(ResetAction, AFolderThatCannotBeWrittenIsReportedNotDone) {
  QFile blocker(test::tempRoot() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ::setenv("XDG_CONFIG_HOME", qPrintable(blocker.fileName() + QStringLiteral("/config")), 1);
  for (const ResetRow& row : resetRows()) {
    SCOPED_TRACE(row.label.toStdString());
    const ResetOutcome outcome = runReset(row);
    EXPECT_FALSE(outcome.done);
    EXPECT_NE(outcome.message, row.doneMessage);
    EXPECT_TRUE(outcome.message.startsWith(row.subject + QStringLiteral(" could not be reset"))) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("/blocker/config/Vyk"))) << outcome.message.toStdString();
  }
}

// The file cannot be rewritten (a file size limit holds for root too): the
// reset says so, and the file keeps every section.
TEST(ResetAction, AFileThatCannotBeRewrittenIsReportedAndKept) {
  QList<SettingsTree::Entry> entries;
  for (const QString& s : storedSections())
    entries.append({s, QStringLiteral("Key"), QString(200, QLatin1Char('x'))});
  ASSERT_TRUE(SettingsTree(QString::fromLatin1(kSettingsApplication)).setValues(entries));
  const QByteArray before = readAll(mainFile());
  ResetOutcome outcome;
  {
    test::FileSizeLimit limit(512);
    outcome = runReset(*resetRow(4));
  }
  EXPECT_FALSE(outcome.done);
  EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("LIMITS could not be reset"))) << outcome.message.toStdString();
  EXPECT_TRUE(outcome.message.contains(mainFile())) << outcome.message.toStdString();
  EXPECT_EQ(readAll(mainFile()), before);
}

// While the main program runs it would write every setting back when it
// closes: the tool removes nothing and says why.
TEST(ResetAction, NothingIsRemovedWhileTheMainProgramRuns) {
  storeEverySection();
  const QByteArray before = readAll(mainFile());
  QLockFile running(platform::singleInstanceLockPath(QString::fromLatin1(kMainProgram)));
  ASSERT_TRUE(running.tryLock(0));
  for (const ResetRow& row : resetRows()) {
    const ResetOutcome outcome = runReset(row);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, mainProgramRunsMessage(row));
  }
  EXPECT_EQ(readAll(mainFile()), before);

  running.unlock();
  EXPECT_TRUE(runReset(*resetRow(1)).done);
  EXPECT_FALSE(QFile::exists(mainFile()));
}

}  // namespace
}  // namespace vyk::reset
