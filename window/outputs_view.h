#pragma once
// The record file and the files for other programs, as the main window shows
// them: the "Setup" / "Network" page's role pair, network data folder, file
// names, record controls and the reload button of the MASTER's cloud
// constants, and the output codes. The outputs module
// (station/station_outputs.h) writes the files at the station's cycle; the
// view forwards the user's commands to it (the reload to the REMOTE reader,
// through the window). The output codes the module reports stand on the
// second status line, which the module writes through the core's screen.
//
// The view owns the "Setup" / "Network" page; the role's layout of the window
// is the settings pages' view's.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "station/station_outputs.h"

class QWidget;

namespace vyk {

struct ControlChange;
class SettingsModel;
class SetupNetworkPanel;

class OutputsView : public QObject {
  Q_OBJECT
 public:
  // What the view needs of the window.
  struct Host {
    // The program's message box, under the window's title; the answer.
    std::function<int(const QString& text, int style)> messageBox;
    // Writes the setting a control shows (a folder label's caption).
    std::function<bool(const QObject* control, const QVariant& text)> writeCaptionOf;
    // The record file's columns as the settings give them (the program's).
    const DataFileColumnTable* columns = nullptr;
    // The REMOTE reader takes the MASTER's cloud constants (the reload
    // button).
    std::function<void()> ApplyMasterCloudConstants;
    // A role option was selected (the settings pages' view lays the window
    // out for it); not called while the settings load runs, which applies
    // the stored role once.
    std::function<void(int index)> roleSelected;
    std::function<bool()> loadingSettings;
  };

  // `window` parents the dialogs. The view is made with its page before the
  // settings are bound to the page's controls, and connects to them after
  // (connectControls), so that the binding's handlers run first.
  OutputsView(SetupNetworkPanel& setupNetwork, StationOutputs& outputs, SettingsModel& settings, QWidget& window,
              Host host, QObject* parent = nullptr);
  ~OutputsView() override;

  // Gives the outputs module the record file's columns, and connects the
  // record controls and the settings (once).
  void connectControls();

  // The "Setup" / "Network" page.
  SetupNetworkPanel& setupNetwork() const { return setupNetwork_; }

  // The record controls after the program switched recording on or off (a
  // start, the automation class): the option selected and the record's
  // settings locked while it records.
  void showRecording(bool on);
  // The record options locked (false) while the initialisation runs.
  void setRecordOptionsEnabled(bool enabled);
  // Groups the role pair and the record options and connects the role pair
  // (once, by the load).
  void connectRoleOptions();
  // The role pair shows the role the initialisation chose.
  void showRole(bool master);
  // LblNetPath shows the network data folder of the selected role, or the
  // folder given.
  void ShowNetPathForRole();
  void showNetworkFolder(const QString& folder);
  // The network folder's button: the folder chosen becomes the selected
  // role's.
  void ButtNetPath_Click();
  // The changes of a layout (the role's, the lock of the running device)
  // that name controls of the view's pages.
  void applyControlChanges(const QList<ControlChange>& changes);
  // The reload button of the MASTER's cloud constants, shown once a REMOTE
  // read found them.
  void showReloadButton();

  // Handlers of the record controls. SaveFreq_Change runs on a change of the
  // model's value and shows on the field the count the record took.
  void RecOption_Click();
  void SaveFreq_Change();
  // Set while showRecording selects an option of RecOption.
  bool RecordSwitchGuard = false;

 private:
  void settingChanged(int index);
  void SetRecordControlsEnabled(bool enabled);
  // Starts recording at a start (append or anew) with the record controls
  // disabled; false when it failed (reported, recording left off by the caller).
  bool openRecordFileForStart(bool append);

  SetupNetworkPanel& setupNetwork_;
  StationOutputs& outputs_;
  SettingsModel& settings_;
  QWidget& window_;
  Host host_;
  QString lastGoodDataFileName_;
  bool roleOptionsConnected_ = false;
};

}  // namespace vyk
