#pragma once
// The setting controls of the main window's panels, by panel. The window
// inherits these structs so that every control keeps its own name.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

class VykGetNumber;
class QTabWidget;

namespace vyk {

// A check box that carries a text tag (the alarm boxes keep their sound
// reference there).
class TaggedCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
  QString Tag;
};

using NumberTriple = std::array<VykGetNumber*, 3>;
using LabelTriple = std::array<QLabel*, 3>;
using AlarmTriple = std::array<TaggedCheckBox*, 3>;
using CheckTriple = std::array<QCheckBox*, 3>;

// Per magnitude: thresholds, level labels (name = caption, colour =
// background), alarm boxes (sound = Tag) and unsafe-level boxes; element i
// stands for level i + 1. Plus the Unknown rules and the unit options.
struct FormConditionControls {
  NumberTriple CloudLimit{}, RainLimit{}, WindLimit{}, DayLimit{}, HumidityLimit{}, PressureLimit{};
  LabelTriple ColorCloud{}, ColorRain{}, ColorWind{}, ColorDay{}, ColorHumidity{}, ColorPressure{};
  AlarmTriple AlarmCloud{}, AlarmRain{}, AlarmWind{}, AlarmDay{}, AlarmHumidity{}, AlarmPressure{};
  CheckTriple CheckCloud{}, CheckRain{}, CheckWind{}, CheckDay{}, CheckHumidity{}, CheckPressure{};
  std::array<QLabel*, 1> LblUnknowColor{};
  VykGetNumber* UnknowCloudGT = nullptr;
  VykGetNumber* UnknowRainLT = nullptr;
  VykGetNumber* UnknownDayGT = nullptr;
  VykGetNumber* UnknownRS232NoError = nullptr;
  VykGetNumber* UnknownNoReading = nullptr;
  QCheckBox* UnKnownUnsafe = nullptr;
  QCheckBox* DisableUnknownRain = nullptr;
  QCheckBox* DisableUnknownDay = nullptr;
  std::array<QRadioButton*, 2> UnitsTemp{};    // 0 °C, 1 °F
  std::array<QRadioButton*, 4> UnitsSpeed{};   // km/h, mph, m/s, knots
  std::array<QRadioButton*, 3> SWAnemoModel{};
};

// Sky correction, offsets, delays, record file, graphs and scripts.
struct FormWindowControls {
  VykGetNumber* CloudTempK1 = nullptr;
  VykGetNumber* CloudTempK2 = nullptr;
  VykGetNumber* CloudTempK3 = nullptr;
  VykGetNumber* CloudTempK4 = nullptr;
  VykGetNumber* CloudTempK5 = nullptr;
  VykGetNumber* CloudTempK6 = nullptr;
  VykGetNumber* CloudTempK7 = nullptr;
  VykGetNumber* AmbTempOffset = nullptr;
  VykGetNumber* IRTempOffset = nullptr;
  VykGetNumber* SafeDelayVal = nullptr;
  VykGetNumber* CloudAlarmDelay = nullptr;
  VykGetNumber* WindAlarmDelay = nullptr;
  VykGetNumber* CalcWindAvg = nullptr;
  VykGetNumber* AASL = nullptr;
  VykGetNumber* GraphFreq = nullptr;
  VykGetNumber* GraphNoPoints = nullptr;
  VykGetNumber* SaveFreq = nullptr;
  QCheckBox* SuspendSoundAlarm = nullptr;
  QLabel* LblPECReading = nullptr;
  QLineEdit* ScriptFileUNSAFE = nullptr;
  QLabel* ScriptPathUNSAFE = nullptr;
  QLineEdit* ScriptFileSAFE = nullptr;
  QLabel* ScriptPathSAFE = nullptr;
  // Record file.
  QLabel* LblPathName = nullptr;
  QLineEdit* FileName = nullptr;
  QCheckBox* LastReadOnly = nullptr;
  QCheckBox* chkDebug = nullptr;
  std::array<QRadioButton*, 2> RecOption{};  // 0 recording on, 1 off
  // Graphs.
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
  // Tab sets of the panels.
  QTabWidget* SSTab1 = nullptr;
  QTabWidget* SSTab2 = nullptr;
  QTabWidget* SSTab3 = nullptr;
};

}  // namespace vyk
