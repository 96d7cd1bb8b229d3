#pragma once
// The record file and the files for other programs, as the main window shows
// them: the "Setup" / "Network" page's record controls, the second status
// line's output codes, and the cycle's writes of the record line, the data
// files and the network data file. The outputs module
// (station/station_outputs.h) writes the files; the view forwards the user's
// commands and the cycle's end to it and shows what it reports.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "outputs/output_snapshot.h"
#include "station/station_outputs.h"

class QComboBox;
class QWidget;

namespace vyk {

class SettingsModel;
class SetupNetworkPanel;
class StatusLines;
struct FormDevice;
struct StationSettings;

class OutputsView : public QObject {
  Q_OBJECT
 public:
  // What the view asks of the window.
  struct WindowSide {
    // The program's message box, under the window's title; the answer.
    std::function<int(const QString& text, int style)> messageBox;
    // Shows a text on the second status line in a colour.
    std::function<void(const QString& text, qint32 colour)> showStatus2;
    // What the cycle's result takes of the station's settings.
    std::function<const StationSettings&()> stationSettings;
    // Writes the setting a control shows (a folder label's caption).
    std::function<bool(const QObject* control, const QVariant& text)> writeCaptionOf;
  };

  // `window` parents the dialogs and gives the locale; `comPort` is the
  // port list whose entry the data files name.
  OutputsView(SetupNetworkPanel& setupNetwork, StatusLines& statusLines, StationOutputs& outputs,
              SettingsModel& settings, const FormDevice& device, QComboBox* comPort, QWidget& window, WindowSide side,
              QObject* parent = nullptr);
  ~OutputsView() override;

  // The cycle's writes: each takes the result the cycle published or, outside
  // a cycle's end, one taken now.
  void WriteRecordLine();
  void WriteOutputFiles();
  void WriteNetDataFile();
  // Deletes the data files of the last run (the device start does this):
  // the single-line files, the JSON status file and the debug dump. An
  // unset folder or a name that is a path deletes nothing.
  void DeleteSldDataFile();

  // Recording, switched by the program (a start, the automation class).
  void Record_Start(bool append);
  void Record_Stop();
  void Record_DebugInfo(const QString& text);
  // A client's SAFE/UNSAFE override as a debug line of the open record
  // file, whatever the debug box says, so an operator can see who decided.
  void Record_ClientDecisionInfo(const QString& text);

  // Handlers of the record controls. SaveFreq_Change runs on a change of the
  // model's value and reads it there.
  void RecOption_Click();
  void SaveFreq_Change();
  // Set while Record_Start or Record_Stop select an option of RecOption.
  bool RecordSwitchGuard = false;

  // Adds a status code to the second status line in red, keeping the codes
  // already shown there this cycle.
  void AddStatusCode(const QString& code);

  // What the cycle's result takes of the window: display units, separators,
  // the port's name.
  OutputRuntimeInputs outputRuntimeInputs() const;
  // The cycle's result with `now` as its one clock reading.
  OutputSnapshot resultAt(const QDateTime& now) const;

 private:
  void connectControls();
  void settingChanged(int index);
  void SetRecordControlsEnabled(bool enabled);
  // Starts recording at a start (append or anew) with the record controls
  // disabled; false when it failed (reported, recording left off by the caller).
  bool openRecordFileForStart(bool append);
  template <typename Write>
  void withCycleResult(Write write);

  SetupNetworkPanel& setupNetwork_;
  StatusLines& statusLines_;
  StationOutputs& outputs_;
  SettingsModel& settings_;
  const FormDevice& device_;
  QComboBox* comPort_;
  QWidget& window_;
  WindowSide side_;
  int saveFreqIndex_ = -1;
  bool saveFreqChanging_ = false;
};

}  // namespace vyk
