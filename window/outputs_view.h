#pragma once
// The record file and the files for other programs, as the main window shows
// them: the "Setup" / "Network" page's record controls and the reload button
// of the MASTER's cloud constants, and the second status line's output
// codes. The outputs module (station/station_outputs.h) writes the files at
// the station's cycle; the view forwards the user's commands to it (the
// reload to the REMOTE reader, through the window) and shows what it reports.
//
// The view owns the "Setup" / "Network" page (the settings pages' view
// handles its role and network folder controls) and writes the output codes
// on the status lines (the cycle view's).

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "station/station_outputs.h"

class QWidget;

namespace vyk {

class SettingsModel;
class SetupNetworkPanel;
class StatusLines;

class OutputsView : public QObject {
  Q_OBJECT
 public:
  // What the view needs of the window.
  struct Host {
    // The program's message box, under the window's title; the answer.
    std::function<int(const QString& text, int style)> messageBox;
    // Shows a text on the second status line in a colour.
    std::function<void(const QString& text, qint32 colour)> showStatus2;
    // Writes the setting a control shows (a folder label's caption).
    std::function<bool(const QObject* control, const QVariant& text)> writeCaptionOf;
    // The record file's columns as the settings give them (the program's).
    const DataFileColumnTable* columns = nullptr;
    // The REMOTE reader takes the MASTER's cloud constants (the reload
    // button).
    std::function<void()> applyMasterCloudConstants;
  };

  // `window` parents the dialogs. The view is made with its page before the
  // settings are bound to the page's controls, and connects to them after
  // (connectControls), so that the binding's handlers run first.
  OutputsView(SetupNetworkPanel& setupNetwork, StatusLines& statusLines, StationOutputs& outputs,
              SettingsModel& settings, QWidget& window, Host host, QObject* parent = nullptr);
  ~OutputsView() override;

  // Gives the outputs module the record file's columns, takes its status
  // codes, and connects the record controls and the settings (once).
  void connectControls();

  // The "Setup" / "Network" page.
  SetupNetworkPanel& setupNetwork() const { return setupNetwork_; }

  // The record controls after the program switched recording on or off (a
  // start, the automation class): the option selected and the record's
  // settings locked while it records.
  void showRecording(bool on);
  // The record options locked (false) while the initialisation runs.
  void setRecordOptionsEnabled(bool enabled);
  // The role pair shows the role the initialisation chose.
  void selectRole(bool master);
  // The reload button of the MASTER's cloud constants, shown once a REMOTE
  // read found them.
  void showReloadButton();

  // Handlers of the record controls. SaveFreq_Change runs on a change of the
  // model's value and shows on the field the count the record took.
  void RecOption_Click();
  void SaveFreq_Change();
  // Set while showRecording selects an option of RecOption.
  bool RecordSwitchGuard = false;

  // Adds a status code to the second status line in red, keeping the codes
  // already shown there this cycle.
  void AddStatusCode(const QString& code);

 private:
  void settingChanged(int index);
  void SetRecordControlsEnabled(bool enabled);
  // Starts recording at a start (append or anew) with the record controls
  // disabled; false when it failed (reported, recording left off by the caller).
  bool openRecordFileForStart(bool append);

  SetupNetworkPanel& setupNetwork_;
  StatusLines& statusLines_;
  StationOutputs& outputs_;
  SettingsModel& settings_;
  QWidget& window_;
  Host host_;
};

}  // namespace vyk
