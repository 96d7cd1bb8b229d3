// The main window's record file and files for other programs.
//
// The record file stays open from the start of recording to its stop; every
// line is on the disk when it has been written. Before each line the writer
// checks that the folder is still there and that the file at the record path
// is still the one it writes to: a folder that was removed (an unmounted disk,
// a network share that went away) is reported with "d11" at every due reading
// instead of writing into a file nobody can reach, and when the folder comes
// back the file is opened again, given a header when it is new, and the line
// is written. A reading whose line could not be written is not counted, so
// the next one tries again.

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <cstdio>

#include "dialogs/browse_for_folder.h"
#include "dialogs/vyk_file_struct_form.h"
#include "platform/modal_dialog.h"
#include "outputs/data_file_builder.h"
#include "outputs/data_files.h"
#include "window/form_outputs_snapshot.h"
#include "outputs/output_format.h"
#include "outputs/record_builder.h"
#include "outputs/record_file.h"
#include "base/helpers.h"
#include "window/vyk_error.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"
#include <QLabel>
#include "measure/classification.h"
#include "window/setting_controls.h"

namespace vyk {
namespace {

// Which file a path names at the moment: device and inode.
struct FileIdentity {
  bool valid = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool sameAs(const FileIdentity& other) const {
    return valid && other.valid && device == other.device && inode == other.inode;
  }
};

FileIdentity identityOf(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino};
}

OutputRole roleOf(const VykNimbrelForm& form) {
  return form.setupNetwork->NBRole[1] && form.setupNetwork->NBRole[1]->isChecked() ? OutputRole::Remote : OutputRole::Master;
}

void logLine(const QString& text) { std::fprintf(stderr, "Vyk_Nimbrel: %s\n", text.toLocal8Bit().constData()); }

}  // namespace

struct VykNimbrelForm::RecordFileHolder {
  RecordFile file;
  // Folder and name of the file being recorded, as they were at the start.
  QString folder, name;
  // The file last opened or replaced at the record path.
  FileIdentity identity;
  // The problem last reported; empty while writing works.
  QString problem;

  QString path() const {
    if (!file.path().isEmpty()) return file.path();
    QString p;
    recordFilePath(folder, name, &p);
    return p;
  }
};

void VykNimbrelForm::RecordFileHolderDeleter::operator()(RecordFileHolder* holder) const { delete holder; }

// ---------------------------------------------------------------- controls

void VykNimbrelForm::buildOutputsControls() {
  RecordFileHandle.reset(new RecordFileHolder);

  auto chooseFolder = [this](QLabel* label, const QString& title) {
    const QString folder = VykNimbrelBas::BrowseForFolder(this, title, label->text());
    if (!folder.isEmpty()) writeSettingOf(label, SettingKind::Text, folder);
  };
  connect(setupNetwork->ButtPATH, &QPushButton::clicked, this,
          [this, chooseFolder] { chooseFolder(setupNetwork->LblPathName, QStringLiteral("Select a folder to store the USER data file.")); });
  connect(setupNetwork->ButtFileStructure, &QPushButton::clicked, this, [this] {
    if (RecordingOn) return;
    // The editor works on a copy; its result is written through the settings.
    DataFileColumnTable columns = VykNimbrelBas::DataFileColumns;
    VykFileStructForm dialog(columns, this);
    if (platform::execModal(dialog) != QDialog::Accepted) return;
    for (int i = 1; i <= kDataFileColumnCount; ++i) {
      const auto place = [i](const char* field) { return QStringLiteral("DataFileColumns(%1).%2").arg(i).arg(QLatin1String(field)); };
      settingsModel().setValue(place("Name"), columns[size_t(i)].Name);
      settingsModel().setValue(place("Code"), columns[size_t(i)].Code);
      settingsModel().setValue(place("Enabled"), columns[size_t(i)].Enabled);
    }
  });
  connect(setupNetwork->ButtCCDAP4, &QPushButton::clicked, this,
          [this, chooseFolder] { chooseFolder(setupNetwork->LblPathNameCCDAP4, QStringLiteral("Select a folder to store the CCDAP4 data file.")); });

  // Typed and pasted names are filtered by the settings panel; a name set by
  // the program is taken as it is (and checked when the file is opened).

  for (QRadioButton* option : setupNetwork->RecOption) {
    if (!option) continue;
    // Selecting an option, by the user or by code, runs the handler once.
    connect(option, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RecOption_Click();
    });
  }
  if (setupNetwork->SaveFreq) connect(setupNetwork->SaveFreq, &VykGetNumber::Change, this, [this] { SaveFreq_Change(); });
}

