// The main window's controls and menus.

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/serial_port.h"
#include "base/helpers.h"
#include "settings/number_field_specs.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

VykGetNumber* numberField(QWidget* parent, const char* name, int index = -1) {
  auto* field = new VykGetNumber(parent);
  const QString objectName = index < 0 ? QString::fromLatin1(name) : QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
  field->setObjectName(objectName);
  if (!ConfigureNumberField(*field, QString::fromLatin1(kMainWindow), QString::fromLatin1(name), index))
    qWarning("no field limits for %s", name);
  return field;
}

template <typename W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

}  // namespace

void VykNimbrelForm::buildControls() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  setCentralWidget(central);

  // Run controls and status lines.
  auto* runRow = new QHBoxLayout;
  ButtSTART = named(new QPushButton(QStringLiteral("START"), central), QStringLiteral("ButtSTART"));
  ButtStop = named(new QPushButton(QStringLiteral("STOP"), central), QStringLiteral("ButtStop"));
  runRow->addWidget(ButtSTART);
  runRow->addWidget(ButtStop);
  for (int i = 0; i < 2; ++i) {
    LEDCOM[i] = named(new QLabel(central), QStringLiteral("LEDCOM(%1)").arg(i));
    LEDCOM[i]->setFixedSize(12, 12);
    setBackColourRef(LEDCOM[i], kColourGrey);
    runRow->addWidget(LEDCOM[i]);
  }
  runRow->addStretch();
  layout->addLayout(runRow);

  WarningCOMPort = named(new QLabel(QStringLiteral("Program checking COM port"), central), QStringLiteral("WarningCOMPort"));
  WarningCOMPort->hide();
  layout->addWidget(WarningCOMPort);

  FrameCOM = named(new QGroupBox(QStringLiteral("Automation"), central), QStringLiteral("FrameCOM"));
  auto* frameLayout = new QHBoxLayout(FrameCOM);
  LblUsers = named(new QLabel(FrameCOM), QStringLiteral("LblUsers"));
  COMCalls = named(new QLabel(FrameCOM), QStringLiteral("COMCalls"));
  COMPeriod = named(new QLabel(FrameCOM), QStringLiteral("COMPeriod"));
  frameLayout->addWidget(LblUsers);
  frameLayout->addWidget(COMCalls);
  frameLayout->addWidget(COMPeriod);
  FrameCOM->hide();
  layout->addWidget(FrameCOM);

  // Settings panels.
  auto* settings = new QGroupBox(QStringLiteral("Settings"), central);
  auto* grid = new QGridLayout(settings);
  int row = 0;
  auto addRow = [&](const QString& caption, QWidget* w) {
    grid->addWidget(new QLabel(caption, settings), row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };

  RefreshPeriod = numberField(settings, "RefreshPeriod");
  addRow(QStringLiteral("Reading period (s)"), RefreshPeriod);
  COMPort = named(new QComboBox(settings), QStringLiteral("COMPort"));
  COMPort->addItems(platform::portListEntries());
  addRow(QStringLiteral("Serial port"), COMPort);
  // The time-out reads "RS232 Timeout (sec)" in the MASTER role and
  // "Timeout (sec)" before the age limit of the REMOTE role.
  for (int i : {0, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 33, 34})
    Label3[i] = named(new QLabel(settings), QStringLiteral("Label3(%1)").arg(i));
  Label3[0]->setText(QStringLiteral("RS232"));
  auto* timeoutCaption = new QWidget(settings);
  auto* timeoutLayout = new QHBoxLayout(timeoutCaption);
  timeoutLayout->setContentsMargins(0, 0, 0, 0);
  timeoutLayout->addWidget(Label3[0]);
  timeoutLayout->addWidget(new QLabel(QStringLiteral("Timeout (sec)"), timeoutCaption));
  timeoutLayout->addStretch();
  auto* timeouts = new QWidget(settings);
  auto* timeoutsLayout = new QHBoxLayout(timeouts);
  timeoutsLayout->setContentsMargins(0, 0, 0, 0);
  PORTTimeout = numberField(timeouts, "PORTTimeout");
  COMTimeout = numberField(timeouts, "COMTimeout");
  COMTimeout->hide();  // the REMOTE role's
  timeoutsLayout->addWidget(PORTTimeout);
  timeoutsLayout->addWidget(COMTimeout);
  grid->addWidget(timeoutCaption, row, 0);
  grid->addWidget(timeouts, row++, 1);
  addRow(QStringLiteral("Line settings"), Label3[3]);

  // The rain sensor heater: breakpoints (low 0, high 1), impulse, limits.
  Label8[25] = named(new QLabel(QStringLiteral("Rain sensor heater control parameters"), settings), QStringLiteral("Label8(25)"));
  grid->addWidget(Label8[25], row++, 0, 1, 2);
  auto* heater = new QWidget(settings);
  auto* heaterGrid = new QGridLayout(heater);
  heaterGrid->setContentsMargins(0, 0, 0, 0);
  const std::pair<int, const char*> heaterCaptions[] = {{8, "High"}, {9, "Low"}, {10, "Temp."}, {11, "Delta"},
                                                        {12, "Heat Impulse"}, {13, "Temp."}, {14, "Heater"},
                                                        {15, "Durat."}, {16, "Cycle"}, {33, "Min."}, {34, "Off value "}};
  for (const auto& [i, caption] : heaterCaptions) {
    Label3[i]->setParent(heater);
    Label3[i]->setText(QString::fromLatin1(caption));
  }
  for (int i = 0; i < 2; ++i) {
    HeatTemp[i] = numberField(heater, "HeatTemp", i);
    HeatDelta[i] = numberField(heater, "HeatDelta", i);
  }
  HeatImpTemp = numberField(heater, "HeatImpTemp");
  HeatImpDuration = numberField(heater, "HeatImpDuration");
  HeatImpCycle = numberField(heater, "HeatImpCycle");
  HeatMinValue = numberField(heater, "HeatMinValue");
  HeatOffValue = numberField(heater, "HeatOffValue");
  heaterGrid->addWidget(Label3[10], 0, 1);
  heaterGrid->addWidget(Label3[11], 0, 2);
  heaterGrid->addWidget(Label3[8], 1, 0);
  heaterGrid->addWidget(HeatTemp[1], 1, 1);
  heaterGrid->addWidget(HeatDelta[1], 1, 2);
  heaterGrid->addWidget(Label3[9], 2, 0);
  heaterGrid->addWidget(HeatTemp[0], 2, 1);
  heaterGrid->addWidget(HeatDelta[0], 2, 2);
  heaterGrid->addWidget(Label3[13], 3, 1);
  heaterGrid->addWidget(Label3[15], 3, 2);
  heaterGrid->addWidget(Label3[16], 3, 3);
  heaterGrid->addWidget(Label3[12], 4, 0);
  heaterGrid->addWidget(HeatImpTemp, 4, 1);
  heaterGrid->addWidget(HeatImpDuration, 4, 2);
  heaterGrid->addWidget(HeatImpCycle, 4, 3);
  heaterGrid->addWidget(Label3[33], 5, 1);
  heaterGrid->addWidget(Label3[34], 5, 2);
  heaterGrid->addWidget(Label3[14], 6, 0);
  heaterGrid->addWidget(HeatMinValue, 6, 1);
  heaterGrid->addWidget(HeatOffValue, 6, 2);
  grid->addWidget(heater, row++, 0, 1, 2);

  AlarmCom = named(new TaggedCheckBox(QStringLiteral("Communication alarm"), settings), QStringLiteral("AlarmCom"));
  Label9[4] = named(new QLabel(settings), QStringLiteral("Label9(4)"));
  AlarmCom->hide();  // the REMOTE role's
  grid->addWidget(Label9[4], row, 0);
  grid->addWidget(AlarmCom, row++, 1);
  NBRole[0] = named(new QRadioButton(QStringLiteral("Master"), settings), QStringLiteral("NBRole(0)"));
  NBRole[1] = named(new QRadioButton(QStringLiteral("Remote"), settings), QStringLiteral("NBRole(1)"));
  auto* roles = new QWidget(settings);
  auto* rolesLayout = new QHBoxLayout(roles);
  rolesLayout->setContentsMargins(0, 0, 0, 0);
  rolesLayout->addWidget(NBRole[0]);
  rolesLayout->addWidget(NBRole[1]);
  addRow(QStringLiteral("Role"), roles);
  LblNetFileName = named(new QLabel(settings), QStringLiteral("LblNetFileName"));
  addRow(QStringLiteral("Network data file"), LblNetFileName);
  LblNetPath = named(new QLabel(settings), QStringLiteral("LblNetPath"));
  addRow(QStringLiteral("Network data folder"), LblNetPath);
  ButtNetPath = named(new QPushButton(QStringLiteral("..."), settings), QStringLiteral("ButtNetPath"));
  ButtNetPath->setToolTip(QStringLiteral("Choose the network data folder"));
  grid->addWidget(ButtNetPath, row - 1, 2);
  FileNameCCDAP4 = named(new QLineEdit(settings), QStringLiteral("FileNameCCDAP4"));
  addRow(QStringLiteral("Single-line data file"), FileNameCCDAP4);
  LblPathNameCCDAP4 = named(new QLabel(settings), QStringLiteral("LblPathNameCCDAP4"));
  addRow(QStringLiteral("Data file folder"), LblPathNameCCDAP4);
  SWRole[0] = named(new QRadioButton(QStringLiteral("Enabled"), settings), QStringLiteral("SWRole(0)"));
  SWRole[1] = named(new QRadioButton(QStringLiteral("Disabled"), settings), QStringLiteral("SWRole(1)"));
  auto* relay = new QWidget(settings);
  auto* relayLayout = new QHBoxLayout(relay);
  relayLayout->setContentsMargins(0, 0, 0, 0);
  relayLayout->addWidget(SWRole[0]);
  relayLayout->addWidget(SWRole[1]);
  addRow(QStringLiteral("Relay"), relay);
  DarkReference = numberField(settings, "DarkReference");
  addRow(QStringLiteral("Sky quality dark reference"), DarkReference);

  auto* images = new QWidget(settings);
  auto* imagesLayout = new QGridLayout(images);
  imagesLayout->setContentsMargins(0, 0, 0, 0);
  int ic = 0;
  for (auto [box, name] : {std::pair{&GraphCloudImage, "GraphCloudImage"}, {&GraphDayImage, "GraphDayImage"},
                           {&GraphRainImage, "GraphRainImage"}, {&GraphWindImage, "GraphWindImage"},
                           {&GraphTempImage, "GraphTempImage"}, {&GraphHumidityImage, "GraphHumidityImage"},
                           {&GraphPressureImage, "GraphPressureImage"}}) {
    *box = named(new QCheckBox(QString::fromLatin1(name).mid(5).chopped(5), images), QString::fromLatin1(name));
    imagesLayout->addWidget(*box, ic / 4, ic % 4);
    ++ic;
  }
  addRow(QStringLiteral("Graph images"), images);
  GraphImagePath = named(new QLabel(settings), QStringLiteral("GraphImagePath"));
  ButtGraphImagePath = named(new QPushButton(QStringLiteral("..."), settings), QStringLiteral("ButtGraphImagePath"));
  addRow(QStringLiteral("Image folder"), GraphImagePath);
  addRow(QString(), ButtGraphImagePath);
  ImageType = named(new QCheckBox(QStringLiteral("PNG"), settings), QStringLiteral("ImageType"));
  addRow(QStringLiteral("Image type"), ImageType);
  for (int i = 0; i < 3; ++i) {
    ImageQuality[i] = named(new QRadioButton(settings), QStringLiteral("ImageQuality(%1)").arg(i));
    addRow(QString(), ImageQuality[i]);
  }
  for (int i = 0; i < 16; ++i) Label7[i] = named(new QLabel(settings), QStringLiteral("Label7(%1)").arg(i));
  Label7[6]->setText(QStringLiteral("Image folder"));
  Label7[15]->setText(QStringLiteral("Image quality"));
  addRow(QString(), Label7[6]);
  addRow(QString(), Label7[15]);

  CheckStartApp = named(new QCheckBox(QStringLiteral("Start && Connect"), settings), QStringLiteral("CheckStartApp"));
  CheckStartApp->setToolTip(QStringLiteral(
      "Run the application automatically when the desktop session starts and connect to the Nimbrel immediately"));
  CheckStartRecording = named(new QCheckBox(QStringLiteral("Start recording"), settings), QStringLiteral("CheckStartRecording"));
  addRow(QString(), CheckStartApp);
  addRow(QString(), CheckStartRecording);

  SSTab1 = named(new QTabWidget(central), QStringLiteral("SSTab1"));
  auto addPage = [this](QWidget* page, const QString& caption) {
    auto* scroll = new QScrollArea(SSTab1);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    SSTab1->addTab(scroll, caption);
  };
  addPage(settings, QStringLiteral("Device"));
  addPage(buildConditionPanel(), QStringLiteral("Conditions"));
  addPage(buildWindowPanel(), QStringLiteral("Records and graphs"));
  SSTab2 = named(new QTabWidget(central), QStringLiteral("SSTab2"));
  SSTab3 = named(new QTabWidget(central), QStringLiteral("SSTab3"));
  SSTab2->hide();
  SSTab3->hide();
  layout->addWidget(SSTab1, 1);

  // Status lines at the bottom.
  LblHeating = named(new QLabel(central), QStringLiteral("LblHeating"));
  StatusBar = named(new QLabel(central), QStringLiteral("StatusBar"));
  StatusBar2 = named(new QLabel(central), QStringLiteral("StatusBar2"));
  layout->addWidget(LblHeating);
  layout->addWidget(StatusBar);
  layout->addWidget(StatusBar2);

  buildMenus();
  buildLinkCycleControls();
  buildMeasureControls();
  buildSafetyControls();
  buildOutputsControls();
  buildGraphsControls();
  buildNetDataControls();
  buildShellControls();
  buildSettingsPanelControls();
}

