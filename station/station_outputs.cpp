// The station's outputs (see station_outputs.h).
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

#include "station/station_outputs.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "base/colours.h"
#include "base/helpers.h"
#include "measure/classification.h"
#include "outputs/data_file_builder.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "outputs/record_builder.h"
#include "outputs/record_file.h"
#include "platform/atomic_file.h"
#include "platform/port_list.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_log.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {
namespace {

// Which file a path names at the moment: device and inode (and its length).
struct FileIdentity {
  bool valid = false;
  dev_t device = 0;
  ino_t inode = 0;
  qint64 size = 0;
  bool sameAs(const FileIdentity& other) const {
    return valid && other.valid && device == other.device && inode == other.inode;
  }
};

FileIdentity identityOf(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, static_cast<qint64>(st.st_size)};
}

// A file name from the settings must be a name, not a path.
bool isPlainName(const QString& name) {
  return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

QVector<double> samplesOf(const ReplySampleStore& store) {
  // Slot 0 holds no sample.
  QVector<double> out;
  for (std::size_t i = 1; i < store.values.size(); ++i) out.append(store.values[i]);
  return out;
}

// A setting's value as the result keeps it.
void take(double& field, const SettingsModel& m, Setting setting) { field = m.number(setting); }
void take(qint32& field, const SettingsModel& m, Setting setting) { field = m.whole(setting); }
void take(QString& field, const SettingsModel& m, Setting setting) { field = m.text(setting); }

constexpr Setting kRecordFolder = Setting::LblPathName_Caption;
constexpr Setting kRecordName = Setting::FileName_Text;

}  // namespace

struct StationOutputs::RecordFileHolder {
  RecordFile file;
  // Folder and name of the file being recorded, as they were at the start.
  QString folder, name;
  // The file last opened or replaced at the record path.
  FileIdentity identity;
  // The problem last reported; empty while writing works.
  QString problem;
  // The header this file is due has not been written yet (the disk was full
  // when recording started): it goes in front of the next line.
  bool headerDue = false;

  QString path() const {
    if (!file.path().isEmpty()) return file.path();
    QString p;
    recordFilePath(folder, name, &p);
    return p;
  }
};

StationOutputs::StationOutputs(const Station& station, const SettingsModel& model, const CycleSettingsSource& settings,
                               StationScreen& screen, const StationClock& clock)
    : station_(station), model_(model), settings_(settings), screen_(screen), clock_(clock), defaultColumns_(defaultDataFileColumns()), record_(new RecordFileHolder) {}

StationOutputs::~StationOutputs() = default;

// ---------------------------------------------------------------- services

QDateTime StationOutputs::now() const { return clock_.wallNow(); }

void StationOutputs::setColumns(const DataFileColumnTable* columns) { columns_ = columns; }

void StationOutputs::report(const QString& code) const {
  screen_.addStatusCode(code);
}

OutputRole StationOutputs::role() const {
  return model_.flag(Setting::NBRole_1) ? OutputRole::Remote : OutputRole::Master;
}

const DataFileColumnTable& StationOutputs::columns() const { return columns_ ? *columns_ : defaultColumns_; }

// ------------------------------------------------------------ the result

OutputSnapshot StationOutputs::takeResult(const StationSettings& settings, const OutputRuntimeInputs& runtime) const {
  return resultAt(now(), settings, runtime);
}