void VykNimbrelForm::SetRecordControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{setupNetwork->FileName, setupNetwork->ButtPATH, setupNetwork->ButtFileStructure, setupNetwork->SaveFreq, setupNetwork->LastReadOnly, setupNetwork->chkDebug})
    if (w) w->setEnabled(enabled);
}

void VykNimbrelForm::SaveFreq_Change() {
  RecordEvery = recordEveryFromSaveFreq(setupNetwork->SaveFreq->Value());
  setupNetwork->SaveFreq->setValue(RecordEvery);
}

// ----------------------------------------------------------- status codes

void VykNimbrelForm::AddStatusCode(const QString& code) {
  QString text = statusLines->StatusBar2 ? statusLines->StatusBar2->text() : QString();
  if (text.trimmed().isEmpty()) text.clear();
  if (!text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(code)) {
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    text += code;
  }
  ShowStatus2(text, qint32(kColourRed));
}

void VykNimbrelForm::reportRecordProblem(const QString& code, const QString& error) {
  AddStatusCode(code.isEmpty() ? QStringLiteral("d13") : code);
  auto& h = *RecordFileHandle;
  if (error != h.problem) {
    logLine(error);
    h.problem = error;
  }
}

void VykNimbrelForm::reportRecordWritten() {
  auto& h = *RecordFileHandle;
  if (h.problem.isEmpty()) return;
  logLine(QStringLiteral("The record file %1 is written again").arg(h.path()));
  h.problem.clear();
}

// --------------------------------------------------------- start and stop

bool VykNimbrelForm::openRecordFileForStart(bool append, bool writeHeader) {
  SetRecordControlsEnabled(false);
  auto& h = *RecordFileHandle;
  const QString folder = setupNetwork->LblPathName->text();
  const QString name = setupNetwork->FileName->text();
  // A missing folder is made, as the device start does; "d11" tells that it
  // was missing.
  const bool folderWasMissing = !folder.trimmed().isEmpty() && !QFileInfo::exists(folder);
  const RecordFileStatus status =
      h.file.open(folder, name, append ? RecordOpenMode::Append : RecordOpenMode::Replace, true);
  if (!status.ok()) {
    reportRecordProblem(status.StatusCode, status.Error);
    return false;
  }
  if (folderWasMissing) AddStatusCode(QStringLiteral("d11"));
  h.folder = folder;
  h.name = name;
  h.identity = identityOf(h.file.path());
  h.problem.clear();
  RecordingOn = true;
  if (writeHeader) WriteRecordHeader();
  return true;
}

void VykNimbrelForm::closeRecordFile() {
  if (!RecordFileHandle) return;
  RecordFileHandle->file.close();
  RecordFileHandle->identity = {};
}

void VykNimbrelForm::RecOption_Click() {
  RecordingOn = false;
  if (RecordSwitchGuard) return;
  if (!setupNetwork->RecOption[0]->isChecked()) {
    SetRecordControlsEnabled(true);
    closeRecordFile();
    return;
  }
  auto refuse = [this] {
    RecordingOn = false;
    SetRecordControlsEnabled(true);
    closeRecordFile();
    setupNetwork->RecOption[1]->setChecked(true);
  };
  if (setupNetwork->FileName->text().trimmed().isEmpty()) {
    refuse();
    return;
  }
  if (CheckBoxValue(setupNetwork->LastReadOnly) == 1) {
    if (!openRecordFileForStart(false, false)) refuse();
    return;
  }
  bool append = false;
  QString path;
  const RecordFileStatus named = recordFilePath(setupNetwork->LblPathName->text(), setupNetwork->FileName->text(), &path);
  if (named.ok() && QFileInfo::exists(path)) {
    const int answer = ShowMessageBox(QStringLiteral("Append to existing file"), kStyleYesNoCancel, windowTitle());
    // Recording may have been stopped or started from elsewhere meanwhile.
    if (!setupNetwork->RecOption[0]->isChecked() || RecordingOn) return;
    if (answer == kAnswerYes) {
      append = true;
    } else if (answer != kAnswerNo) {
      refuse();
      return;
    }
  }
  if (!openRecordFileForStart(append, true)) refuse();
}