QWidget* VykNimbrelForm::buildConditionPanel() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  struct Magnitude {
    const char* name;
    NumberTriple* limits;
    LabelTriple* colours;
    AlarmTriple* alarms;
    CheckTriple* checks;
  };
  const Magnitude magnitudes[] = {
      {"Cloud", &CloudLimit, &ColorCloud, &AlarmCloud, &CheckCloud},
      {"Rain", &RainLimit, &ColorRain, &AlarmRain, &CheckRain},
      {"Wind", &WindLimit, &ColorWind, &AlarmWind, &CheckWind},
      {"Day", &DayLimit, &ColorDay, &AlarmDay, &CheckDay},
      {"Humidity", &HumidityLimit, &ColorHumidity, &AlarmHumidity, &CheckHumidity},
      {"Pressure", &PressureLimit, &ColorPressure, &AlarmPressure, &CheckPressure},
  };
  int row = 0;
  for (const auto& m : magnitudes) {
    const QString name = QString::fromLatin1(m.name);
    const bool wind = m.limits == &WindLimit;
    const int firstRow = row;
    grid->addWidget(new QLabel(name, panel), row, 0);
    for (int i = 0; i < 3; ++i) {
      (*m.limits)[i] = numberField(panel, qPrintable(name + QStringLiteral("Limit")), i);
      (*m.colours)[i] = named(new QLabel(panel), QStringLiteral("Color%1(%2)").arg(name).arg(i));
      (*m.colours)[i]->setAutoFillBackground(true);
      (*m.alarms)[i] = named(new TaggedCheckBox(QStringLiteral("Alarm"), panel), QStringLiteral("Alarm%1(%2)").arg(name).arg(i));
      (*m.checks)[i] = named(new QCheckBox(panel), QStringLiteral("Check%1(%2)").arg(name).arg(i));
      grid->addWidget((*m.colours)[i], row, 1);
      grid->addWidget((*m.limits)[i], row, 3);
      grid->addWidget((*m.checks)[i], row, 5);
      grid->addWidget((*m.alarms)[i], row, 6);
      if (wind) {
        // A wind threshold reads "up to <speed> <unit>", in a frame round
        // the row; ShowWindControls hides the row without an anemometer.
        Label2[14 + i] = named(new QLabel(QStringLiteral("up to"), panel), QStringLiteral("Label2(%1)").arg(14 + i));
        Label7[34 + i] = named(new QLabel(panel), QStringLiteral("Label7(%1)").arg(34 + i));
        grid->addWidget(Label2[14 + i], row, 2);
        grid->addWidget(Label7[34 + i], row, 4);
        Shape7[9 + i] = named(new QFrame(panel), QStringLiteral("Shape7(%1)").arg(9 + i));
        Shape7[9 + i]->setFrameShape(QFrame::Box);
        Shape7[9 + i]->setFrameShadow(QFrame::Plain);
        grid->addWidget(Shape7[9 + i], row, 1, 1, 6);
        Shape7[9 + i]->lower();
      }
      ++row;
    }
    if (wind) {
      Label16[0] = named(new QLabel(QStringLiteral("Wind sensor not available"), panel), QStringLiteral("Label16(0)"));
      Label16[0]->hide();
      grid->addWidget(Label16[0], firstRow, 1, 1, 6);
    }
  }
  LblUnknowColor[0] = named(new QLabel(QStringLiteral("Unknown"), panel), QStringLiteral("LblUnknowColor(0)"));
  LblUnknowColor[0]->setAutoFillBackground(true);
  grid->addWidget(LblUnknowColor[0], row++, 1);
  auto addNumber = [&](VykGetNumber*& field, const char* controlName, const QString& caption) {
    field = numberField(panel, controlName);
    grid->addWidget(new QLabel(caption, panel), row, 0, 1, 3);
    grid->addWidget(field, row++, 3);
  };
  addNumber(UnknowCloudGT, "UnknowCloudGT", QStringLiteral("Cloud Greater than "));
  Label8[13] = named(new QLabel(QString::fromUtf8("\xC2\xBA" "C"), panel), QStringLiteral("Label8(13)"));
  grid->addWidget(Label8[13], row - 1, 4);
  addNumber(UnknowRainLT, "UnknowRainLT", QStringLiteral("Rain Less than "));
  grid->addWidget(new QLabel(QStringLiteral(" (cycles)"), panel), row - 1, 4);
  addNumber(UnknownDayGT, "UnknownDayGT", QStringLiteral("Brightness Greater than "));
  grid->addWidget(new QLabel(QStringLiteral(" (K)"), panel), row - 1, 4);
  // "Unknown condition due to RS232 errors" / "Unknow" "occurs after " <n> " RS232 errors".
  for (int i : {18, 19, 21, 22}) Label8[i] = named(new QLabel(panel), QStringLiteral("Label8(%1)").arg(i));
  Label8[18]->setText(QStringLiteral("Unknown condition due to RS232 errors"));
  Label8[19]->setText(QStringLiteral("occurs after "));
  Label8[21]->setText(QStringLiteral("Unknow"));
  Label8[22]->setText(QStringLiteral(" RS232 errors"));
  grid->addWidget(Label8[18], row++, 0, 1, 5);
  auto* rs232Caption = new QWidget(panel);
  auto* rs232Layout = new QHBoxLayout(rs232Caption);
  rs232Layout->setContentsMargins(0, 0, 0, 0);
  rs232Layout->addWidget(Label8[21]);
  rs232Layout->addWidget(Label8[19]);
  rs232Layout->addStretch();
  UnknownRS232NoError = numberField(panel, "UnknownRS232NoError");
  grid->addWidget(rs232Caption, row, 0, 1, 3);
  grid->addWidget(UnknownRS232NoError, row, 3);
  grid->addWidget(Label8[22], row++, 4);
  addNumber(UnknownNoReading, "UnknownNoReading", QStringLiteral("Unknown occurs after "));
  grid->addWidget(new QLabel(QStringLiteral("consecutive reads"), panel), row - 1, 4);
  // The marks the colour chooser draws round the level label it edits.
  FocRect = named(new QFrame(panel), QStringLiteral("FocRect"));
  FocRect2 = named(new QFrame(panel), QStringLiteral("FocRect2"));
  for (QFrame* mark : {FocRect, FocRect2}) {
    mark->setFrameShape(QFrame::Box);
    mark->setLineWidth(2);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->hide();
  }
  auto addCheck = [&](QCheckBox*& box, const char* controlName, const QString& caption) {
    box = named(new QCheckBox(caption, panel), QString::fromLatin1(controlName));
    grid->addWidget(box, row++, 0, 1, 4);
  };
  addCheck(UnKnownUnsafe, "UnKnownUnsafe", QStringLiteral("Unknown is UNSAFE"));
  addCheck(DisableUnknownRain, "DisableUnknownRain", QStringLiteral("No Unknown rain"));
  addCheck(DisableUnknownDay, "DisableUnknownDay", QStringLiteral("No Unknown light"));
  auto addOptions = [&](auto& options, const QStringList& captions, const char* controlName) {
    auto* box = new QWidget(panel);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
      options[i] = named(new QRadioButton(captions.value(i), box), QStringLiteral("%1(%2)").arg(QLatin1String(controlName)).arg(i));
      l->addWidget(options[i]);
    }
    grid->addWidget(box, row++, 0, 1, 7);
  };
  addOptions(UnitsTemp, {QString::fromUtf8("\xC2\xBA" "C"), QString::fromUtf8("\xC2\xBA" "F")}, "UnitsTemp");
  addOptions(UnitsSpeed, {QStringLiteral("km/h"), QStringLiteral("mph"), QStringLiteral("m/s"), QStringLiteral("knots")}, "UnitsSpeed");
  addOptions(SWAnemoModel, {QStringLiteral("Model 1"), QStringLiteral("Model 2"), QStringLiteral("Model 3")}, "SWAnemoModel");
  // The window's design selection and its captions; the settings load moves
  // them (the speed handler sets the wind thresholds' unit captions).
  UnitsSpeed[3]->setChecked(true);
  for (int i = 34; i <= 36; ++i) Label7[i]->setText(UnitsSpeed[3]->text());
  SWAnemoModel[2]->setChecked(true);
  return panel;
}

