#pragma once
// The main window's panels: one widget class per tab page of the three tab
// sets, plus the run frame and the status lines. Each panel creates, owns and
// lays out the controls that stand on it, under their own names. The window
// lays the panels out and gives each to the view that owns it; a control is
// reached through its panel's view (settingsPanel().limits().CloudLimit[1]).
//
// A few caption arrays keep one index space across pages (Label8 holds the
// factor captions of "Setup"/"Device" and the Unknown captions of "Limits").
// Such an array belongs to one panel; a panel that shows some of its
// elements is given the array when it is made and fills those elements.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <span>

#include "controls/panel_controls.h"

class QAction;
class QComboBox;
class QMenu;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace vyk {

struct ControlChange;
class GraphPicture;

using CaptionArray37 = std::array<QLabel*, 37>;

// Applies the changes that name a control standing on `panel` (found by its
// name); a change naming a control elsewhere is left to that control's panel.
void applyPanelChanges(QWidget& panel, const QList<ControlChange>& changes);

// Puts the options of an array in one button group owned by `owner`: an
// option clears only the others of its array.
void optionGroup(std::span<QRadioButton* const> options, QObject* owner);

// The name check of a plain file name typed into a panel: a refused name
// gives way to the last good one and the refusal is returned, to be shown.
std::optional<QString> keepPlainFileName(QLineEdit& edit, QString& lastGood);

// The numeric entry of a panel: limits, digits and width from the field's
// spec, wide enough to show its widest allowed value whole.
VykGetNumber* panelNumberField(QWidget* parent, const char* name, int index = -1);
// The text width, in pixels, a number field needs for its widest value.
int numberFieldTextWidth(const VykGetNumber& field);

// Always shown, above the tab set: Start and Stop, the decision, the lamps,
// the automation clients and the condition colour bars. The bars' value and
// level texts (elements 0 and 1) stand on the "Sensor" page.
class RunFrame : public QWidget {
  Q_OBJECT
 public:
  explicit RunFrame(QWidget* parent = nullptr);

  QPushButton* ButtSTART = nullptr;
  QPushButton* ButtStop = nullptr;
  std::array<QLabel*, 2> LEDCOM{};
  QGroupBox* FrameCOM = nullptr;
  QLabel* LblUsers = nullptr;
  QLabel* COMCalls = nullptr;
  QLabel* COMPeriod = nullptr;
  QWidget* WarningCOMPort = nullptr;
  // Shown while the device runs.
  QWidget* FrameRun = nullptr;
  std::array<QLabel*, 2> LEDSensor{};
  QLabel* LblBuffer = nullptr;
  QWidget* FrameLEDSwitch = nullptr;
  QLabel* LblSwitch = nullptr;
  // The decision.
  QLabel* LEDUnsafe = nullptr;
  QLabel* LblStatus = nullptr;
  QLabel* SafeDelayMsg = nullptr;
  QPushButton* ButtStopAlarm = nullptr;
  // The latest alarm sound or script that could not be started; the status
  // lines show it.
  QLabel* LblSafetyProblem = nullptr;
  // Per magnitude: 0 value, 1 level text (both on "Sensor"), 2 colour bar.
  // The dew-point distance has a value only: its elements 1 and 2 are never
  // shown.
  LabelTriple BarCloud{}, BarRain{}, BarDay{}, BarWindSpeed{}, BarRH{}, BarAtmPres{}, BarDewPointDelta{};
  QLabel* BarWindGust = nullptr;
  std::array<QLabel*, 1> BarTemperature{}, BarDewPoint{};
};

// The status lines at the foot of the window.
class StatusLines : public QWidget {
  Q_OBJECT
 public:
  explicit StatusLines(QWidget* parent = nullptr);
  QLabel* StatusBar = nullptr;
  QLabel* StatusBar2 = nullptr;
  QLabel* LblHeating = nullptr;
  // Puts a notice of another panel on the heater's line, to its right.
  void placeBesideHeater(QLabel* notice);
  // Paints a line as the station keeps it, in its colour (the core's screen
  // writes the lines: StationCore::screen()).
  void paintStatus(const QString& text, qint32 colour);
  void paintStatus2(const QString& text, qint32 colour);
  void paintHeaterLine(const QString& text, qint32 colour);