OutputSnapshot StationOutputs::resultAt(const QDateTime& now, const StationSettings& settings,
                                        const OutputRuntimeInputs& runtime) const {
  const Station& st = station_;
  const SettingsModel& m = model_;
  OutputSnapshot s;
  s.Now = now;
  s.Separators = runtime.Separators;
  s.Role = role();

  const ReadingValues& r = st.readings;
  const ReplyState& u = st.unit;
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
  s.Value_WindDir = r.Value_WindDir;
  s.Value_HumidityRel = u.Value_HumidityRel;
  s.Value_HumSensTemp = u.Value_HumSensTemp;
  s.Value_DewPointT = r.Value_DewPointT;
  s.Value_AbsPressure = u.Value_AbsPressure;
  s.Value_RelPressure = u.Value_RelPressure;
  s.Value_Cycle = r.Value_Cycle;
  s.Value_Switch = u.Value_Switch;
  s.SupplyVoltage = r.SupplyVoltage;
  s.IsWindPresent = u.IsWindPresent;

  const ConditionLevels& c = st.conditions;
  s.Vyk_CloudCondition = c.Vyk_CloudCondition;
  s.Vyk_RainCondition = c.Vyk_RainCondition;
  s.Vyk_DayCondition = c.Vyk_DayCondition;
  s.Vyk_WindCondition = c.Vyk_WindCondition;
  s.Vyk_HumidityCondition = c.Vyk_HumidityCondition;
  s.Vyk_PressureCondition = c.Vyk_PressureCondition;
  const SafetyDecision& d = st.safety;
  s.Vyk_CloudSafe = static_cast<qint32>(d.Vyk_CloudSafe);
  s.Vyk_RainSafe = static_cast<qint32>(d.Vyk_RainSafe);
  s.Vyk_DaySafe = static_cast<qint32>(d.Vyk_DaySafe);
  s.Vyk_WindSafe = static_cast<qint32>(d.Vyk_WindSafe);
  s.Vyk_HumiditySafe = static_cast<qint32>(d.Vyk_HumiditySafe);
  s.Vyk_PressureSafe = static_cast<qint32>(d.Vyk_PressureSafe);
  // The files say SAFE only with something behind it (the gate).
  s.Value_Unsafe = !safeGate(d, st.run.IsRunning).filesSafe;
  // At the result's one clock reading, as every other time it carries.
  s.SecondsSinceGoodData = st.SecondsSinceGoodData(settings, now.toMSecsSinceEpoch());

  // The level names as the settings hold them, not as a label shows them.
  const LevelLook cloud = levelLook(m, SafetyMagnitude::Cloud);
  const LevelLook rain = levelLook(m, SafetyMagnitude::Rain);
  const LevelLook day = levelLook(m, SafetyMagnitude::Day);
  s.CloudLevelNames = cloud.names;
  s.RainLevelNames = rain.names;
  s.DayLevelNames = day.names;
  s.CloudLevelColours = cloud.colours;
  s.RainLevelColours = rain.colours;
  s.DayLevelColours = day.colours;
  s.CloudConditionText = CloudConditionText(c.Vyk_CloudCondition, s.CloudLevelNames);
  s.RainConditionText = RainConditionText(c.Vyk_RainCondition, s.RainLevelNames);
  s.DayConditionText = DayConditionText(c.Vyk_DayCondition, s.DayLevelNames);
  s.WindConditionText = WindConditionText(c.Vyk_WindCondition, levelLook(m, SafetyMagnitude::Wind).names);

  s.LightIsFrequency = u.LightIsFrequency;
  s.HumiditySensorState = u.HumiditySensorState;
  s.PressureSensorState = u.PressureSensorState;
  s.UnitTempStr = runtime.UnitTempStr;
  s.UnitSpeedStr = runtime.UnitSpeedStr;

  s.LblHeating = st.heaterStatus().text;
  s.LblHeatingColour = st.heaterStatus().colour;
  s.LblRS232Errors = QString::number(st.counters.RS232ErrorTotal);

  s.SerialNo = u.SerialNo;
  s.FirmwareMajor = u.FirmwareMajor;
  s.FirmwareMinor = u.FirmwareMinor;
  s.FirmwarePatch = u.FirmwarePatch;
  s.ProgramMajor = VYK_VERSION_MAJOR;
  s.ProgramMinor = VYK_VERSION_MINOR;
  s.ProgramRevision = VYK_VERSION_REVISION;

  // Both are empty before the first reading and the first Start.
  if (st.run.LastReading != 0) s.LastReading = st.run.LastReading;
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
#define SNAP(field) take(s.field, m, setting);
#define NO_SNAP
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, modifiers, control, members, resetGroup, snapshot) \
  {                                                                                                                \
    [[maybe_unused]] constexpr Setting setting = Setting::handle;                                                  \
    snapshot                                                                                                       \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#undef SNAP
#undef NO_SNAP
  // The port's row holds its place in the list; the files quote its name.
  s.COMPortText = runtime.COMPortText;
  // The third cloud and humidity thresholds have no key: the first follows
  // the cloud Unknown limit, the second is always 100.
  s.CloudLimit[2] = settings.measure.CloudLimit[2];
  s.HumidityLimit[2] = runtime.HumidityLimit2;
  s.LblNetPath = netDataFolder();
  return s;
}

const OutputSnapshot& StationOutputs::publish(OutputSnapshot result) {
  published_ = std::move(result);
  cycleOpen_ = true;
  return *published_;
}

OutputRuntimeInputs StationOutputs::runtimeInputs() const {
  OutputRuntimeInputs out;
  out.UnitTempStr = settings_.stationSettings().measure.UnitTempStr;
  out.UnitSpeedStr = speedUnitCode(model_);
  out.Separators = screen_.operatorPort().regionalSeparators();
  out.COMPortText = platform::portListEntry(model_.whole(Setting::COMPort_ListIndex));
  return out;
}

OutputSnapshot StationOutputs::resultAt(const QDateTime& now) const {
  return resultAt(now, settings_.stationSettings(), runtimeInputs());
}

void StationOutputs::publishCycleResult(qint64 stampMs) { publish(resultAt(QDateTime::fromMSecsSinceEpoch(stampMs))); }

