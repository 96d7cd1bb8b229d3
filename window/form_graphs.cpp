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

namespace vyk {
namespace {

// Hands a mouse-button release over a control to the window.
class ReleaseFilter : public QObject {
 public:
  ReleaseFilter(QObject* parent, std::function<void(QObject*, Qt::MouseButton)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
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
  explicit FlagSet(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagSet() { flag_ = false; }
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void VykNimbrelForm::UpdateCloudGraph() { UpdateGraph(GraphKind::Cloud); }
void VykNimbrelForm::UpdateRainGraph() { UpdateGraph(GraphKind::Rain); }
void VykNimbrelForm::UpdateWindGraph() { UpdateGraph(GraphKind::Wind); }
void VykNimbrelForm::UpdateDayGraph() { UpdateGraph(GraphKind::Day); }
void VykNimbrelForm::UpdateTempGraph() { UpdateGraph(GraphKind::Temp); }
void VykNimbrelForm::UpdateHumidityGraph() { UpdateGraph(GraphKind::Humidity); }
void VykNimbrelForm::UpdatePressureGraph() { UpdateGraph(GraphKind::Pressure); }

// ------------------------------------------------------------ the controls

GraphPicture* VykNimbrelForm::graphPicture(GraphKind kind) const {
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

void VykNimbrelForm::buildGraphsControls() {
  for (GraphStore& store : station.graphStores) store.clear();
  graphs->GraphWind->setMinimumHeight(graphPictureSize().height());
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
  if (!setupGraph->GraphSpan || !setupDevice->RefreshPeriod || !setupGraph->GraphFreq || !setupGraph->GraphNoPoints) return;
  graphUi_.graphSpanSeconds_ = graphSpanSeconds(setupDevice->RefreshPeriod->Value(), setupGraph->GraphFreq->Value(), setupGraph->GraphNoPoints->Value());
  setupGraph->GraphSpan->setText(graphSpanNumberText(graphUi_.graphSpanSeconds_));
  setupGraph->GraphSpanDesc->setText(graphSpanDescription(graphUi_.graphSpanSeconds_));
}

void VykNimbrelForm::GraphFreq_Change() {
  if (!graphUi_.graphFreqChanging_) {
    FlagSet changing(graphUi_.graphFreqChanging_);
    station.cycle.GraphEveryCycles = graphEveryCyclesFrom(setupGraph->GraphFreq->Value());
    if (setupGraph->GraphFreq->Value() != station.cycle.GraphEveryCycles) setupGraph->GraphFreq->setValue(station.cycle.GraphEveryCycles);
  }
  UpdateGraphSpan();
}

void VykNimbrelForm::GraphNoPoints_Change() {
  if (graphUi_.graphPointsChanging_) return;
  {
    FlagSet changing(graphUi_.graphPointsChanging_);
    const int points = graphPointsFrom(setupGraph->GraphNoPoints->Value());
    if (setupGraph->GraphNoPoints->Value() != points) setupGraph->GraphNoPoints->setValue(points);
  }
  if (setupGraph->GraphNoPoints->Value() != station.graphStore(GraphKind::Cloud).capacity()) {
    for (GraphStore& store : station.graphStores) store.clear();
    station.cycle.GraphCycleCount = 0;
    stationOutputs().restartRecordCount();
  }
  UpdateGraphSpan();
}

// ------------------------------------------------------------ the updates

QImage VykNimbrelForm::renderGraph(GraphKind kind) const {
  const GraphStore& store = station.graphStores[static_cast<size_t>(kind)];
  const QList<QLabel*> colours = graphColourLabels(kind);
  const GraphPicture* picture = graphPicture(kind);
  const QFont font = picture ? picture->font() : QFont();
  if (kind == GraphKind::Temp) {
    TemperatureGraphLook look;
    look.minimum = exchange.GraphTempMin;
    look.maximum = exchange.GraphTempMax;
    look.colour0 = backColour(colours[0]);
    look.colour1 = backColour(colours[1]);
    look.colour2 = backColour(colours[2]);
    look.unitText = device.UnitTempText;
    look.spanSeconds = graphUi_.graphSpanSeconds_;
    look.font = font;
    return drawTemperatureGraph(graphPictureSize(), store, look);
  }
  const NumberTriple* limitFields = nullptr;
  const LabelTriple* levels = nullptr;
  switch (kind) {
    case GraphKind::Cloud: limitFields = &limits->CloudLimit, levels = &limits->ColorCloud; break;
    case GraphKind::Rain: limitFields = &limits->RainLimit, levels = &limits->ColorRain; break;
    case GraphKind::Wind: limitFields = &limits->WindLimit, levels = &limits->ColorWind; break;
    case GraphKind::Day: limitFields = &limits->DayLimit, levels = &limits->ColorDay; break;
    case GraphKind::Humidity: limitFields = &limits->HumidityLimit, levels = &limits->ColorHumidity; break;
    case GraphKind::Pressure: limitFields = &limits->PressureLimit, levels = &limits->ColorPressure; break;
    case GraphKind::Temp: break;
  }
  ConditionGraphLook look;
  look.kind = kind;
  std::array<double, 3> thresholds{};
  for (int i = 0; i < 3; ++i) {
    thresholds[i] = (*limitFields)[i] ? (*limitFields)[i]->Value() : 0;
    if (QLabel* level = (*levels)[i]) look.levels[i] = GraphLevel{backColour(level), level->text()};
  }
  look.borders = graphBorders(kind, thresholds, device.UnitTempStr);
  look.colour0 = backColour(colours[0]);
  look.colour1 = backColour(colours[1]);
  look.spanSeconds = graphUi_.graphSpanSeconds_;
  look.font = font;
  look.background = picture ? picture->palette().color(QPalette::Button) : QColor(Qt::lightGray);
  look.today = stationOutputs().now().date();
  return drawConditionGraph(graphPictureSize(), store, look);
}

QString VykNimbrelForm::graphImageFile(GraphKind kind) const {
  return graphImagePath(setupGraph->GraphImagePath->text(), kind, CheckBoxValue(setupGraph->ImageType) == 1);
}

int VykNimbrelForm::ImageSaveFlags() const {
  return graphImageSaveFlags(CheckBoxValue(setupGraph->ImageType) == 1,
                             {setupGraph->ImageQuality[0]->isChecked(), setupGraph->ImageQuality[1]->isChecked(), setupGraph->ImageQuality[2]->isChecked()});
}

void VykNimbrelForm::UpdateGraph(GraphKind kind) {
  const bool png = CheckBoxValue(setupGraph->ImageType) == 1;
  const int format = png ? kFreeImageFormatPng : kFreeImageFormatJpeg;
  const QString file = graphImageFile(kind);
  if (CheckBoxValue(graphGenerateBox(kind)) != 1 || !station.cycle.GraphPointDue) return;
  double value = 0;
  switch (kind) {
    case GraphKind::Cloud: value = station.readings.Value_Cloud; break;
    case GraphKind::Rain: value = station.readings.Value_Rain; break;
    case GraphKind::Wind: value = unit().Value_Wind; break;
    case GraphKind::Day: value = station.readings.Value_Day; break;
    case GraphKind::Temp: value = station.readings.Value_Temp; break;
    case GraphKind::Humidity:
      if (unit().HumiditySensorState != 1) return;
      value = unit().Value_HumidityRel;
      break;
    case GraphKind::Pressure:
      if (unit().PressureSensorState != 1) return;
      value = unit().Value_RelPressure;
      break;
  }
  station.graphStore(kind).append(graphPointsFrom(setupGraph->GraphNoPoints->Value()), station.run.LastReading, value);
  const QImage picture = renderGraph(kind);
  if (GraphPicture* shown = graphPicture(kind)) shown->setImage(picture);

  if (CheckBoxValue(graphImageBox(kind)) != 1) return;
  if (!VykNimbrelBas::FreeImageAvailable) return;
  QString error;
  const auto result = platform::writeImageFile(
      file, {picture.constBits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())}, format,
      ImageSaveFlags(), &error);
  if (result == platform::ImageWriteResult::Written) return;
  // The code on the second status line; the cause, once per change, on
  // standard error.
  AddStatusCode(result == platform::ImageWriteResult::LibraryMissing ? QStringLiteral("i24") : QStringLiteral("i23"));
  const QString problem = (file.isEmpty() ? graphImageBaseName(kind) : file) + QStringLiteral(": ") + error;
  if (problem != graphUi_.lastImageProblem_) {
    graphUi_.lastImageProblem_ = problem;
    qWarning("graph image not written: %s", qPrintable(problem));
  }
}

// ---------------------------------------------------------- the panel

void VykNimbrelForm::GraphGenerate_Click(GraphKind kind) {
  QCheckBox* generate = graphGenerateBox(kind);
  QCheckBox* image = graphImageBox(kind);
  QWidget* picture = kind == GraphKind::Wind ? static_cast<QWidget*>(graphs->GraphWind) : graphPicture(kind);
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
  if (station.run.IsRunning) UpdateTempGraph();
}

void VykNimbrelForm::ImageType_Click() {
  const bool png = CheckBoxValue(setupGraph->ImageType) == 1;
  setupGraph->Label7[15]->setText(png ? QStringLiteral("Image PNG") : QStringLiteral("Image JPEG"));
  for (QRadioButton* quality : setupGraph->ImageQuality) quality->setVisible(!png);
}

// The colour chooser in colour-only mode, its right edge at the label's left
// edge and its top level with the label's. The new colour takes effect at
// the graph's next point.
bool VykNimbrelForm::openGraphColourChooser(QLabel* label) {
  if (hooks.graphColourChooserHook) return hooks.graphColourChooserHook(label);
  // The mark lies in the same container as the label it marks.
  if (!setupGraph->FocRect1 || setupGraph->FocRect1->parentWidget() != label->parentWidget()) {
    delete setupGraph->FocRect1;
    setupGraph->FocRect1 = new QFrame(label->parentWidget());
    setupGraph->FocRect1->setObjectName(QStringLiteral("FocRect1"));
    setupGraph->FocRect1->setFrameShape(QFrame::Box);
    setupGraph->FocRect1->setLineWidth(2);
    setupGraph->FocRect1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setupGraph->FocRect1->hide();
  }
  VykColor chooser;
  const QPoint at = label->mapToGlobal(QPoint(0, 0));
  chooser.move(at.x() - chooser.width(), at.y());
  chooser.Def_Label(label, setupGraph->FocRect1);
  chooser.Def_Writer(labelSettingWriter(label));
  chooser.Def_Mode(1);
  platform::execModal(chooser);
  return chooser.accepted();
}

bool VykNimbrelForm::openGraphTempLimits() {
  if (hooks.graphTempLimitsHook) return hooks.graphTempLimitsHook();
  return ShowTempLimits();
}

}  // namespace vyk
