// Section "Window": the settings not tied to one level of one magnitude.

#include "settings/settings_tables.h"

namespace vyk {
namespace {

using K = SettingKind;

// Every row in this file belongs to this one section, so the row helpers take no section argument.
constexpr const char* kWindow = kSectionWindow;

// This overload takes keys and targets built at run time, as in the sky-factor and graph loops.
// The overload below it forwards Latin-1 literals here.
SettingKey row(const QString& key, SettingKind kind, const SettingDefault& d, const QString& target) {
  return settingKey(QString::fromLatin1(kWindow), key, kind, d, target);
}
SettingKey row(const char* key, SettingKind kind, const SettingDefault& d, const char* target) {
  return row(QString::fromLatin1(key), kind, d, QString::fromLatin1(target));
}

// The graphs in the order of their keys.
constexpr const char* kGraphs[] = {"Cloud", "Day", "Rain", "Wind", "Temp", "Humidity", "Pressure"};

}  // namespace

// Lists the keys of the rows in windowSettings that carry onlyWhen(kFreeImageAvailableTarget), in
// the order they are added there. These are one Image key per graph in kGraphs order, then the
// path, the type and the three quality options. Adding such a row there needs its key added here
// to keep the two in step.
QStringList windowImageKeys() {
  QStringList keys;
  for (const char* g : kGraphs) keys << QStringLiteral("Image") + QLatin1String(g);
  keys << QStringLiteral("GraphImagePath") << QStringLiteral("ImageType") << QStringLiteral("QualityTop")
       << QStringLiteral("QualityGood") << QStringLiteral("QualityNormal");
  return keys;
}

SettingTable windowSettings() {
  // This is the same documents-folder parameter default that the device tables use for their
  // paths.
  const SettingDefault documents = SettingDefault::parameter(kDocumentsFolderParameter);
  SettingTable t{QString::fromLatin1(kWindow), {}};
  // r aliases t.rows, so every append below goes straight into the returned table, in the order
  // written.
  auto& r = t.rows;

  // Window and panel state. The position is in window units (twips) and is
  // only written while the window is in its normal state.
  r << row("Left", K::NumberReadWhole, SettingDefault::parameter(kCentredLeftParameter), "Left")
           .writtenAs(SettingWriteForm::NumberText7)
           .writtenOnlyWhen(kWindowNormalTarget)
    << row("Top", K::NumberReadWhole, SettingDefault::parameter(kCentredTopParameter), "Top")
           .writtenAs(SettingWriteForm::NumberText7)
           .writtenOnlyWhen(kWindowNormalTarget)
    << row("SSTAB1", K::WholeNumber16, "0", "SSTab1.Tab")
    << row("SSTAB2", K::WholeNumber16, "0", "SSTab2.Tab")
    << row("SSTAB3", K::WholeNumber16, "0", "SSTab3.Tab")
    << row("VScrollPos0", K::WholeNumber, "15", "SavedVScrollPos")
    << row("HScrollPos1", K::WholeNumber, "15", "SavedHScrollPos")
    << row("LastUpdateMsg", K::Text, "", "LastUpdateMessage");

  // Temperature unit, sky correction and offsets.
  r << row("UnitsTemp0", K::Option, true, "UnitsTemp(0).Value")
    << row("UnitsTemp", K::Option, false, "UnitsTemp(1).Value")
    << row("CloudTempFactor", K::Option, true, "CloudTempFactor");
  // Holds the defaults for CloudTempK1 through CloudTempK7, indexed by k - 1: CloudTempK1 gets
  // "33" and CloudTempK4 gets "100". The array size and the loop bound must stay equal.
  const char* factorDefaults[7] = {"33", "0", "4", "100", "100", "0", "0"};
  for (int k = 1; k <= 7; ++k) {
    const QString key = QStringLiteral("CloudTempK") + QString::number(k);
    // The key and target share their name: k = 3 gives key CloudTempK3 with target
    // CloudTempK3.Value.
    r << row(key, K::Number, factorDefaults[k - 1], key + QStringLiteral(".Value"));
  }
  r << row("AmbTempOffset", K::Number, 0, "AmbTempOffset.Value")
    << row("IRTempOffset", K::Number, 0, "IRTempOffset.Value");

  // Safety, Unknown conditions, alarms and scripts.
  r << row("SafeDelayVal", K::Number, 0, "SafeDelayVal.Value")
    << row("CloudAlarmDelay", K::Number, "0", "CloudAlarmDelay.Value")
    << row("SuspendSound", K::CheckState, "0", "SuspendSoundAlarm.Value")
    << row("UnknownNoReading", K::NumberReadWhole, "3", "UnknownNoReading.Value")
    << row("UnknownRS232Error", K::NumberReadWhole, "3", "UnknownRS232NoError.Value")
    << row("UnknownUnsafe", K::CheckState, "1", "UnKnownUnsafe.Value")
    << row("UnknownCloud", K::NumberReadWhole, "30", "UnknowCloudGT.Value")
    << row("UnknownRain", K::NumberReadWhole, "0", "UnknowRainLT.Value")
    << row("DisableUnknownRain", K::CheckState, "0", "DisableUnknownRain.Value")
    << row("UnknownDay", K::NumberReadWhole, "60000", "UnknownDayGT.Value")
    << row("DisableUnknownDay", K::CheckState, "0", "DisableUnknownDay.Value")
    << row("UnknownColor", K::Colour, 16761024, "LblUnknowColor(0).BackColor")
    << row("LblPECReading", K::Text, 0, "LblPECReading.Caption")
    << row("AvgWindCalc", K::Number, 6, "CalcWindAvg.Value")
    << row("AASL", K::NumberReadWhole, "100", "AASL.Value")
    << row("LastMusicDir", K::Text, "", "LastMusicDir")
    << row("ScriptFileUNSAFE", K::Text, "", "ScriptFileUNSAFE.Text")
    << row("ScriptPathUNSAFE", K::Text, "", "ScriptPathUNSAFE.Caption")
    << row("ScriptFileSAFE", K::Text, "", "ScriptFileSAFE.Text")
    << row("ScriptPathSAFE", K::Text, "", "ScriptPathSAFE.Caption");

  // Record file and start options. A check box holds 0, 1 or 2: anything
  // else stored for the start option is brought to the nearest and reported.
  r << row("PathName", K::Text, documents, "LblPathName.Caption")
    << row("FileName", K::Text, "Nimbrel", "FileName.Text")
    << row("FreqSave", K::NumberReadWhole, "1", "SaveFreq.Value")
    << row("LastReadOnly", K::CheckState, "0", "LastReadOnly.Value")
    << row("Debug", K::CheckState, "0", "chkDebug.Value")
    << row("AutoStartRecording", K::TolerantInteger, 0, "CheckStartRecording.Value").clampedTo(0, 2);

  // Graphs and graph images.
  r << row("GraphFreq", K::NumberReadWhole, "6", "GraphFreq.Value")
    << row("GraphNoPoint", K::NumberReadWhole, "120", "GraphNoPoints.Value");
  // Adds one generate check box per graph, checked by default: "Cloud" gives key GraphCloud with
  // target GraphCloudGenerate.Value.
  for (const char* g : kGraphs)
    r << row(QStringLiteral("Graph") + QLatin1String(g), K::CheckState, "1",
             QStringLiteral("Graph") + QLatin1String(g) + QStringLiteral("Generate.Value"));
  // The image check boxes follow in the same graph order, each used only when the image library is
  // available: "Temp" gives key ImageTemp with target GraphTempImage.Value.
  for (const char* g : kGraphs)
    r << row(QStringLiteral("Image") + QLatin1String(g), K::CheckState, "1",
             QStringLiteral("Graph") + QLatin1String(g) + QStringLiteral("Image.Value"))
             .onlyWhen(kFreeImageAvailableTarget);
  // ImageType is written as whole-number text and clamped to 0 through 2. Of the three quality
  // options, only QualityNormal defaults to true.
  r << row("GraphImagePath", K::Text, documents, "GraphImagePath.Caption").onlyWhen(kFreeImageAvailableTarget)
    << row("ImageType", K::WholeNumber16, "1", "ImageType.Value")
           .writtenAs(SettingWriteForm::WholeNumberText)
           .clampedTo(0, 2)
           .onlyWhen(kFreeImageAvailableTarget)
    << row("QualityTop", K::Option, false, "ImageQuality(0).Value").onlyWhen(kFreeImageAvailableTarget)
    << row("QualityGood", K::Option, false, "ImageQuality(1).Value").onlyWhen(kFreeImageAvailableTarget)
    << row("QualityNormal", K::Option, true, "ImageQuality(2).Value").onlyWhen(kFreeImageAvailableTarget);
  // The first two colours of every graph, then the third of the temperature graph.
  const qint32 graphColourDefaults[2] = {4210752, 12582912};
  // The outer loop runs over the colour index, so colour 0 of all seven graphs comes before any
  // colour 1. For example, i = 1 with "Wind" gives GraphColorWind1, targeting
  // GraphColorWind(1).BackColor, with the second default.
  for (int i = 0; i < 2; ++i) {
    for (const char* g : kGraphs) {
      const QString name = QStringLiteral("GraphColor") + QLatin1String(g);
      r << row(name + QString::number(i), K::Colour, int(graphColourDefaults[i]),
               name + QStringLiteral("(%1).BackColor").arg(i));
    }
  }
  // Only the temperature graph has a third colour, added after the loops. Its axis limits follow
  // as plain numbers, defaulting to 30 and -30.
  r << row("GraphColorTemp2", K::Colour, 16777152, "GraphColorTemp(2).BackColor")
    << row("GraphTempMax", K::Number, "30", "GraphTempMax")
    << row("GraphTempMin", K::Number, "-30", "GraphTempMin");
  return t;
}

}  // namespace vyk
