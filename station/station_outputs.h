#pragma once
// The station's outputs: the one result of a read cycle and the files written
// from it. At the end of a cycle the result is taken once, at one reading of
// the wall clock, from the station (readings, levels, decision, heater status,
// identity, samples) and the settings model (level names and colours,
// thresholds, constants, folders and names); the record line, the single-line
// data files, the JSON status file, the debug dump and the network data file
// are all written from that one value, so every file of a cycle tells the same
// time and the same story.
//
// This object also keeps the record file's runtime: recording on or off, the
// open file, the save-every count, and the problems last reported. Problems
// go on the second status line as codes, through the station's screen, and
// to the log (standard error) as texts. Qt Core only.

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "outputs/data_file_columns.h"
#include "outputs/data_files.h"
#include "outputs/output_snapshot.h"

namespace vyk {

class CycleSettingsSource;
class SettingsModel;
class Station;
class StationClock;
class StationScreen;
struct StationSettings;

// What a cycle's result takes that neither the station nor the settings
// model holds: the display units now, the user's separators, the keyless
// top humidity threshold and the selected port's name.
struct OutputRuntimeInputs {
  QString UnitTempStr = QStringLiteral("C");
  QString UnitSpeedStr = QStringLiteral("K");
  LocaleSeparators Separators;
  double HumidityLimit2 = 100;  // HumidityLimit(2): always 100
  QString COMPortText;          // the selected entry of the port list
};

// The outputs as the read cycle uses them: the record file (its option, its
// debug lines, its start, its folder checked at a Start) and the files of
// every cycle's end, in the order the cycle writes them.
class CycleOutputs {
 public:
  virtual ~CycleOutputs() = default;
  // Option RecOption(0): the data is being recorded.
  virtual bool recordingOn() const = 0;
  virtual void Record_DebugInfo(const QString& text) = 0;
  virtual void Record_Start(bool append) = 0;
  // The single-line data file and the other files of the last run go.
  virtual void deleteDataFilesOfLastRun() = 0;
  // The record folder checked at a Start, shown on the status line and made
  // when missing: appends "d11" (made) or "d12" (not made); true when it was
  // missing.
  virtual bool checkRecordFolder(QString& codes) = 0;
  // Before the cycle's first file is written the outputs take the cycle's
  // one result at the cycle's clock reading; after the last they let it go.
  virtual void publishCycleResult(qint64 stampMs) = 0;
  virtual void WriteRecordLine() = 0;
  virtual void WriteNetDataFile() = 0;
  virtual void WriteOutputFiles() = 0;
  virtual void endCycle() = 0;
};

// What carrying out the safety decision writes: the record file's lines about
// it, and the files other programs poll, again at once when the decision
// changed outside a cycle's end.
class DecisionFiles {
 public:
  virtual ~DecisionFiles() = default;
  // A debug line of the record file (written only while the Debug option is
  // ticked and recording is on).
  virtual void Record_DebugInfo(const QString& text) = 0;
  // A line of the record file about a client's SAFE/UNSAFE decision, written
  // whatever the Debug option says (while recording).
  virtual void Record_ClientDecisionInfo(const QString& text) = 0;
  // The single-line files, the JSON status file and the debug dump written
  // again from a result taken now (never a cycle's published result: the
  // decision has changed since). The network data file is not: it carries
  // the readings, which have not changed, and no decision.
  virtual void writeReaderFilesNow() = 0;
};

class StationOutputs final : public CycleOutputs, public DecisionFiles {
 public:
  // Each must outlive the outputs: the settings the results take, the screen
  // that shows the status codes and the record controls, and the clock every
  // output reads.
  StationOutputs(const Station& station, const SettingsModel& model, const CycleSettingsSource& settings,
                 StationScreen& screen, const StationClock& clock);
  ~StationOutputs();
  StationOutputs(const StationOutputs&) = delete;
  StationOutputs& operator=(const StationOutputs&) = delete;

  // ---- Clock, column table -----------------------------------------------------
  // One reading of the wall clock, local time.
  QDateTime now() const;
  // The record column table the record file is written with (entries 1..24);
  // the default table until set. The table must outlive this object.
  void setColumns(const DataFileColumnTable* columns);

  // ---- The cycle's result ------------------------------------------------------
  // The result at `now`, from the station and the settings as they are.
  OutputSnapshot resultAt(const QDateTime& now) const;
  // A result at one reading of the clock, or at a given time, with the
  // settings and runtime inputs given.
  OutputSnapshot takeResult(const StationSettings& settings, const OutputRuntimeInputs& runtime) const;
  OutputSnapshot resultAt(const QDateTime& now, const StationSettings& settings,
                          const OutputRuntimeInputs& runtime) const;
  // The end of a cycle publishes its result once; until endCycle() every
  // writer of the cycle writes that one.
  const OutputSnapshot& publish(OutputSnapshot result);
  void publishCycleResult(qint64 stampMs) override;
  const OutputSnapshot* published() const { return cycleOpen_ ? &*published_ : nullptr; }
  void endCycle() override { cycleOpen_ = false; }
  // The result of the latest cycle, kept until the next one publishes its
  // own; nothing before the first.
  const OutputSnapshot* lastCycleResult() const { return published_ ? &*published_ : nullptr; }

