/*
 * Builds the control changes of the role switch and of the running lock as plain values, in the
 * order the window applies them. Small helpers make one ControlChange each and spell an array
 * element as "Name(i)". roleLayoutChanges decides per role what is shown, captioned, selected or
 * enabled. settingsEnabledChanges sets the enabled flag of the settings controls from the lock
 * state and holds back the role-bound ones in the REMOTE role.
 */
#include "settings/role_layout.h"

namespace vyk {
namespace {

ControlChange visible(const QString& c, bool on) { return {c, ControlChange::Visible, on, {}}; }
ControlChange enabled(const QString& c, bool on) { return {c, ControlChange::Enabled, on, {}}; }
ControlChange caption(const QString& c, const QString& text) { return {c, ControlChange::Caption, false, text}; }
ControlChange select(const QString& c) { return {c, ControlChange::Select, true, {}}; }

// indexed("Label3", 8) gives "Label3(8)", the name under which the window finds element 8 of a
// control array.
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

}  // namespace

QList<ControlChange> roleLayoutChanges(bool master) {
  const bool remote = !master;
  // Captions take their text only in the MASTER role; in the REMOTE role they are set to empty
  // text, which blanks the label instead of leaving its old caption.
  auto text = [master](const char* masterText) { return master ? QString::fromLatin1(masterText) : QString(); };
  QList<ControlChange> c;
  // ButtReload is hidden in both roles, and COMTimeout is the one serial control shown only in the
  // REMOTE role.
  c << visible(QStringLiteral("COMPort"), master) << visible(QStringLiteral("ButtReload"), false)
    << visible(QStringLiteral("ButtCOMMTest"), master) << visible(QStringLiteral("PORTTimeout"), master)
    << visible(QStringLiteral("COMTimeout"), remote) << caption(indexed("Label3", 0), text("RS232"))
    << visible(indexed("Label3", 3), master)
    << caption(indexed("Label8", 25), text("Rain sensor heater control parameters"));
  const char* heaterCaptions[] = {"High", "Low", "Temp.", "Delta", "Heat Impulse", "Temp.",
                                  "                    Heater", "Durat.", "Cycle"};
  // Label3(8) to Label3(16) take the nine heater captions by i - 8; for i = 12 that is "Heat
  // Impulse".
  for (int i = 8; i <= 16; ++i) c << caption(indexed("Label3", i), text(heaterCaptions[i - 8]));
  c << caption(indexed("Label3", 33), text("Min.")) << caption(indexed("Label3", 34), text("Off value "));
  for (const char* name : {"HeatTemp", "HeatDelta"})
    for (int i = 0; i < 2; ++i) c << visible(indexed(name, i), master);
  for (const char* name : {"HeatImpTemp", "HeatImpDuration", "HeatImpCycle", "HeatMinValue", "HeatOffValue"})
    c << visible(QString::fromLatin1(name), master);
  // Only the REMOTE role selects SWRole(1), the "Disabled" relay mode, and the selection comes
  // before the lock in the table; the MASTER role adds no selection, so the earlier choice stays.
  if (remote) c << select(indexed("SWRole", 1));
  c << enabled(indexed("SWRole", 0), master) << enabled(indexed("SWRole", 1), master);
  const std::pair<int, const char*> unknownCaptions[] = {
      {18, "Unknown condition due to RS232 errors"}, {19, "occurs after "}, {21, "Unknow"}, {22, " RS232 errors"}};
  for (const auto& [i, t] : unknownCaptions) c << caption(indexed("Label8", i), text(t));
  c << visible(QStringLiteral("UnknownRS232NoError"), master)
    << caption(indexed("Label9", 4), remote ? QStringLiteral(" Alarm  Comm") : QString())
    << visible(QStringLiteral("AlarmCom"), remote);
  // In the MASTER role the wind display decides about the averaging window.
  if (remote)
    c << visible(QStringLiteral("CalcWindAvg"), false) << visible(QStringLiteral("Label13"), false)
      << visible(indexed("Label8", 36), false);
  c << enabled(QStringLiteral("AmbTempOffset"), master) << enabled(QStringLiteral("IRTempOffset"), master)
    << enabled(QStringLiteral("CloudAlarmDelay"), true);
  for (int i = 0; i < 3; ++i) c << enabled(indexed("SWAnemoModel", i), master);
  return c;
}

QList<ControlChange> settingsEnabledChanges(bool enable, bool master) {
  QList<ControlChange> c;
  // Appends an Enabled change carrying the lock's flag for each name to the list captured by
  // reference.
  auto all = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) c << enabled(QString::fromLatin1(n), enable);
  };
  all({"COMPort", "PORTTimeout", "COMTimeout", "RefreshPeriod", "AASL", "ButtCOMMTest"});
  for (const char* name : {"HeatTemp", "HeatDelta"})
    for (int i = 0; i < 2; ++i) c << enabled(indexed(name, i), enable);
  all({"HeatImpCycle", "HeatImpDuration", "HeatImpTemp", "HeatMinValue", "HeatOffValue"});
  all({"GraphNoPoints", "GraphFreq", "GraphCloudGenerate", "GraphDayGenerate", "GraphRainGenerate",
       "GraphWindGenerate", "GraphTempGenerate", "GraphHumidityGenerate", "GraphPressureGenerate",
       "GraphCloudImage", "GraphDayImage", "GraphRainImage", "GraphWindImage", "GraphTempImage",
       "GraphHumidityImage", "GraphPressureImage", "ImageType"});
  for (int i = 0; i < 3; ++i) c << enabled(indexed("ImageQuality", i), enable);
  all({"ButtGraphImagePath", "UnknowCloudGT", "UnknownDayGT", "DisableUnknownDay", "UnknowRainLT",
       "DisableUnknownRain", "UnknownNoReading", "UnknownRS232NoError", "UnKnownUnsafe"});
  for (int i = 0; i < 2; ++i) c << enabled(indexed("NBRole", i), enable);
  for (int i = 0; i < 2; ++i) c << enabled(indexed("UnitsTemp", i), enable);
  for (int i = 0; i < 4; ++i) c << enabled(indexed("UnitsSpeed", i), enable);
  all({"ButtNetPath"});
  // In the REMOTE role the relay mode gets no change here, so it stays as roleLayoutChanges left
  // it, disabled.
  if (master)
    for (int i = 0; i < 2; ++i) c << enabled(indexed("SWRole", i), enable);
  all({"CloudTempK1", "CloudTempK2", "CloudTempK3", "CloudTempK4", "CloudTempK5", "CloudTempK6", "CloudTempK7",
       "FileNameCCDAP4", "ButtCCDAP4", "CalcWindAvg", "SafeDelayVal"});
  // With enable true and master false the flag is false, so a stop does not unlock the offsets in
  // the REMOTE role; the anemometer model below follows the same rule.
  c << enabled(QStringLiteral("AmbTempOffset"), enable && master)
    << enabled(QStringLiteral("IRTempOffset"), enable && master);
  all({"ScriptFileSAFE", "ScriptFileUNSAFE", "ButtScriptPathSAFE", "ButtScriptPathUNSAFE", "CloudAlarmDelay"});
  for (int i = 0; i < 3; ++i) c << enabled(indexed("SWAnemoModel", i), enable && master);
  return c;
}

QString roleCaption(const QString& deviceMode, int major, int minor, int revision) {
  // The minor number is padded with zeros to two digits and the revision to three: 7, 3 and 5 give
  // "v7.03.005".
  return QStringLiteral("Vyk_Nimbrel %1 (v%2.%3.%4)")
      .arg(deviceMode)
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

}  // namespace vyk
