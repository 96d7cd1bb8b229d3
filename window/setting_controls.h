#pragma once
// The places of the settings whose live value is not a single control's
// property or a plain variable; settings/setting_rows.def names them in its
// control column.

#include <QtGlobal>

class QTabWidget;
class QWidget;

namespace vyk {

class CycleView;
class GraphsView;
class OutputsView;
class SafetyView;
class SettingsPanelView;
class ShellView;
class StationCore;
struct FormDevice;
struct FormLayoutState;
struct ProgramState;

// Where the rows' control column finds the controls and variables it names
// (`f.settingsPanel().limits().CloudLimit[0]`): the window, its views, its
// own state, the program's state and the station core. The window fills it;
// all outlive the binding.
struct SettingPlaces {
  QWidget* window = nullptr;
  StationCore* stationCore = nullptr;
  ProgramState* programState = nullptr;
  FormDevice* formDevice = nullptr;
  FormLayoutState* formLayout = nullptr;
  SettingsPanelView* settingsPanelView = nullptr;
  SafetyView* safety = nullptr;
  OutputsView* outputs = nullptr;
  GraphsView* graphs = nullptr;
  ShellView* shell = nullptr;
  CycleView* cycle = nullptr;

  StationCore& core() const { return *stationCore; }
  ProgramState& program() const { return *programState; }
  FormDevice& device() const { return *formDevice; }
  FormLayoutState& layoutState() const { return *formLayout; }
  SettingsPanelView& settingsPanel() const { return *settingsPanelView; }
  SafetyView& safetyView() const { return *safety; }
  OutputsView& outputsView() const { return *outputs; }
  GraphsView& graphsView() const { return *graphs; }
  ShellView& shellView() const { return *shell; }
  CycleView& cycleView() const { return *cycle; }
};

// The window's left (top false) or top edge in window units: 15 twips to
// the pixel.
struct WindowEdgeSetting {
  const SettingPlaces* places = nullptr;
  bool top = false;
};

// The open tab of a tab set; `saved` keeps the stored one while the set has
// no tabs yet, and is what a set without tabs writes back.
struct TabSetting {
  QTabWidget* tabs = nullptr;
  qint32* saved = nullptr;
};

// A setting no control shows: the settings model is its only place.
struct ModelOnly {};

// The readings counter: the station's number, stored as its label's caption.
struct ReadingCountSetting {
  const SettingPlaces* places = nullptr;
};

}  // namespace vyk