void VykNimbrelForm::Record_Start(bool append) {
  RecordSwitchGuard = true;
  if (!setupNetwork->RecOption[0]->isChecked()) {
    setupNetwork->RecOption[0]->setChecked(true);  // the guarded handler only clears RecordingOn
    RecordingOn = false;
    bool started = false;
    if (!setupNetwork->FileName->text().trimmed().isEmpty()) {
      started = CheckBoxValue(setupNetwork->LastReadOnly) == 1 ? openRecordFileForStart(false, false)
                                                 : openRecordFileForStart(append, true);
    }
    if (!started) {
      RecordingOn = false;
      setupNetwork->RecOption[1]->setChecked(true);
      SetRecordControlsEnabled(true);
      closeRecordFile();
    }
  }
  RecordSwitchGuard = false;
}

void VykNimbrelForm::Record_Stop() {
  RecordSwitchGuard = true;
  setupNetwork->RecOption[1]->setChecked(true);
  RecordingOn = false;
  SetRecordControlsEnabled(true);
  closeRecordFile();
  RecordSwitchGuard = false;
}

// ------------------------------------------------------------------ lines

bool VykNimbrelForm::appendToRecordFile(const QString& text, bool isHeader) {
  auto& h = *RecordFileHandle;
  if (!QFileInfo(h.folder).isDir()) {
    reportRecordProblem(QStringLiteral("d11"), QStringLiteral("The record folder %1 is missing").arg(h.folder));
    return false;
  }
  bool header = false;
  const FileIdentity current = identityOf(h.path());
  if (h.file.path().isEmpty() || !current.sameAs(h.identity)) {
    // The file was removed or replaced (or a reopen failed before): open
    // what is at the path now; a new or different file starts with a header.
    header = !isHeader && !current.sameAs(h.identity);
    const RecordFileStatus status = h.file.open(h.folder, h.name, RecordOpenMode::Append);
    if (!status.ok()) {
      reportRecordProblem(status.StatusCode, status.Error);
      return false;
    }
    h.identity = identityOf(h.file.path());
  }
  QString out = text;
  if (header) out.prepend(buildRecordHeader(VykNimbrelBas::DataFileColumns, roleOf(*this)));
  const RecordFileStatus status = h.file.append(out);
  if (!status.ok()) {
    reportRecordProblem(status.StatusCode, status.Error);
    return false;
  }
  return true;
}

void VykNimbrelForm::WriteRecordHeader() {
  if (!RecordingOn) return;
  if (appendToRecordFile(buildRecordHeader(VykNimbrelBas::DataFileColumns, roleOf(*this)), true)) reportRecordWritten();
}

void VykNimbrelForm::Record_DebugInfo(const QString& text) {
  if (!RecordingOn || !setupNetwork->chkDebug || CheckBoxValue(setupNetwork->chkDebug) == 0) return;
  if (appendToRecordFile(buildRecordDebugLine(OutputClockNow(*this), separatorsOf(locale()), text)))
    reportRecordWritten();
}

void VykNimbrelForm::Record_ClientDecisionInfo(const QString& text) {
  if (!RecordingOn) return;
  if (appendToRecordFile(buildRecordDebugLine(OutputClockNow(*this), separatorsOf(locale()), text)))
    reportRecordWritten();
}

void VykNimbrelForm::WriteRecordLine() {
  if (!RecordingOn) return;
  if (!recordLineDue(RecordSkipCount, RecordEvery)) return;
  const OutputSnapshot s = CurrentOutputSnapshot(*this);
  const QString line = buildRecordLine(VykNimbrelBas::DataFileColumns, s);
  auto& h = *RecordFileHandle;
  if (CheckBoxValue(setupNetwork->LastReadOnly) == 1) {
    // The file is replaced whole by the header and this line.
    if (!QFileInfo(h.folder).isDir()) {
      reportRecordProblem(QStringLiteral("d11"), QStringLiteral("The record folder %1 is missing").arg(h.folder));
      return;
    }
    if (h.file.path().isEmpty()) {
      const RecordFileStatus status = h.file.open(h.folder, h.name, RecordOpenMode::Append);
      if (!status.ok()) {
        reportRecordProblem(status.StatusCode, status.Error);
        return;
      }
    }
    const RecordFileStatus status = h.file.replaceWith(buildRecordHeader(VykNimbrelBas::DataFileColumns, s.Role) + line);
    if (!status.ok()) {
      reportRecordProblem(status.StatusCode, status.Error);
      return;
    }
    h.identity = identityOf(h.file.path());
  } else if (!appendToRecordFile(line)) {
    return;
  }
  reportRecordWritten();
  recordLineWritten(RecordSkipCount);
}

// ------------------------------------------------------------ data files

