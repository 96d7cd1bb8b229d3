/*
 * Holds the reset tool's rows and its message texts. When resetRows() first builds its static
 * list, it reads each group row's sections from the settings model by reset group name. The "ALL
 * parameters" row has no sections and sets wholeFile instead. resetRow() finds a row by its button
 * index with a linear search over that list.
 */
#include "resettool/reset_table.h"

#include "settings/settings_model.h"

namespace vyk::reset {
namespace {

// The sections of a reset group ("Alarms", ...), in the order of their first
// rows: the settings model names each setting's group.
QStringList sectionsOf(const char* group) {
  // A fresh model is built for each call, so building the table builds five models.
  const SettingsModel model;
  QStringList sections;
  for (int i = 0; i < model.count(); ++i) {
    const QString& section = model.key(i).section;
    // contains() keeps each section once, at its first setting. For example, settings in sections
    // A, B, A give A, B.
    if (model.resetGroup(i) == QLatin1String(group) && !sections.contains(section)) sections << section;
  }
  return sections;
}

}  // namespace

const QList<ResetRow>& resetRows() {
  // "ALL parameters" removes the whole file, so that sections added to the
  // main program later, and any left by older versions, go as well.
  static const QList<ResetRow> rows = {
      {2, QStringLiteral("ALARMS only"), sectionsOf("Alarms"), false, QStringLiteral("ALARMS"),
       QStringLiteral("ALARMS have been resetted")},
      {3, QStringLiteral("COLOURS + DESCRIPTIONS only"), sectionsOf("ColoursAndDescriptions"), false,
       QStringLiteral("COLOURS & DESCRIPTIONS"), QStringLiteral("COLOURS & DESCRIPTIONS have been resetted")},
      {4, QStringLiteral("LIMITS only"), sectionsOf("Limits"), false, QStringLiteral("LIMITS"),
       QStringLiteral("LIMITS have been resetted")},
      {5, QStringLiteral("UNSAFE Conditions only"), sectionsOf("UnsafeConditions"), false,
       QStringLiteral("UNSAFE Conditions"), QStringLiteral("UNSAFE Conditions have been resetted")},
      {6, QStringLiteral("Data file structure"), sectionsOf("DataFileStructure"), false,
       QStringLiteral("Data file structure"), QStringLiteral("Data file structure has been resetted")},
      {1, QStringLiteral("ALL parameters"), {}, true, QStringLiteral("ALL parameters of Vyk_Nimbrel"),
       QStringLiteral("ALL parameters of Vyk_Nimbrel have been resetted")},
  };
  // The list is built once, on the first call, and lives until the program ends, so the pointers
  // that resetRow() returns stay valid.
  return rows;
}

const ResetRow* resetRow(int index) {
  for (const ResetRow& row : resetRows())
    if (row.index == index) return &row;
  return nullptr;
}

QString versionCaption(int major, int minor, int revision) {
  // The field widths pad but never cut. For example, (2, 12, 40) gives "v2.12.040", and a minor of
  // 123 stays "123".
  return QStringLiteral("Vyk_Nimbrel (v%1.%2.%3)")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

QString failedMessage(const ResetRow& row, const QString& reason) {
  // The two-argument arg() fills %1 and %2 in one pass, so a % sign in the reason is not read as a
  // marker.
  return QStringLiteral("%1 could not be reset:\n%2\nNothing has been changed.").arg(row.subject, reason);
}

QString mainProgramRunsMessage(const ResetRow& row) {
  return QStringLiteral(
             "%1 could not be reset: Vyk_Nimbrel is running and writes all its settings back when it closes.\n"
             "Close Vyk_Nimbrel first, then reset again. Nothing has been changed.")
      .arg(row.subject);
}

}  // namespace vyk::reset