OutputSnapshot StationOutputs::cycleResult() const {
  if (const OutputSnapshot* result = published()) return *result;
  return resultAt(now());
}

// ------------------------------------------------------------ record file

qint32 StationOutputs::setRecordEvery(double saveFreq) {
  recordEvery_ = recordEveryFromSaveFreq(saveFreq);
  return recordEvery_;
}

bool StationOutputs::recordNameSet() const { return !model_.text(kRecordName).trimmed().isEmpty(); }

QString StationOutputs::recordPath() const {
  QString path;
  if (!recordFilePath(model_.text(kRecordFolder), model_.text(kRecordName), &path).ok()) return {};
  return path;
}

void StationOutputs::reportRecordProblem(const QString& code, const QString& error) {
  report(code.isEmpty() ? QStringLiteral("d13") : code);
  if (error != record_->problem) {
    logLine(error);
    record_->problem = error;
  }
}

void StationOutputs::reportRecordWritten() {
  RecordFileHolder& h = *record_;
  if (h.problem.isEmpty()) return;
  logLine(QStringLiteral("The record file %1 is written again").arg(h.path()));
  h.problem.clear();
}

bool StationOutputs::startRecording(bool append) {
  RecordFileHolder& h = *record_;
  const bool lastReadingOnly = model_.whole(Setting::LastReadOnly) == 1;
  const QString folder = model_.text(kRecordFolder);
  const QString name = model_.text(kRecordName);
  // A missing folder is made, as the device start does; "d11" tells that it
  // was missing.
  const bool folderWasMissing = !folder.trimmed().isEmpty() && !QFileInfo::exists(folder);
  const RecordOpenMode mode = append && !lastReadingOnly ? RecordOpenMode::Append : RecordOpenMode::Replace;
  const RecordFileStatus status = h.file.open(folder, name, mode, true);
  if (!status.ok()) {
    reportRecordProblem(status.StatusCode, status.Error);
    return false;
  }
  if (folderWasMissing) report(QStringLiteral("d11"));
  h.folder = folder;
  h.name = name;
  h.identity = identityOf(h.file.path());
  h.problem.clear();
  recordingOn_ = true;
  // In last-reading-only mode every line brings its own header; the start
  // leaves the file empty, and a line appended to it (the mode switched off
  // by a client) finds it so and writes the header first.
  h.headerDue = !lastReadingOnly;
  if (!lastReadingOnly) writeRecordHeader();
  return true;
}

void StationOutputs::closeRecordFile() {
  record_->file.close();
  record_->identity = {};
}

void StationOutputs::stopRecording() {
  recordingOn_ = false;
  closeRecordFile();
}

void StationOutputs::Record_Start(bool append) {
  if (!recordingOn_ && (!recordNameSet() || !startRecording(append))) {
    recordingOff();
    closeRecordFile();
  }
  screen_.view().showRecording(recordingOn_);
}

void StationOutputs::Record_Stop() {
  stopRecording();
  screen_.view().showRecording(false);
}

bool StationOutputs::checkRecordFolder(QString& codes) {
  const std::optional<bool> made = screen_.checkStartFolder(QStringLiteral("Data File Path"), model_.text(kRecordFolder));
  if (!made) return false;
  codes += QLatin1String(*made ? "d11" : "d12");
  return true;
}

bool StationOutputs::appendToRecordFile(const QString& text, bool isHeader) {
  RecordFileHolder& h = *record_;
  if (!QFileInfo(h.folder).isDir()) {
    reportRecordProblem(QStringLiteral("d11"), QStringLiteral("The record folder %1 is missing").arg(h.folder));
    return false;
  }
  FileIdentity current = identityOf(h.path());
  const bool sameFile = current.sameAs(h.identity);
  if (h.file.path().isEmpty() || !sameFile) {
    // The file was removed or replaced (or a reopen failed before): open
    // what is at the path now.
    const RecordFileStatus status = h.file.open(h.folder, h.name, RecordOpenMode::Append);
    if (!status.ok()) {
      reportRecordProblem(status.StatusCode, status.Error);
      return false;
    }
    h.identity = current = identityOf(h.file.path());
  }
  // A line goes into a file that has its header: a new or different file
  // starts with one, so does an empty one, and so does this file when the
  // header due since the start could not be written then (a full disk).
  const bool header = !isHeader && (h.headerDue || !sameFile || current.size == 0);
  QString out = text;
  if (header) out.prepend(buildRecordHeader(columns(), role()));
  const RecordFileStatus status = h.file.append(out);
  if (!status.ok()) {
    reportRecordProblem(status.StatusCode, status.Error);
    return false;
  }
  if (isHeader || header) h.headerDue = false;
  return true;
}

void StationOutputs::writeRecordHeader() {
  if (!recordingOn_) return;
  if (appendToRecordFile(buildRecordHeader(columns(), role()), true)) reportRecordWritten();
}