QWidget* VykNimbrelForm::buildWindowPanel() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  int row = 0;
  auto addNumber = [&](VykGetNumber*& field, const char* controlName, const QString& caption) {
    field = numberField(panel, controlName);
    grid->addWidget(new QLabel(caption, panel), row, 0);
    grid->addWidget(field, row++, 1);
  };
  auto addCheck = [&](QCheckBox*& box, const char* controlName, const QString& caption) {
    box = named(new QCheckBox(caption, panel), QString::fromLatin1(controlName));
    grid->addWidget(box, row++, 0, 1, 2);
  };
  auto addText = [&](QLineEdit*& edit, const char* controlName, const QString& caption) {
    edit = named(new QLineEdit(panel), QString::fromLatin1(controlName));
    grid->addWidget(new QLabel(caption, panel), row, 0);
    grid->addWidget(edit, row++, 1);
  };
  auto addLabel = [&](QLabel*& label, const char* controlName, const QString& caption) {
    label = named(new QLabel(panel), QString::fromLatin1(controlName));
    grid->addWidget(new QLabel(caption, panel), row, 0);
    grid->addWidget(label, row++, 1);
  };
  VykGetNumber** factors[] = {&CloudTempK1, &CloudTempK2, &CloudTempK3, &CloudTempK4, &CloudTempK5, &CloudTempK6, &CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    const QByteArray name = "CloudTempK" + QByteArray::number(k + 1);
    addNumber(*factors[k], name.constData(), QStringLiteral("K%1").arg(k + 1));
  }
  addNumber(AmbTempOffset, "AmbTempOffset", QStringLiteral("Ambient temperature offset"));
  addNumber(IRTempOffset, "IRTempOffset", QStringLiteral("Infrared sensor offset"));
  addNumber(SafeDelayVal, "SafeDelayVal", QStringLiteral("Delay before SAFE (s)"));
  addNumber(CloudAlarmDelay, "CloudAlarmDelay", QStringLiteral("Cloud alarm delay (s)"));
  addNumber(WindAlarmDelay, "WindAlarmDelay", QStringLiteral("Wind alarm delay (s)"));
  // "Average of the last <n> readings" of the wind speed.
  Label8[36] = named(new QLabel(QStringLiteral("Average of the last "), panel), QStringLiteral("Label8(36)"));
  CalcWindAvg = numberField(panel, "CalcWindAvg");
  Label13 = named(new QLabel(QStringLiteral("readings"), panel), QStringLiteral("Label13"));
  grid->addWidget(Label8[36], row, 0);
  grid->addWidget(CalcWindAvg, row, 1);
  grid->addWidget(Label13, row++, 2);
  addNumber(AASL, "AASL", QStringLiteral("Altitude above sea level (m)"));
  addCheck(SuspendSoundAlarm, "SuspendSoundAlarm", QStringLiteral("Suspend alarm sounds"));
  addLabel(LblPECReading, "LblPECReading", QStringLiteral("Readings"));
  addText(ScriptFileUNSAFE, "ScriptFileUNSAFE", QStringLiteral("UNSAFE script"));
  addLabel(ScriptPathUNSAFE, "ScriptPathUNSAFE", QStringLiteral("UNSAFE script folder"));
  ButtScriptPathUNSAFE = named(new QPushButton(QStringLiteral("..."), panel), QStringLiteral("ButtScriptPathUNSAFE"));
  grid->addWidget(ButtScriptPathUNSAFE, row - 1, 2);
  addText(ScriptFileSAFE, "ScriptFileSAFE", QStringLiteral("SAFE script"));
  addLabel(ScriptPathSAFE, "ScriptPathSAFE", QStringLiteral("SAFE script folder"));
  ButtScriptPathSAFE = named(new QPushButton(QStringLiteral("..."), panel), QStringLiteral("ButtScriptPathSAFE"));
  grid->addWidget(ButtScriptPathSAFE, row - 1, 2);
  addLabel(LblPathName, "LblPathName", QStringLiteral("Record folder"));
  addText(FileName, "FileName", QStringLiteral("Record file"));
  addNumber(SaveFreq, "SaveFreq", QStringLiteral("Record every n readings"));
  addCheck(LastReadOnly, "LastReadOnly", QStringLiteral("Last reading only"));
  addCheck(chkDebug, "chkDebug", QStringLiteral("Debug"));
  for (int i = 0; i < 2; ++i) {
    RecOption[i] = named(new QRadioButton(i == 0 ? QStringLiteral("Recording on") : QStringLiteral("Recording off"), panel),
                         QStringLiteral("RecOption(%1)").arg(i));
    grid->addWidget(RecOption[i], row++, 0, 1, 2);
  }
  RecOption[1]->setChecked(true);
  addNumber(GraphFreq, "GraphFreq", QStringLiteral("Readings per graph point"));
  addNumber(GraphNoPoints, "GraphNoPoints", QStringLiteral("Points per graph"));
  for (auto [box, name] : {std::pair{&GraphCloudGenerate, "GraphCloudGenerate"}, {&GraphDayGenerate, "GraphDayGenerate"},
                           {&GraphRainGenerate, "GraphRainGenerate"}, {&GraphWindGenerate, "GraphWindGenerate"},
                           {&GraphTempGenerate, "GraphTempGenerate"}, {&GraphHumidityGenerate, "GraphHumidityGenerate"},
                           {&GraphPressureGenerate, "GraphPressureGenerate"}})
    addCheck(*box, name, QString::fromLatin1(name).mid(5).chopped(8) + QStringLiteral(" graph"));
  auto colourPair = [&](auto& labels, const char* controlName) {
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
      labels[i] = named(new QLabel(panel), QStringLiteral("%1(%2)").arg(QLatin1String(controlName)).arg(i));
      labels[i]->setAutoFillBackground(true);
      grid->addWidget(labels[i], row, i + 1);
    }
    grid->addWidget(new QLabel(QString::fromLatin1(controlName).mid(10) + QStringLiteral(" graph colours"), panel), row++, 0);
  };
  colourPair(GraphColorCloud, "GraphColorCloud");
  colourPair(GraphColorDay, "GraphColorDay");
  colourPair(GraphColorRain, "GraphColorRain");
  colourPair(GraphColorWind, "GraphColorWind");
  // The wind graph's picture, and the notice in its place without an
  // anemometer.
  GraphWind = named(new QFrame(panel), QStringLiteral("GraphWind"));
  GraphWind->setFrameShape(QFrame::StyledPanel);
  GraphWind->setMinimumHeight(80);
  Label16[1] = named(new QLabel(QStringLiteral("Wind sensor not available"), panel), QStringLiteral("Label16(1)"));
  Label16[1]->setAlignment(Qt::AlignCenter);
  Label16[1]->hide();
  grid->addWidget(GraphWind, row, 0, 1, 3);
  grid->addWidget(Label16[1], row++, 0, 1, 3);
  colourPair(GraphColorTemp, "GraphColorTemp");
  colourPair(GraphColorHumidity, "GraphColorHumidity");
  colourPair(GraphColorPressure, "GraphColorPressure");
  return panel;
}

