// The reset tool's table: each button, the sections it removes and its
// message, and that every section named is one the main program stores.

#include <gtest/gtest.h>

#include <QSet>

#include "resettool/reset_table.h"
#include "settings/settings_sections.h"
#include "settings/settings_tables.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk::reset {
namespace {

struct ExpectedRow {
  int index;
  const char* label;
  QStringList sections;
  bool wholeFile;
  const char* message;
};

TEST(ResetTable, EveryButtonWithItsSectionsAndMessage) {
  const ExpectedRow expected[] = {
      // The sections go in one write; they are listed in the order of the
      // main program's settings file.
      {2, "ALARMS only", {"AlarmCloud", "AlarmRain", "AlarmDay"}, false, "ALARMS have been resetted"},
      {3, "COLOURS + DESCRIPTIONS only", {"Description", "Color"}, false, "COLOURS & DESCRIPTIONS have been resetted"},
      {4, "LIMITS only", {"Limit"}, false, "LIMITS have been resetted"},
      {5, "UNSAFE Conditions only", {"Switch"}, false, "UNSAFE Conditions have been resetted"},
      {6, "Data file structure", {"File"}, false, "Data file structure has been resetted"},
      {1, "ALL parameters", {}, true, "ALL parameters of Vyk_Nimbrel have been resetted"},
  };
  const QList<ResetRow>& rows = resetRows();
  ASSERT_EQ(rows.size(), int(std::size(expected)));
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(rows[i].index, expected[i].index);
    EXPECT_EQ(rows[i].label, QString::fromUtf8(expected[i].label));
    EXPECT_EQ(rows[i].sections, expected[i].sections);
    EXPECT_EQ(rows[i].wholeFile, expected[i].wholeFile);
    EXPECT_EQ(rows[i].doneMessage, QString::fromUtf8(expected[i].message));
    EXPECT_EQ(resetRow(expected[i].index), &rows[i]);
  }
  EXPECT_EQ(resetRow(0), nullptr);  // "Exit"
  EXPECT_EQ(resetRow(7), nullptr);
}

// A section renamed in the main program's tables must be renamed for the
// tool too: every section a button removes is one the main program stores,
// and the shared list names exactly the sections of its tables.
TEST(ResetTable, NamesOnlySectionsTheMainProgramStores) {
  QSet<QString> stored;
  for (const SettingTable& table : settingTables())
    for (const SettingKey& key : table.rows) stored.insert(key.section);
  QSet<QString> shared;
  for (const char* name : kSettingsSections) shared.insert(QString::fromLatin1(name));
  EXPECT_EQ(shared, stored);
  for (const ResetRow& row : resetRows())
    for (const QString& section : row.sections) EXPECT_TRUE(stored.contains(section)) << section.toStdString();
}

TEST(ResetTable, VersionCaption) {
  const struct {
    int major, minor, revision;
    const char* text;
  } cases[] = {
      {1, 5, 7, "Vyk_Nimbrel (v1.05.007)"},
      {2, 10, 123, "Vyk_Nimbrel (v2.10.123)"},
      {0, 0, 0, "Vyk_Nimbrel (v0.00.000)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(versionCaption(c.major, c.minor, c.revision), QString::fromLatin1(c.text));
}

TEST(ResetTable, FailureMessagesNameTheGroupAndTheReason) {
  const ResetRow& alarms = *resetRow(2);
  const QString failed = failedMessage(alarms, QStringLiteral("/x/Vyk_Nimbrel.ini: cannot be written"));
  EXPECT_TRUE(failed.startsWith(QStringLiteral("ALARMS could not be reset")));
  EXPECT_TRUE(failed.contains(QStringLiteral("/x/Vyk_Nimbrel.ini: cannot be written")));
  EXPECT_FALSE(failed.contains(QStringLiteral("have been resetted")));
  const QString runs = mainProgramRunsMessage(*resetRow(1));
  EXPECT_TRUE(runs.startsWith(QStringLiteral("ALL parameters of Vyk_Nimbrel could not be reset")));
  EXPECT_TRUE(runs.contains(QStringLiteral("Vyk_Nimbrel is running")));
}

}  // namespace
}  // namespace vyk::reset
