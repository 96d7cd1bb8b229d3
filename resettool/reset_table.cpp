#include "resettool/reset_table.h"

#include "settings/settings_sections.h"

namespace vyk::reset {
namespace {
QString name(const char* section) { return QString::fromLatin1(section); }
}  // namespace

const QList<ResetRow>& resetRows() {
  // "ALL parameters" removes the whole file, so that sections added to the
  // main program later, and any left by older versions, go as well.
  static const QList<ResetRow> rows = {
      {2, QStringLiteral("ALARMS only"),
       {name(kSectionAlarmCloud), name(kSectionAlarmDay), name(kSectionAlarmRain)}, false,
       QStringLiteral("ALARMS"), QStringLiteral("ALARMS have been resetted")},
      {3, QStringLiteral("COLOURS + DESCRIPTIONS only"), {name(kSectionDescription), name(kSectionColor)}, false,
       QStringLiteral("COLOURS & DESCRIPTIONS"), QStringLiteral("COLOURS & DESCRIPTIONS have been resetted")},
      {4, QStringLiteral("LIMITS only"), {name(kSectionLimit)}, false, QStringLiteral("LIMITS"),
       QStringLiteral("LIMITS have been resetted")},
      {5, QStringLiteral("UNSAFE Conditions only"), {name(kSectionSwitch)}, false, QStringLiteral("UNSAFE Conditions"),
       QStringLiteral("UNSAFE Conditions have been resetted")},
      {6, QStringLiteral("Data file structure"), {name(kSectionFile)}, false, QStringLiteral("Data file structure"),
       QStringLiteral("Data file structure has been resetted")},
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