 private:
  QHBoxLayout* heaterRow_ = nullptr;
};

// "Limits": thresholds, level labels and the Unknown rules.
class LimitsPanel : public QWidget {
  Q_OBJECT
 public:
  LimitsPanel(CaptionArray37& label7, CaptionArray37& label8, QWidget* parent = nullptr);

  NumberTriple CloudLimit{}, RainLimit{}, WindLimit{}, DayLimit{}, HumidityLimit{}, PressureLimit{};
  LabelTriple ColorCloud{}, ColorRain{}, ColorWind{}, ColorDay{}, ColorHumidity{}, ColorPressure{};
  std::array<QLabel*, 1> LblUnknowColor{};
  VykGetNumber* UnknowCloudGT = nullptr;
  VykGetNumber* UnknowRainLT = nullptr;
  VykGetNumber* UnknownDayGT = nullptr;
  VykGetNumber* UnknownRS232NoError = nullptr;
  VykGetNumber* UnknownNoReading = nullptr;
  QCheckBox* UnKnownUnsafe = nullptr;
  QCheckBox* DisableUnknownRain = nullptr;
  QCheckBox* DisableUnknownDay = nullptr;
  // The wind rows: Label2 14..16 "up to", Shape7 9..11 the frame round each
  // row (Label7 34..36, the speed unit after the threshold, are filled here).
  std::array<QLabel*, 17> Label2{};
  std::array<QFrame*, 12> Shape7{};
  // "Wind sensor not available": 0 here, 1 on the wind graph's page, 2 on
  // "Sensor".
  std::array<QLabel*, 3> Label16{};
  // Marks round the label the colour chooser edits.
  QFrame* FocRect = nullptr;
  QFrame* FocRect2 = nullptr;
};

// "Sensor": every reading with its level.
class SensorPanel : public QWidget {
  Q_OBJECT
 public:
  SensorPanel(RunFrame& run, std::array<QLabel*, 3>& label16, QWidget* parent = nullptr);
};

// "Graphs": the graph tab set, one graph a page.
class GraphsPanel : public QWidget {
  Q_OBJECT
 public:
  GraphsPanel(std::array<QLabel*, 3>& label16, QWidget* parent = nullptr);

  QTabWidget* SSTab2 = nullptr;
  GraphPicture* GraphCloud = nullptr;
  GraphPicture* GraphRain = nullptr;
  QFrame* GraphWind = nullptr;  // holds the wind picture
  GraphPicture* GraphWindPicture = nullptr;
  GraphPicture* GraphDay = nullptr;
  GraphPicture* GraphTemp = nullptr;
  GraphPicture* GraphHumidity = nullptr;
  GraphPicture* GraphPressure = nullptr;
  QLabel* LblMore = nullptr;
};

// "Unsafe": the levels that make the decision UNSAFE, the delay before SAFE
// and the relay.
class UnsafePanel : public QWidget {
  Q_OBJECT
 public:
  explicit UnsafePanel(QWidget* parent = nullptr);

  CheckTriple CheckCloud{}, CheckRain{}, CheckWind{}, CheckDay{}, CheckHumidity{}, CheckPressure{};
  VykGetNumber* SafeDelayVal = nullptr;
  std::array<QRadioButton*, 2> SWRole{};
  // Shown in place of the boxes while a client holds the decision.
  QLabel* LblLocalControl = nullptr;
};

// A panel inside a frame, scrolled by one bar (design sizes in window
// units, 15 to the pixel).
class ScrolledFrame : public QWidget {
  Q_OBJECT
 public:
  ScrolledFrame(Qt::Orientation orientation, QSize frameUnits, QSize panelUnits, QWidget* parent = nullptr);
  QFrame* PicFrame = nullptr;
  QWidget* Picture3 = nullptr;
  QScrollBar* bar = nullptr;
  // Moves the panel to the bar's value (window units).
  void follow();

 private:
  Qt::Orientation orientation_;
};

// "Setup" / "Device": the link, the heater, the sky correction, offsets,
// units and start options; scrolls vertically.
class SetupDevicePanel : public QWidget {
  Q_OBJECT
 public:
  explicit SetupDevicePanel(QWidget* parent = nullptr);

