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

class StationOutputs {
 public:
  // Each must outlive the outputs; the screen shows the status codes, and
  // every output reads the wall clock of `clock`.
  StationOutputs(const Station& station, const SettingsModel& model, StationScreen& screen, const StationClock& clock);
  ~StationOutputs();
  StationOutputs(const StationOutputs&) = delete;
  StationOutputs& operator=(const StationOutputs&) = delete;

  // ---- Clock, log, column table -----------------------------------------------
  // One reading of the wall clock, local time.
  QDateTime now() const;
  // The log's lines (each problem once until it changes, and its end);
  // standard error unless replaced.
  void setLogger(std::function<void(const QString& line)> log);
  // The record column table the record file is written with (entries 1..24);
  // the default table until set. The table must outlive this object.
  void setColumns(const DataFileColumnTable* columns);

  // ---- The cycle's result ------------------------------------------------------
  // A result at one reading of the clock.
  OutputSnapshot takeResult(const StationSettings& settings, const OutputRuntimeInputs& runtime) const;
  // The same at a given time.
  OutputSnapshot resultAt(const QDateTime& now, const StationSettings& settings,
                          const OutputRuntimeInputs& runtime) const;
  // The end of a cycle publishes its result once; until endCycle() every
  // writer of the cycle writes that one.
  const OutputSnapshot& publish(OutputSnapshot result);
  const OutputSnapshot* published() const { return cycleOpen_ ? &*published_ : nullptr; }
  void endCycle() { cycleOpen_ = false; }
  // The result of the latest cycle, kept until the next one publishes its
  // own; nothing before the first.
  const OutputSnapshot* lastCycleResult() const { return published_ ? &*published_ : nullptr; }

  // ---- Record file -------------------------------------------------------------
  bool recordingOn() const { return recordingOn_; }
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
  // The line of a finished reading, when the save-every rule says so.
  void writeRecordLine(const OutputSnapshot& result);
  // A debug line, when Debug is ticked; a note (a client's decision) always.
  // Both only while recording, timed by this object's clock, written with
  // the user's separators.
  void writeRecordDebugInfo(const QString& text, const LocaleSeparators& separators);
  void writeRecordNote(const QString& text, const LocaleSeparators& separators);

  // ---- Files for other programs ------------------------------------------------
  // The single-line files, the JSON status file and the debug dump ("c51").
  DataFilesResult writeDataFiles(const OutputSnapshot& result);
  // The network data file of the MASTER: its fixed-length record put at the
  // file's start. True when the file was replaced; otherwise "w41", and the
  // record is written over the old file in place or the old file removed
  // (the log says which), so it never goes on showing the last record.
  bool writeNetDataFile(const OutputSnapshot& result);
  // The network data file's folder for the current role, and its path there.
  QString netDataFolder() const;
  QString netDataFilePath() const;
  // The data files of an earlier run go (the device start does this).
  void deleteDataFilesOfLastRun();

 private:
  struct RecordFileHolder;

  bool appendToRecordFile(const QString& text, bool isHeader = false);
  void reportRecordProblem(const QString& code, const QString& error);
  void reportRecordWritten();
  // A status code as it happens: "d11" record folder missing, "d12" it
  // cannot be made, "d13" record file not written, "c51" data files not
  // written, "w41" network data file not written.
  void report(const QString& code) const;
  void log(const QString& line) const;
  OutputRole role() const;
  const DataFileColumnTable& columns() const;

  const Station& station_;
  const SettingsModel& model_;
  StationScreen& screen_;
  const StationClock& clock_;
  std::function<void(const QString&)> log_;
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