void VykNimbrelForm::WriteOutputFiles() {
  const DataFilesResult result = writeDataFiles(CurrentOutputSnapshot(*this));
  if (result.failed()) {
    AddStatusCode(result.StatusCode);
    if (statusLines->StatusBar) statusLines->StatusBar->update();
    if (result.Error != dataFilesProblem_) {
      for (const QString& line : result.Error.split(QLatin1Char('\n'))) logLine(line);
      dataFilesProblem_ = result.Error;
    }
  } else if (result.Written && !dataFilesProblem_.isEmpty()) {
    logLine(QStringLiteral("The data files in %1 are written again").arg(setupNetwork->LblPathNameCCDAP4->text()));
    dataFilesProblem_.clear();
  }
}

// The files of the last run go: a reader must never take the record or the
// decision of an earlier session for this one's, not even while a full disk
// keeps the first cycle from writing them again.
void VykNimbrelForm::DeleteSldDataFile() {
  if (!setupNetwork->FileNameCCDAP4 || setupNetwork->FileNameCCDAP4->text().trimmed().isEmpty()) return;
  QString problem;
  const auto paths = dataFilePaths(setupNetwork->LblPathNameCCDAP4->text(), setupNetwork->FileNameCCDAP4->text(), &problem);
  if (!paths) {
    logLine(QStringLiteral("The data files of the last run are not deleted: ") + problem);
    return;
  }
  for (const QString& path : {paths->Sld, paths->SldExt, paths->SldComma, paths->Json, paths->Debug}) {
    const QFileInfo info(path);
    // Only files: a folder or a device under one of the names is not ours.
    if (!info.exists() || !info.isFile()) continue;
    if (!QFile::remove(path)) logLine(QStringLiteral("The data file %1 of the last run cannot be deleted").arg(path));
  }
}

}  // namespace vyk

// --------------------------------------------------------------------------
// Fills the output snapshot from the main window.