  ScrolledFrame* scroller = nullptr;
  QScrollBar* VScrol = nullptr;  // VScrol(0)
  VykGetNumber* RefreshPeriod = nullptr;
  QComboBox* COMPort = nullptr;
  VykGetNumber* PORTTimeout = nullptr;
  VykGetNumber* COMTimeout = nullptr;
  std::array<QLabel*, 35> Label3{};  // 0, 3, 8..16, 33, 34 in use
  std::array<VykGetNumber*, 2> HeatTemp{};
  std::array<VykGetNumber*, 2> HeatDelta{};
  VykGetNumber* HeatImpTemp = nullptr;
  VykGetNumber* HeatImpDuration = nullptr;
  VykGetNumber* HeatImpCycle = nullptr;
  VykGetNumber* HeatMinValue = nullptr;
  VykGetNumber* HeatOffValue = nullptr;
  VykGetNumber* CloudTempK1 = nullptr;
  VykGetNumber* CloudTempK2 = nullptr;
  VykGetNumber* CloudTempK3 = nullptr;
  VykGetNumber* CloudTempK4 = nullptr;
  VykGetNumber* CloudTempK5 = nullptr;
  VykGetNumber* CloudTempK6 = nullptr;
  VykGetNumber* CloudTempK7 = nullptr;
  VykGetNumber* AmbTempOffset = nullptr;
  VykGetNumber* IRTempOffset = nullptr;
  VykGetNumber* CalcWindAvg = nullptr;
  QLabel* Label13 = nullptr;  // "readings" after CalcWindAvg
  VykGetNumber* AASL = nullptr;
  VykGetNumber* DarkReference = nullptr;
  std::array<QRadioButton*, 2> UnitsTemp{};   // 0 °C, 1 °F
  std::array<QRadioButton*, 4> UnitsSpeed{};  // km/h, mph, m/s, knots
  std::array<QRadioButton*, 3> SWAnemoModel{};
  QCheckBox* CheckStartApp = nullptr;
  QCheckBox* CheckStartRecording = nullptr;
  // Factor captions 27..33 ("K1".."K7"; K5 is 5), 24 "Factors", 25 the
  // heater title, 36 "Average of the last "; 13, 18, 19, 21, 22 on "Limits".
  CaptionArray37 Label8{};
};

// The graph settings panel's scroll bar runs from 15 to this (window units);
// one click on it moves straight to an end.
inline constexpr int kGraphPanelScrollEnd = 1900;

// "Setup" / "Graph": the graphs, their colours and images; scrolls
// horizontally.
class SetupGraphPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SetupGraphPanel(QWidget* parent = nullptr);

  ScrolledFrame* scroller = nullptr;
  QScrollBar* HScrol = nullptr;  // HScrol(1)
  VykGetNumber* GraphFreq = nullptr;
  VykGetNumber* GraphNoPoints = nullptr;
  QLabel* GraphSpan = nullptr;  // the span in seconds, never shown
  QLabel* GraphSpanDesc = nullptr;  // the same span in hours, minutes, seconds
  QCheckBox* GraphCloudGenerate = nullptr;
  QCheckBox* GraphDayGenerate = nullptr;
  QCheckBox* GraphRainGenerate = nullptr;
  QCheckBox* GraphWindGenerate = nullptr;
  QCheckBox* GraphTempGenerate = nullptr;
  QCheckBox* GraphHumidityGenerate = nullptr;
  QCheckBox* GraphPressureGenerate = nullptr;
  std::array<QLabel*, 2> GraphColorCloud{}, GraphColorDay{}, GraphColorRain{}, GraphColorWind{},
      GraphColorHumidity{}, GraphColorPressure{};
  std::array<QLabel*, 3> GraphColorTemp{};
  QCheckBox* GraphCloudImage = nullptr;
  QCheckBox* GraphDayImage = nullptr;
  QCheckBox* GraphRainImage = nullptr;
  QCheckBox* GraphWindImage = nullptr;
  QCheckBox* GraphTempImage = nullptr;
  QCheckBox* GraphHumidityImage = nullptr;
  QCheckBox* GraphPressureImage = nullptr;
  QLabel* GraphImagePath = nullptr;
  QPushButton* ButtGraphImagePath = nullptr;
  QCheckBox* ImageType = nullptr;  // ticked: PNG images, clear: JPEG
  std::array<QRadioButton*, 3> ImageQuality{};
  QFrame* Frame4 = nullptr;  // holds the colour labels
  QFrame* FocRect1 = nullptr;
  // 6 "Image folder", 15 "Image JPEG"; 34..36 stand on "Limits" and are
  // the settings pages' view's (the speed unit after the wind thresholds).
  CaptionArray37 Label7{};
};

