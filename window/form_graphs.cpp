// The seven graphs of the main window: their timing settings, the update at
// the end of a read cycle (append, redraw, image file), and the handlers of
// the graph settings panel. The network data file is not built yet.

#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "dialogs/vyk_color.h"
#include "outputs/graph_draw.h"
#include "platform/free_image_writer.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"
#include "settings/settings_model.h"
#include "station/station_settings.h"

namespace vyk {
namespace {

// A graph's check box setting (0, 1 or 2): "Generate" or "Image".
int graphBoxSetting(const SettingsModel& m, GraphKind kind, const char* box) {
  // The key is "Graph", the graph's tag, the box name and ".Value"; with tag T and box "Image" it
  // reads "GraphTImage.Value". Callers treat only 1 as ticked.
  return m.whole(QStringLiteral("Graph%1%2.Value").arg(graphTag(kind), QLatin1String(box)));
}

// The colour of a graph's colour label i.
QColor graphColourSetting(const SettingsModel& m, GraphKind kind, int i) {
  // The first arg fills %1 with the tag and the second fills %2 with the index. For index 2 the
  // key is "GraphColor<tag>(2).BackColor", whose whole number colorFromRef turns into a colour.
  return colorFromRef(m.whole(QStringLiteral("GraphColor%1(%2).BackColor").arg(graphTag(kind)).arg(i)));
}

// The three thresholds a condition graph draws its bands at. CloudLimit(2)
// has no setting of its own: it is the cloud Unknown threshold, as the
// station reads it; HumidityLimit(2) is always 100.
std::array<double, 3> graphThresholds(const SettingsModel& m, GraphKind kind) {
  // For example, limit("RainLimit", 1) reads the number stored under "RainLimit(1).Value".
  const auto limit = [&m](const char* name, int i) {
    return m.number(QStringLiteral("%1(%2).Value").arg(QLatin1String(name)).arg(i));
  };
  const auto three = [&limit](const char* name) { return std::array<double, 3>{limit(name, 0), limit(name, 1), limit(name, 2)}; };
  switch (kind) {
    case GraphKind::Cloud:
      // The cloud graph's third band edge comes from "UnknowCloudGT.Value", not from a
      // CloudLimit(2) key.
      return {limit("CloudLimit", 0), limit("CloudLimit", 1), m.number(QStringLiteral("UnknowCloudGT.Value"))};
    case GraphKind::Rain: return three("RainLimit");
    case GraphKind::Wind: return three("WindLimit");
    case GraphKind::Day: return three("DayLimit");
    case GraphKind::Humidity: return {limit("HumidityLimit", 0), limit("HumidityLimit", 1), 100};
    case GraphKind::Pressure: return three("PressureLimit");
    // Temp draws no bands, so it falls through to a zero-filled array. renderGraph returns before
    // it asks for thresholds for Temp.
    case GraphKind::Temp: break;
  }
  return {};
}

// Cloud and Temp both fall through to the Cloud magnitude. renderGraph never asks this for Temp,
// because Temp is drawn on its own path.
SafetyMagnitude graphMagnitude(GraphKind kind) {
  switch (kind) {
    case GraphKind::Rain: return SafetyMagnitude::Rain;
    case GraphKind::Wind: return SafetyMagnitude::Wind;
    case GraphKind::Day: return SafetyMagnitude::Day;
    case GraphKind::Humidity: return SafetyMagnitude::Humidity;
    case GraphKind::Pressure: return SafetyMagnitude::Pressure;
    case GraphKind::Cloud:
    case GraphKind::Temp: break;
  }
  return SafetyMagnitude::Cloud;
}

// Hands a mouse-button release over a control to the window.
class ReleaseFilter : public QObject {
 public:
  // The handler gets the watched object and the released button. The filter is made with the
  // control as its parent, so it goes when the control goes.
  ReleaseFilter(QObject* parent, std::function<void(QObject*, Qt::MouseButton)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  // The handler runs first. The event is then passed on, and the base filter does not consume it,
  // so the control still gets its own release.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) handler_(watched, static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QObject*, Qt::MouseButton)> handler_;
};

// Sets a flag for the life of the scope.
class FlagSet {
 public:
  // Used as a re-entrancy guard. The flag is cleared on every way out of the scope, an exception
  // included.
  explicit FlagSet(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagSet() { flag_ = false; }
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// Each of these seven forwards to UpdateGraph with its own kind.
void VykNimbrelForm::UpdateCloudGraph() { UpdateGraph(GraphKind::Cloud); }
void VykNimbrelForm::UpdateRainGraph() { UpdateGraph(GraphKind::Rain); }
void VykNimbrelForm::UpdateWindGraph() { UpdateGraph(GraphKind::Wind); }
void VykNimbrelForm::UpdateDayGraph() { UpdateGraph(GraphKind::Day); }
void VykNimbrelForm::UpdateTempGraph() { UpdateGraph(GraphKind::Temp); }
void VykNimbrelForm::UpdateHumidityGraph() { UpdateGraph(GraphKind::Humidity); }
void VykNimbrelForm::UpdatePressureGraph() { UpdateGraph(GraphKind::Pressure); }

// ------------------------------------------------------------ the controls

GraphPicture* VykNimbrelForm::graphPicture(GraphKind kind) const {
  // Returns null only for a value outside the seven kinds; renderGraph and UpdateGraph check for
  // null before they use the picture.
  switch (kind) {
    case GraphKind::Cloud: return graphs->GraphCloud;
    case GraphKind::Rain: return graphs->GraphRain;
    case GraphKind::Wind: return graphs->GraphWindPicture;
    case GraphKind::Day: return graphs->GraphDay;
    case GraphKind::Temp: return graphs->GraphTemp;
    case GraphKind::Humidity: return graphs->GraphHumidity;
    case GraphKind::Pressure: return graphs->GraphPressure;
  }
  return nullptr;
}

QCheckBox* VykNimbrelForm::graphGenerateBox(GraphKind kind) const {
  switch (kind) {
    case GraphKind::Cloud: return setupGraph->GraphCloudGenerate;
    case GraphKind::Rain: return setupGraph->GraphRainGenerate;
    case GraphKind::Wind: return setupGraph->GraphWindGenerate;
    case GraphKind::Day: return setupGraph->GraphDayGenerate;
    case GraphKind::Temp: return setupGraph->GraphTempGenerate;
    case GraphKind::Humidity: return setupGraph->GraphHumidityGenerate;
    case GraphKind::Pressure: return setupGraph->GraphPressureGenerate;
  }
  return nullptr;
}

QCheckBox* VykNimbrelForm::graphImageBox(GraphKind kind) const {
  switch (kind) {
    case GraphKind::Cloud: return setupGraph->GraphCloudImage;
    case GraphKind::Rain: return setupGraph->GraphRainImage;
    case GraphKind::Wind: return setupGraph->GraphWindImage;
    case GraphKind::Day: return setupGraph->GraphDayImage;
    case GraphKind::Temp: return setupGraph->GraphTempImage;
    case GraphKind::Humidity: return setupGraph->GraphHumidityImage;
    case GraphKind::Pressure: return setupGraph->GraphPressureImage;
  }
  return nullptr;
}

QList<QLabel*> VykNimbrelForm::graphColourLabels(GraphKind kind) const {
  // Copies the panel's array of colour labels into a QList. A label's position in it is the colour
  // index that graphColourSetting reads.
  const auto list = [](const auto& labels) { return QList<QLabel*>(labels.begin(), labels.end()); };
  switch (kind) {
    case GraphKind::Cloud: return list(setupGraph->GraphColorCloud);
    case GraphKind::Rain: return list(setupGraph->GraphColorRain);
    case GraphKind::Wind: return list(setupGraph->GraphColorWind);
    case GraphKind::Day: return list(setupGraph->GraphColorDay);
    case GraphKind::Temp: return list(setupGraph->GraphColorTemp);
    case GraphKind::Humidity: return list(setupGraph->GraphColorHumidity);
    case GraphKind::Pressure: return list(setupGraph->GraphColorPressure);
  }
  return {};
}

// Empties every graph store before any point is appended. It then connects the graph panel's
// controls, so a handler runs whenever its control changes.
void VykNimbrelForm::buildGraphsControls() {
  for (GraphStore& store : station.graphStores) store.clear();
  graphs->GraphWind->setMinimumHeight(graphPictureSize().height());
  // A release with any mouse button on the "More" label opens the temperature limits, just as a
  // right-click on the temperature graph does.
  graphs->LblMore->installEventFilter(new ReleaseFilter(graphs->LblMore, [this](QObject*, Qt::MouseButton) { LblMore_Click(); }));

  connect(setupGraph->GraphFreq, &VykGetNumber::Change, this, &VykNimbrelForm::GraphFreq_Change);
  connect(setupGraph->GraphNoPoints, &VykGetNumber::Change, this, &VykNimbrelForm::GraphNoPoints_Change);
  connect(setupGraph->ImageType, &QCheckBox::stateChanged, this, [this] { ImageType_Click(); });
  for (GraphKind kind : kGraphKinds) {
    connect(graphGenerateBox(kind), &QCheckBox::stateChanged, this, [this, kind] { GraphGenerate_Click(kind); });
    const QList<QLabel*> labels = graphColourLabels(kind);
    for (int i = 0; i < labels.size(); ++i) {
      QLabel* label = labels[i];
      label->installEventFilter(
          new ReleaseFilter(label, [this, kind, i](QObject*, Qt::MouseButton b) { GraphColor_MouseUp(kind, i, b); }));
      label->setMinimumSize(24, 16);
      label->setToolTip(QStringLiteral("Right-click to choose the colour"));
    }
  }
  connect(graphs->GraphTemp, &GraphPicture::mouseReleased, this, &VykNimbrelForm::GraphTemp_MouseUp);
}

// ----------------------------------------------------------- timing

void VykNimbrelForm::UpdateGraphSpan() {
  // Returns early until every control the span depends on exists, so a change that fires while the
  // controls are still being built does nothing.
  if (!setupGraph->GraphSpan || !setupDevice->RefreshPeriod || !setupGraph->GraphFreq || !setupGraph->GraphNoPoints) return;
  // The span in seconds comes from the refresh period, the graph frequency and the number of
  // points. Its number and its description are both shown from this value.
  graphUi_.graphSpanSeconds_ = graphSpanSeconds(setupDevice->RefreshPeriod->Value(), setupGraph->GraphFreq->Value(), setupGraph->GraphNoPoints->Value());
  setupGraph->GraphSpan->setText(graphSpanNumberText(graphUi_.graphSpanSeconds_));
  setupGraph->GraphSpanDesc->setText(graphSpanDescription(graphUi_.graphSpanSeconds_));
}

void VykNimbrelForm::GraphFreq_Change() {
  // Writing the corrected value back with setValue fires Change again. The flag makes that nested
  // call skip the correction and only update the span.
  if (!graphUi_.graphFreqChanging_) {
    FlagSet changing(graphUi_.graphFreqChanging_);
    // graphEveryCyclesFrom normalises the entry. The control is written back only when its value
    // differs, so a valid entry does not fire Change a second time.
    station.cycle.GraphEveryCycles = graphEveryCyclesFrom(setupGraph->GraphFreq->Value());
    if (setupGraph->GraphFreq->Value() != station.cycle.GraphEveryCycles) setupGraph->GraphFreq->setValue(station.cycle.GraphEveryCycles);
  }
  UpdateGraphSpan();
}

void VykNimbrelForm::GraphNoPoints_Change() {
  // A nested call made by the setValue below returns at once. The outer call goes on to compare
  // the capacity and update the span.
  if (graphUi_.graphPointsChanging_) return;
  {
    FlagSet changing(graphUi_.graphPointsChanging_);
    const int points = graphPointsFrom(setupGraph->GraphNoPoints->Value());
    if (setupGraph->GraphNoPoints->Value() != points) setupGraph->GraphNoPoints->setValue(points);
  }
  // Only the Cloud store's capacity is compared. When the point count has changed, every store is
  // emptied, the cycle count and the output record count restart, and no old points remain at a
  // different capacity.
  if (setupGraph->GraphNoPoints->Value() != station.graphStore(GraphKind::Cloud).capacity()) {
    for (GraphStore& store : station.graphStores) store.clear();
    station.cycle.GraphCycleCount = 0;
    stationOutputs().restartRecordCount();
  }
  UpdateGraphSpan();
}

// ------------------------------------------------------------ the updates

QImage VykNimbrelForm::renderGraph(GraphKind kind) const {
  const SettingsModel& m = settingsModel();
  // The store is indexed by the kind's enum value, so graphStores has to be laid out in GraphKind
  // order.
  const GraphStore& store = station.graphStores[static_cast<size_t>(kind)];
  const GraphPicture* picture = graphPicture(kind);
  // Uses the graph control's font, or the default font when there is no control, so drawing never
  // needs a widget.
  const QFont font = picture ? picture->font() : QFont();
  // The temperature graph has its own look. Its range comes from exchange's minimum and maximum
  // and it uses three line colours, with no level bands.
  if (kind == GraphKind::Temp) {
    TemperatureGraphLook look;
    look.minimum = exchange.GraphTempMin;
    look.maximum = exchange.GraphTempMax;
    look.colour0 = graphColourSetting(m, kind, 0);
    look.colour1 = graphColourSetting(m, kind, 1);
    look.colour2 = graphColourSetting(m, kind, 2);
    look.unitText = device.UnitTempText;
    look.spanSeconds = graphUi_.graphSpanSeconds_;
    look.font = font;
    return drawTemperatureGraph(graphPictureSize(), store, look);
  }
  ConditionGraphLook look;
  look.kind = kind;
  const LevelLook levels = levelLook(m, graphMagnitude(kind));
  // The three level colours and names come from the safety level look of the graph's magnitude.
  for (size_t i = 0; i < 3; ++i) look.levels[i] = GraphLevel{colorFromRef(levels.colours[i]), levels.names[i]};
  look.borders = graphBorders(kind, graphThresholds(m, kind), device.UnitTempStr);
  look.colour0 = graphColourSetting(m, kind, 0);
  look.colour1 = graphColourSetting(m, kind, 1);
  look.spanSeconds = graphUi_.graphSpanSeconds_;
  look.font = font;
  // Light grey stands in for the background when there is no control whose palette can be read.
  look.background = picture ? picture->palette().color(QPalette::Button) : QColor(Qt::lightGray);
  look.today = stationOutputs().now().date();
  return drawConditionGraph(graphPictureSize(), store, look);
}

QString VykNimbrelForm::graphImageFile(GraphKind kind) const {
  const SettingsModel& m = settingsModel();
  // An ImageType of 1 means PNG and anything else means JPEG. The same test picks the file's
  // extension here, the writer format and the save flags.
  return graphImagePath(m.text(QStringLiteral("GraphImagePath.Caption")), kind, m.whole(QStringLiteral("ImageType.Value")) == 1);
}

int VykNimbrelForm::ImageSaveFlags() const {
  const SettingsModel& m = settingsModel();
  // The three quality settings are passed as they stand. graphImageSaveFlags turns them, together
  // with the format, into the writer's flags.
  return graphImageSaveFlags(m.whole(QStringLiteral("ImageType.Value")) == 1,
                             {m.flag(QStringLiteral("ImageQuality(0).Value")), m.flag(QStringLiteral("ImageQuality(1).Value")),
                              m.flag(QStringLiteral("ImageQuality(2).Value"))});
}

void VykNimbrelForm::UpdateGraph(GraphKind kind) {
  const SettingsModel& m = settingsModel();
  const bool png = m.whole(QStringLiteral("ImageType.Value")) == 1;
  const int format = png ? kFreeImageFormatPng : kFreeImageFormatJpeg;
  const QString file = graphImageFile(kind);
  // No point is recorded unless Generate is set to exactly 1 and the cycle has marked a graph
  // point as due.
  if (graphBoxSetting(m, kind, "Generate") != 1 || !station.cycle.GraphPointDue) return;
  double value = 0;
  switch (kind) {
    case GraphKind::Cloud: value = station.readings.Value_Cloud; break;
    case GraphKind::Rain: value = station.readings.Value_Rain; break;
    // Wind, humidity and pressure values are read from unit(); the other four come from
    // station.readings.
    case GraphKind::Wind: value = unit().Value_Wind; break;
    case GraphKind::Day: value = station.readings.Value_Day; break;
    case GraphKind::Temp: value = station.readings.Value_Temp; break;
    case GraphKind::Humidity:
      // Without a working sensor (state 1) nothing is appended and nothing is redrawn, so the
      // graph keeps its last picture.
      if (unit().HumiditySensorState != 1) return;
      value = unit().Value_HumidityRel;
      break;
    case GraphKind::Pressure:
      if (unit().PressureSensorState != 1) return;
      value = unit().Value_RelPressure;
      break;
  }
  // The capacity passed is the GraphNoPoints setting normalised by graphPointsFrom. The point is
  // stamped with the run's last reading time.
  station.graphStore(kind).append(graphPointsFrom(m.number(QStringLiteral("GraphNoPoints.Value"))), station.run.LastReading, value);
  const QImage picture = renderGraph(kind);
  if (GraphPicture* shown = graphPicture(kind)) shown->setImage(picture);

  // Writing the file needs both the Image setting at 1 and the image library loaded; otherwise the
  // graph is only shown.
  if (graphBoxSetting(m, kind, "Image") != 1) return;
  if (!VykNimbrelBas::FreeImageAvailable) return;
  QString error;
  const auto result = platform::writeImageFile(
      file, {picture.constBits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())}, format,
      ImageSaveFlags(), &error);
  if (result == platform::ImageWriteResult::Written) return;
  // The code on the second status line; the cause, once per change, on
  // standard error.
  AddStatusCode(result == platform::ImageWriteResult::LibraryMissing ? QStringLiteral("i24") : QStringLiteral("i23"));
  // With an empty path the graph's base name labels the message instead.
  const QString problem = (file.isEmpty() ? graphImageBaseName(kind) : file) + QStringLiteral(": ") + error;
  // The same problem repeated every cycle is warned about once. A success leaves the stored
  // problem as it is, so a recurrence of that same problem later stays silent.
  if (problem != graphUi_.lastImageProblem_) {
    graphUi_.lastImageProblem_ = problem;
    qWarning("graph image not written: %s", qPrintable(problem));
  }
}

// ---------------------------------------------------------- the panel

void VykNimbrelForm::GraphGenerate_Click(GraphKind kind) {
  QCheckBox* generate = graphGenerateBox(kind);
  QCheckBox* image = graphImageBox(kind);
  // For Wind the whole GraphWind container is hidden or shown, not just its picture control.
  QWidget* picture = kind == GraphKind::Wind ? static_cast<QWidget*>(graphs->GraphWind) : graphPicture(kind);
  // Unticking Generate also unticks and disables Image, so no image file is written without the
  // graph. Ticking Generate again enables Image but leaves it unticked.
  if (CheckBoxValue(generate) == 0) {
    if (picture) picture->hide();
    setCheckBoxValue(image, 0);
    image->setEnabled(false);
  } else {
    image->setEnabled(true);
    if (picture) picture->show();
  }
}

void VykNimbrelForm::GraphColor_MouseUp(GraphKind kind, int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  const QList<QLabel*> labels = graphColourLabels(kind);
  // An index outside the graph's label list is ignored.
  if (index < 0 || index >= labels.size()) return;
  openGraphColourChooser(labels[index]);
  // The new colour shows at the graph's next point.
}

void VykNimbrelForm::GraphTemp_MouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  LblMore_Click();
}

void VykNimbrelForm::LblMore_Click() {
  openGraphTempLimits();
  // This goes through UpdateGraph, so it redraws only when Generate is set and a point is due, and
  // in that case it also appends the point.
  if (station.run.IsRunning) UpdateTempGraph();
}

void VykNimbrelForm::ImageType_Click() {
  const bool png = CheckBoxValue(setupGraph->ImageType) == 1;
  setupGraph->Label7[15]->setText(png ? QStringLiteral("Image PNG") : QStringLiteral("Image JPEG"));
  // The quality choices are shown only while JPEG is selected.
  for (QRadioButton* quality : setupGraph->ImageQuality) quality->setVisible(!png);
}

// The colour chooser in colour-only mode, its right edge at the label's left
// edge and its top level with the label's. The new colour takes effect at
// the graph's next point.
bool VykNimbrelForm::openGraphColourChooser(QLabel* label) {
  // When the hook is set it takes the place of the dialog entirely, and its result is returned.
  if (hooks.graphColourChooserHook) return hooks.graphColourChooserHook(label);
  // The mark lies in the same container as the label it marks.
  if (!setupGraph->FocRect1 || setupGraph->FocRect1->parentWidget() != label->parentWidget()) {
    // The mark is made again when it is missing or sits in another container. Deleting a null
    // pointer does nothing.
    delete setupGraph->FocRect1;
    setupGraph->FocRect1 = new QFrame(label->parentWidget());
    setupGraph->FocRect1->setObjectName(QStringLiteral("FocRect1"));
    setupGraph->FocRect1->setFrameShape(QFrame::Box);
    setupGraph->FocRect1->setLineWidth(2);
    // The mark lets clicks pass through to the label beneath it, and stays hidden until the
    // chooser shows it.
    setupGraph->FocRect1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setupGraph->FocRect1->hide();
  }
  VykColor chooser;
  const QPoint at = label->mapToGlobal(QPoint(0, 0));
  // For example, with the label at global (500, 300) and a chooser 200 wide, the chooser moves to
  // (300, 300).
  chooser.move(at.x() - chooser.width(), at.y());
  chooser.Def_Label(label, setupGraph->FocRect1);
  // The chooser stores the picked colour through the writer tied to this label's setting.
  chooser.Def_Writer(labelSettingWriter(label));
  chooser.Def_Mode(1);
  // This blocks until the chooser closes, and then reports whether the chooser was accepted.
  platform::execModal(chooser);
  return chooser.accepted();
}

bool VykNimbrelForm::openGraphTempLimits() {
  // A set hook takes the place of the temperature limits dialog.
  if (hooks.graphTempLimitsHook) return hooks.graphTempLimitsHook();
  return ShowTempLimits();
}

}  // namespace vyk
