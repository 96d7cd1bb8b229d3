#include "resettool/reset_table.h"

#include "settings/settings_sections.h"

namespace vyk::reset {
namespace {

// The groups of settings a "Reset" button removes; each row of
// settings/setting_rows.def names the group of its section.
enum class ResetGroup { NoResetGroup, Alarms, ColoursAndDescriptions, Limits, UnsafeConditions, DataFileStructure };

// The sections of a group, in the order of their first rows.
QStringList sectionsOf(ResetGroup group) {
  struct Row {
    ResetGroup group;
    const char* section;
  };
  static constexpr Row rows[] = {
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control, members, resetGroup, snapshot) \
  {ResetGroup::resetGroup, kSection##section},
#include "settings/setting_rows.def"
#undef VYK_SETTING
  };
  QStringList sections;
  for (const Row& row : rows) {
    const QString section = QString::fromLatin1(row.section);
    if (row.group == group && !sections.contains(section)) sections << section;
  }
  return sections;
}

}  // namespace

const QList<ResetRow>& resetRows() {
  // "ALL parameters" removes the whole file, so that sections added to the
  // main program later, and any left by older versions, go as well.
  static const QList<ResetRow> rows = {
      {2, QStringLiteral("ALARMS only"), sectionsOf(ResetGroup::Alarms), false, QStringLiteral("ALARMS"),
       QStringLiteral("ALARMS have been resetted")},
      {3, QStringLiteral("COLOURS + DESCRIPTIONS only"), sectionsOf(ResetGroup::ColoursAndDescriptions), false,
       QStringLiteral("COLOURS & DESCRIPTIONS"), QStringLiteral("COLOURS & DESCRIPTIONS have been resetted")},
      {4, QStringLiteral("LIMITS only"), sectionsOf(ResetGroup::Limits), false, QStringLiteral("LIMITS"),
       QStringLiteral("LIMITS have been resetted")},
      {5, QStringLiteral("UNSAFE Conditions only"), sectionsOf(ResetGroup::UnsafeConditions), false,
       QStringLiteral("UNSAFE Conditions"), QStringLiteral("UNSAFE Conditions have been resetted")},
      {6, QStringLiteral("Data file structure"), sectionsOf(ResetGroup::DataFileStructure), false,
       QStringLiteral("Data file structure"), QStringLiteral("Data file structure has been resetted")},
      {1, QStringLiteral("ALL parameters"), {}, true, QStringLiteral("ALL parameters of Vyk_Nimbrel"),
       QStringLiteral("ALL parameters of Vyk_Nimbrel have been resetted")},
  };
  return rows;
}

const ResetRow* resetRow(int index) {
  for (const ResetRow& row : resetRows())
    if (row.index == index) return &row;
  return nullptr;
}

QString versionCaption(int major, int minor, int revision) {
  return QStringLiteral("Vyk_Nimbrel (v%1.%2.%3)")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

QString failedMessage(const ResetRow& row, const QString& reason) {
  return QStringLiteral("%1 could not be reset:\n%2\nNothing has been changed.").arg(row.subject, reason);
}

QString mainProgramRunsMessage(const ResetRow& row) {
  return QStringLiteral(
             "%1 could not be reset: Vyk_Nimbrel is running and writes all its settings back when it closes.\n"
             "Close Vyk_Nimbrel first, then reset again. Nothing has been changed.")
      .arg(row.subject);
}

}  // namespace vyk::reset