// "Setup" / "Alarm": alarm boxes and sounds.
class SetupAlarmPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SetupAlarmPanel(QWidget* parent = nullptr);

  AlarmTriple AlarmCloud{}, AlarmRain{}, AlarmWind{}, AlarmDay{}, AlarmHumidity{}, AlarmPressure{};
  TaggedCheckBox* AlarmCom = nullptr;
  std::array<QLabel*, 5> Label9{};  // 4: caption of the communication alarm (REMOTE)
  QCheckBox* SuspendSoundAlarm = nullptr;
  VykGetNumber* CloudAlarmDelay = nullptr;
  VykGetNumber* WindAlarmDelay = nullptr;
};

// "Setup" / "Network": the role, the network data file, the files for other
// programs and the record file.
class SetupNetworkPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SetupNetworkPanel(QWidget* parent = nullptr);

  std::array<QRadioButton*, 2> NBRole{};
  QLabel* LblNetFileName = nullptr;
  QLabel* LblNetPath = nullptr;
  QPushButton* ButtNetPath = nullptr;
  QPushButton* ButtReload = nullptr;
  QLineEdit* FileNameCCDAP4 = nullptr;
  QLabel* LblPathNameCCDAP4 = nullptr;
  QPushButton* ButtCCDAP4 = nullptr;
  QLabel* LblPathName = nullptr;
  QPushButton* ButtPATH = nullptr;
  QLineEdit* FileName = nullptr;
  QPushButton* ButtFileStructure = nullptr;
  VykGetNumber* SaveFreq = nullptr;
  QCheckBox* LastReadOnly = nullptr;
  QCheckBox* chkDebug = nullptr;
  std::array<QRadioButton*, 2> RecOption{};  // 0 recording on, 1 off
};

// "Setup" / "Script": the SAFE and UNSAFE scripts.
class SetupScriptPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SetupScriptPanel(QWidget* parent = nullptr);

  QLineEdit* ScriptFileSAFE = nullptr;
  QLabel* ScriptPathSAFE = nullptr;
  QPushButton* ButtScriptPathSAFE = nullptr;
  QLineEdit* ScriptFileUNSAFE = nullptr;
  QLabel* ScriptPathUNSAFE = nullptr;
  QPushButton* ButtScriptPathUNSAFE = nullptr;
};

// "Device": the unit's details, its raw values, the counters and the port
// test.
class DevicePanel : public QWidget {
  Q_OBJECT
 public:
  explicit DevicePanel(QWidget* parent = nullptr);

  QPushButton* ButtCOMMTest = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblSerial = nullptr;
  QLabel* LblWind = nullptr;
  QLabel* LblRH = nullptr;
  QLabel* lblRHTemp = nullptr;
  QLabel* LblAtmPres = nullptr;
  QLabel* LblRainH = nullptr;
  QLabel* LblLDR = nullptr;
  QLabel* LblSQMFreq = nullptr;
  QLabel* LblPECByte1 = nullptr;
  QLabel* LblPECByte2 = nullptr;
  QLabel* LblPECByte3 = nullptr;
  QLabel* LblPECByte4 = nullptr;
  QLabel* LblPECTot4 = nullptr;
  QLabel* LblPECReading = nullptr;
  QLabel* LblReadCycle = nullptr;
  QLabel* LblRS232Errors = nullptr;
  QLabel* LblSkyIRTemp = nullptr;
  QLabel* LblSkySensorTemp = nullptr;
  QLabel* LblRainT = nullptr;
  QLabel* LblRainF = nullptr;
  QLabel* LblVref = nullptr;
  QLabel* Label17 = nullptr;  // "Wind Sensor not available"
};

// The window's menus: the menu bar's File and Help entries and the
// notification-area icon's pop-up menu.
struct WindowMenus {
  QAction* mnuStart = nullptr;
  QAction* mnuStop = nullptr;
  QAction* mSep0 = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuHelp1 = nullptr;
  QAction* mnuAbout = nullptr;
  QMenu* mPop = nullptr;  // mPopupSys
  QAction* mPopStart = nullptr;
  QAction* mPopStop = nullptr;
  QAction* mSep1 = nullptr;
  QAction* mPopRestore = nullptr;
  QAction* mPopMinimize = nullptr;
  QAction* mPopExit = nullptr;
};

}  // namespace vyk