void StationOutputs::Record_DebugInfo(const QString& text) {
  if (!recordingOn_ || model_.whole(Setting::chkDebug) == 0) return;
  writeRecordNote(text, screen_.operatorPort().regionalSeparators());
}

void StationOutputs::Record_ClientDecisionInfo(const QString& text) {
  writeRecordNote(text, screen_.operatorPort().regionalSeparators());
}

void StationOutputs::writeRecordNote(const QString& text, const LocaleSeparators& separators) {
  if (!recordingOn_) return;
  if (appendToRecordFile(buildRecordDebugLine(now(), separators, text))) reportRecordWritten();
}

void StationOutputs::WriteRecordLine() {
  if (recordingOn_) WriteRecordLine(cycleResult());
}

void StationOutputs::WriteRecordLine(const OutputSnapshot& result) {
  if (!recordingOn_) return;
  if (!recordLineDue(recordSkipCount_, recordEvery_)) return;
  const QString line = buildRecordLine(columns(), result);
  RecordFileHolder& h = *record_;
  if (model_.whole(Setting::LastReadOnly) == 1) {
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
    const RecordFileStatus status = h.file.replaceWith(buildRecordHeader(columns(), result.Role) + line);
    if (!status.ok()) {
      reportRecordProblem(status.StatusCode, status.Error);
      return;
    }
    h.identity = identityOf(h.file.path());
  } else if (!appendToRecordFile(line)) {
    return;
  }
  reportRecordWritten();
  recordLineWritten(recordSkipCount_);
}

// ------------------------------------------------------------ data files

void StationOutputs::WriteOutputFiles() { WriteOutputFiles(cycleResult()); }

// Never a cycle's published result: the decision has changed since.
void StationOutputs::writeReaderFilesNow() { WriteOutputFiles(resultAt(now())); }

DataFilesResult StationOutputs::WriteOutputFiles(const OutputSnapshot& result) {
  const DataFilesResult written = vyk::writeDataFiles(result);
  if (written.failed()) {
    report(written.StatusCode);
    if (written.Error != dataFilesProblem_) {
      for (const QString& line : written.Error.split(QLatin1Char('\n'))) logLine(line);
      dataFilesProblem_ = written.Error;
    }
  } else if (written.Written && !dataFilesProblem_.isEmpty()) {
    logLine(QStringLiteral("The data files in %1 are written again").arg(result.PathNameCCDAP4));
    dataFilesProblem_.clear();
  }
  return written;
}

// The files of the last run go: a reader must never take the record or the
// decision of an earlier session for this one's, not even while a full disk
// keeps the first cycle from writing them again.
void StationOutputs::deleteDataFilesOfLastRun() {
  const QString name = model_.text(Setting::FileNameCCDAP4_Text);
  if (name.trimmed().isEmpty()) return;
  QString problem;
  const auto paths = dataFilePaths(model_.text(Setting::LblPathNameCCDAP4_Caption), name, &problem);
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

// ------------------------------------------------------- network data file

QString StationOutputs::netDataFolder() const {
  return model_.text(role() == OutputRole::Remote ? Setting::NetPathRemote : Setting::NetPathMaster);
}

QString StationOutputs::netDataFilePath() const {
  return JoinPath(netDataFolder(), model_.text(Setting::LblNetFileName_Caption));
}

// The file keeps its fixed length: the record goes at its start and nothing
// behind it is cut. When the file cannot be replaced (a full disk takes no
// temporary file), the record is written over the old one in place, which
// needs no new space, or the old file is removed: a REMOTE never goes on
// reading the last decision's data as current. "w41" tells that the file
// was not replaced; the log says what became of it.
void StationOutputs::WriteNetDataFile() { WriteNetDataFile(cycleResult()); }

bool StationOutputs::WriteNetDataFile(const OutputSnapshot& result) {
  const QString& name = result.LblNetFileName;
  QString error;
  bool written = false;
  if (result.LblNetPath.trimmed().isEmpty()) {
    error = QStringLiteral("network data file: no folder is set");
  } else if (!isPlainName(name)) {
    error = QStringLiteral("network data file: \"%1\" is not a file name").arg(name);
  } else {
    const platform::ReaderFileWrite w = platform::writeFileForReaders(
        JoinPath(result.LblNetPath, name), encodeNetDataFile(netDataRecordOf(result)), platform::InPlaceRest::Keep);
    written = w.replaced();
    error = w.error;
  }
  if (!written) {
    if (error != netDataProblem_) {
      logLine(error);
      netDataProblem_ = error;
    }
    report(QStringLiteral("w41"));
  } else if (!netDataProblem_.isEmpty()) {
    logLine(QStringLiteral("The network data file %1 is written again").arg(JoinPath(result.LblNetPath, name)));
    netDataProblem_.clear();
  }
  return written;
}

}  // namespace vyk