namespace vyk {
namespace {

LevelCaptions captionsOf(const LabelTriple& labels) {
  LevelCaptions c;
  for (int i = 0; i < 3; ++i) c[i] = labels[i] ? labels[i]->text() : QString();
  return c;
}

QVector<double> samplesOf(const ReplySampleStore& store) {
  // Slot 0 holds no sample.
  QVector<double> out;
  for (std::size_t i = 1; i < store.values.size(); ++i) out.append(store.values[i]);
  return out;
}

// A setting's live value as the snapshot keeps it; nothing from a control
// that is not there.
double snapshotValue(const VykGetNumber* field) { return field ? field->Value() : 0.0; }
qint32 snapshotValue(const QCheckBox* box) { return box ? CheckBoxValue(box) : 0; }
QString snapshotValue(const QLabel* label) { return label ? label->text() : QString(); }
QString snapshotValue(const QLineEdit* edit) { return edit ? edit->text() : QString(); }
QString snapshotValue(const QComboBox* list) { return list ? list->currentText() : QString(); }

}  // namespace

QDateTime OutputClockNow(const VykNimbrelForm& form) {
  if (form.hooks.OutputClockMs) return QDateTime::fromMSecsSinceEpoch(form.hooks.OutputClockMs());
  return QDateTime::currentDateTime();
}

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form) { return CurrentOutputSnapshot(form, OutputClockNow(form)); }

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now) {
  OutputSnapshot s;
  s.Now = now;
  s.Separators = separatorsOf(form.locale());
  s.Role = form.setupNetwork->NBRole[1] && form.setupNetwork->NBRole[1]->isChecked() ? OutputRole::Remote : OutputRole::Master;

  const FormReadings& r = form.station.readings;
  const ReplyState& u = form.unit();
  s.Value_Cloud = r.Value_Cloud;
  s.Value_CloudRaw = r.Value_CloudRaw;
  s.Value_CloudTemp = r.Value_CloudTemp;
  s.Value_Temp = r.Value_Temp;
  s.Value_Rain = r.Value_Rain;
  s.Value_RainTemp = r.Value_RainTemp;
  s.Value_RainHeat = u.Value_RainHeat;
  s.Value_Day = r.Value_Day;
  s.Value_Wind = u.Value_Wind;
  s.Value_Gust = u.Value_Gust;
  s.Value_HumidityRel = u.Value_HumidityRel;
  s.Value_HumSensTemp = u.Value_HumSensTemp;
  s.Value_DewPointT = r.Value_DewPointT;
  s.Value_AbsPressure = u.Value_AbsPressure;
  s.Value_RelPressure = u.Value_RelPressure;
  s.Value_Cycle = r.Value_Cycle;
  s.Value_Switch = u.Value_Switch;
  s.SupplyVoltage = r.SupplyVoltage;

  const FormConditions& c = form.station.conditions;
  s.Vyk_CloudCondition = c.Vyk_CloudCondition;
  s.Vyk_RainCondition = c.Vyk_RainCondition;
  s.Vyk_DayCondition = c.Vyk_DayCondition;
  s.Vyk_WindCondition = c.Vyk_WindCondition;
  s.Vyk_HumidityCondition = c.Vyk_HumidityCondition;
  s.Vyk_PressureCondition = c.Vyk_PressureCondition;
  const SafetyDecision& d = form.safetyDecision();
  s.Vyk_CloudSafe = static_cast<qint32>(d.Vyk_CloudSafe);
  s.Vyk_RainSafe = static_cast<qint32>(d.Vyk_RainSafe);
  s.Vyk_DaySafe = static_cast<qint32>(d.Vyk_DaySafe);
  s.Vyk_WindSafe = static_cast<qint32>(d.Vyk_WindSafe);
  s.Vyk_HumiditySafe = static_cast<qint32>(d.Vyk_HumiditySafe);
  s.Vyk_PressureSafe = static_cast<qint32>(d.Vyk_PressureSafe);
  s.Value_Unsafe = d.Value_Unsafe;
  s.SecondsSinceGoodData = form.SecondsSinceGoodData();

  s.CloudConditionText = CloudConditionText(c.Vyk_CloudCondition, captionsOf(form.limits->ColorCloud));
  s.RainConditionText = RainConditionText(c.Vyk_RainCondition, captionsOf(form.limits->ColorRain));
  s.DayConditionText = DayConditionText(c.Vyk_DayCondition, captionsOf(form.limits->ColorDay));
  s.WindConditionText = WindConditionText(c.Vyk_WindCondition, captionsOf(form.limits->ColorWind));

  s.LightIsFrequency = u.LightIsFrequency;
  s.HumiditySensorState = u.HumiditySensorState;
  s.PressureSensorState = u.PressureSensorState;
  s.UnitTempStr = form.device.UnitTempStr;
  s.UnitSpeedStr = form.device.UnitSpeedStr;

  s.LblHeating = snapshotValue(form.statusLines->LblHeating);
  s.LblRS232Errors = QString::number(form.station.counters.RS232ErrorTotal);

  s.SerialNo = u.SerialNo;
  s.FirmwareMajor = u.FirmwareMajor;
  s.FirmwareMinor = u.FirmwareMinor;
  s.FirmwarePatch = u.FirmwarePatch;
  s.ProgramMajor = VYK_VERSION_MAJOR;
  s.ProgramMinor = VYK_VERSION_MINOR;
  s.ProgramRevision = VYK_VERSION_REVISION;

  // Both are empty before the first reading and the first Start.
  if (form.station.run.LastReading != 0) s.LastReading = form.station.run.LastReading;
  if (d.LastSafetyChange.isValid()) s.LastSafetyChange = dayNumberOf(d.LastSafetyChange);

  s.SkyIrSamples = samplesOf(u.samples.SkyIR);
  s.IrSensorSamples = samplesOf(u.samples.SensorTemp);
  s.LightSamples = samplesOf(u.samples.Light);
  s.SkyQualitySamples = samplesOf(u.samples.SkyQuality);
  s.RainTempSamples = samplesOf(u.samples.RainTemp);
  s.RainFreqSamples = samplesOf(u.samples.RainFreq);
  s.ReferenceSamples = samplesOf(u.samples.Supply);
  for (std::size_t i = 1; i < u.WindAverageBuffer.size(); ++i) s.WindAverageBuffer.append(u.WindAverageBuffer[i]);

  // The settings the files quote: each from the row that names its field.
#define SNAP(field) s.field = snapshotValue(control(form));
#define NO_SNAP
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control_, members, resetGroup, snapshot) \
  {                                                                                                              \
    [[maybe_unused]] constexpr auto control = []([[maybe_unused]] VykNimbrelForm& f) -> decltype(auto) {        \
      return (control_);                                                                                         \
    };                                                                                                           \
    snapshot                                                                                                     \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#undef SNAP
#undef NO_SNAP
  // The third cloud and humidity thresholds have no key: the first follows
  // the cloud Unknown limit, the second is always 100.
  s.CloudLimit[2] = snapshotValue(form.limits->CloudLimit[2]);
  s.HumidityLimit[2] = snapshotValue(form.limits->HumidityLimit[2]);
  s.LblNetPath = snapshotValue(form.setupNetwork->LblNetPath);
  return s;
}

}  // namespace vyk