  // ---- Record file -------------------------------------------------------------
  bool recordingOn() const override { return recordingOn_; }
  // Recording on (appended to the file or anew) or off, as a start, the
  // program or an automation client switches it; a window shows the record
  // controls as they end up.
  void Record_Start(bool append) override;
  void Record_Stop();
  // A debug line (while Debug is ticked), and a client's decision, written
  // whatever Debug says; both only while recording, with the separators of
  // whoever runs the station (StationOperator::regionalSeparators).
  void Record_DebugInfo(const QString& text) override;
  void Record_ClientDecisionInfo(const QString& text) override;
  bool checkRecordFolder(QString& codes) override;
  // Readings counted since the last written line, and readings per line.
  qint32 recordSkipCount() const { return recordSkipCount_; }
  qint32 recordEvery() const { return recordEvery_; }
  // The save-every value as the record takes it (rounded, at least 1);
  // effective at once. Returns it.
  qint32 setRecordEvery(double saveFreq);
  // Counting starts again (the graph point count changed), or at a count.
  void restartRecordCount() { recordSkipCount_ = 0; }
  void setRecordSkipCount(qint32 count) { recordSkipCount_ = count; }
  // Whether the settings name a record file (the name, trimmed, not empty).
  bool recordNameSet() const;
  // The record file's path as the settings name it now; "" when they name none.
  QString recordPath() const;
  // Starts recording into the file the settings name: in last-reading-only
  // mode the file is emptied and no header written; otherwise it is
  // appended to or replaced, and given a header. A missing folder is made
  // ("d11" reported). False, with the problem reported, when it cannot.
  bool startRecording(bool append);
  // Recording off; the file stays as it is until closeRecordFile().
  void recordingOff() { recordingOn_ = false; }
  void closeRecordFile();
  // Off and closed.
  void stopRecording();
  void writeRecordHeader();
  // The line of a finished reading, when recording and the save-every rule
  // says so: of the cycle's result (or, outside a cycle's end, one taken
  // now), or of the result given.
  void WriteRecordLine() override;
  void WriteRecordLine(const OutputSnapshot& result);
  // A note (a client's decision), while recording, timed by this object's
  // clock, written with the separators given.
  void writeRecordNote(const QString& text, const LocaleSeparators& separators);

  // ---- Files for other programs ------------------------------------------------
  // The single-line files, the JSON status file and the debug dump ("c51"),
  // of the cycle's result (or one taken now), or of the result given.
  void WriteOutputFiles() override;
  DataFilesResult WriteOutputFiles(const OutputSnapshot& result);
  void writeReaderFilesNow() override;
  // The network data file of the MASTER: its fixed-length record put at the
  // file's start. True when the file was replaced; otherwise "w41", and the
  // record is written over the old file in place or the old file removed
  // (the log says which), so it never goes on showing the last record.
  void WriteNetDataFile() override;
  bool WriteNetDataFile(const OutputSnapshot& result);
  // The network data file's folder for the current role, and its path there.
  QString netDataFolder() const;
  QString netDataFilePath() const;
  // The data files of an earlier run go (the device start does this).
  void deleteDataFilesOfLastRun() override;

 private:
  struct RecordFileHolder;

  bool appendToRecordFile(const QString& text, bool isHeader = false);
  void reportRecordProblem(const QString& code, const QString& error);
  void reportRecordWritten();
  // A status code as it happens: "d11" record folder missing, "d12" it
  // cannot be made, "d13" record file not written, "c51" data files not
  // written, "w41" network data file not written.
  void report(const QString& code) const;
  // What a result takes besides the station and the settings model.
  OutputRuntimeInputs runtimeInputs() const;
  // The result the cycle published, or, outside a cycle's end, one taken now.
  OutputSnapshot cycleResult() const;
  OutputRole role() const;
  const DataFileColumnTable& columns() const;

  const Station& station_;
  const SettingsModel& model_;
  const CycleSettingsSource& settings_;
  StationScreen& screen_;
  const StationClock& clock_;
  const DataFileColumnTable* columns_ = nullptr;
  DataFileColumnTable defaultColumns_;

  std::optional<OutputSnapshot> published_;
  bool cycleOpen_ = false;

  bool recordingOn_ = false;
  qint32 recordSkipCount_ = 0;
  qint32 recordEvery_ = 1;
  std::unique_ptr<RecordFileHolder> record_;
  QString dataFilesProblem_;
  QString netDataProblem_;
};

}  // namespace vyk
