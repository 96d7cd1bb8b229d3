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
// (`f.settingsPanel().limits().CloudLimit[0]`): the window's views, its own
// state, the program's state and the station core. The main window is the
// one implementation.
class SettingPlaces {
 public:
  // The window whose position the settings keep.
  virtual QWidget& positionedWindow() = 0;
  virtual StationCore& core() = 0;
  virtual ProgramState& program() = 0;
  virtual FormDevice& device() = 0;
  virtual FormLayoutState& layoutState() = 0;
  virtual SettingsPanelView& settingsPanel() const = 0;
  virtual SafetyView& safetyView() const = 0;
  virtual OutputsView& outputsView() const = 0;
  virtual GraphsView& graphsView() const = 0;
  virtual ShellView& shellView() const = 0;
  virtual CycleView& cycleView() const = 0;

 protected:
  ~SettingPlaces() = default;
};

// The window's left (top false) or top edge in window units: 15 twips to
// the pixel.
struct WindowEdgeSetting {
  SettingPlaces* places = nullptr;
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
  SettingPlaces* places = nullptr;
};

}  // namespace vyk