void VykNimbrelForm::buildMenus() {
  auto action = [this](QMenu* menu, const char* caption, const char* name, void (VykNimbrelForm::*handler)()) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  auto separator = [](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  mnuStart = action(file, "&Start", "mnuStart", &VykNimbrelForm::mnuStart_Click);
  mnuStop = action(file, "S&top", "mnuStop", &VykNimbrelForm::mnuStop_Click);
  mSep0 = separator(file, "mSep0");
  mnuExit = action(file, "E&xit", "mnuExit", &VykNimbrelForm::mnuExit_Click);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp1 = action(help, "&Contents ...", "mnuHelp1", &VykNimbrelForm::mnuHelp1_Click);
  separator(help, "mSep3");
  mnuAbout = action(help, "&About", "mnuAbout", &VykNimbrelForm::mnuAbout_Click);

  // The notification-area icon's pop-up menu.
  mPop = new QMenu(QStringLiteral("&SysTray"), this);
  mPop->setObjectName(QStringLiteral("mPopupSys"));
  mPopStart = action(mPop, "&Start", "mPopStart", &VykNimbrelForm::mPopStart_Click);
  mPopStop = action(mPop, "S&top", "mPopStop", &VykNimbrelForm::mPopStop_Click);
  mSep1 = separator(mPop, "mSep1");
  mPopRestore = action(mPop, "&Restore", "mPopRestore", &VykNimbrelForm::mPopRestore_Click);
  mPopMinimize = action(mPop, "&Minimize", "mPopMinimize", &VykNimbrelForm::mPopMinimize_Click);
  separator(mPop, "mSep2");
  mPopExit = action(mPop, "&Exit", "mPopExit", &VykNimbrelForm::mPopExit_Click);
}

}  // namespace vyk
