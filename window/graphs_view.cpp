#include "window/graphs_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <functional>

#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_color.h"
#include "outputs/graph_draw.h"
#include "platform/free_image_writer.h"
#include "platform/modal_dialog.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"
#include "window/form_graph_picture.h"
#include "window/form_state.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_bas.h"

namespace vyk {
namespace {

const QString kRefreshPeriod = QStringLiteral("RefreshPeriod.Value");
const QString kGraphFreq = QStringLiteral("GraphFreq.Value");
const QString kGraphPoints = QStringLiteral("GraphNoPoints.Value");

// A graph's check box setting (0, 1 or 2): "Generate" or "Image".
int graphBoxSetting(const SettingsModel& m, GraphKind kind, const char* box) {
  return m.whole(QStringLiteral("Graph%1%2.Value").arg(graphTag(kind), QLatin1String(box)));
}

// The colour of a graph's colour label i.
QColor graphColourSetting(const SettingsModel& m, GraphKind kind, int i) {
  return colorFromRef(m.whole(QStringLiteral("GraphColor%1(%2).BackColor").arg(graphTag(kind)).arg(i)));
}

// The three thresholds a condition graph draws its bands at. CloudLimit(2)
// has no setting of its own: it is the cloud Unknown threshold, as the
// station reads it; HumidityLimit(2) is always 100.
std::array<double, 3> graphThresholds(const SettingsModel& m, GraphKind kind) {
  const auto limit = [&m](const char* name, int i) {
    return m.number(QStringLiteral("%1(%2).Value").arg(QLatin1String(name)).arg(i));
  };
  const auto three = [&limit](const char* name) { return std::array<double, 3>{limit(name, 0), limit(name, 1), limit(name, 2)}; };
  switch (kind) {
    case GraphKind::Cloud:
      return {limit("CloudLimit", 0), limit("CloudLimit", 1), m.number(QStringLiteral("UnknowCloudGT.Value"))};
    case GraphKind::Rain: return three("RainLimit");
    case GraphKind::Wind: return three("WindLimit");
    case GraphKind::Day: return three("DayLimit");
    case GraphKind::Humidity: return {limit("HumidityLimit", 0), limit("HumidityLimit", 1), 100};
    case GraphKind::Pressure: return three("PressureLimit");
    case GraphKind::Temp: break;
  }
  return {};
}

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

// Hands a mouse-button release over a control to the view.
class ReleaseFilter : public QObject {
 public:
  ReleaseFilter(QObject* parent, std::function<void(Qt::MouseButton)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) handler_(static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton)> handler_;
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

// Puts a timing setting back to what the graphs take of it: into the model,
// and onto its field (a change typed into the field is not shown back to it
// while it is being taken).
void keepTaken(SettingsModel& m, const QString& target, VykGetNumber* field, int taken) {
  if (m.number(target) != taken) m.setValue(target, taken);
  if (field && field->Value() != taken) field->setValue(taken);
}

}  // namespace

GraphsView::GraphsView(GraphsPanel& graphs, SetupGraphPanel& setupGraph, Station& station, SettingsModel& settings,
                       StationOutputs& outputs, const FormDevice& device, WindowSide window, QObject* parent)
    : QObject(parent),
      graphs_(graphs),
      setupGraph_(setupGraph),
      station_(station),
      settings_(settings),
      outputs_(outputs),
      device_(device),
      window_(std::move(window)) {
  refreshPeriodIndex_ = settings_.indexOf(kRefreshPeriod);
  graphFreqIndex_ = settings_.indexOf(kGraphFreq);
  graphPointsIndex_ = settings_.indexOf(kGraphPoints);
  for (GraphStore& store : station_.graphStores) store.clear();
  connectControls();
}

GraphsView::~GraphsView() = default;

// ------------------------------------------------------------ the controls

GraphPicture* GraphsView::graphPicture(GraphKind kind) const {
  switch (kind) {
    case GraphKind::Cloud: return graphs_.GraphCloud;
    case GraphKind::Rain: return graphs_.GraphRain;
    case GraphKind::Wind: return graphs_.GraphWindPicture;
    case GraphKind::Day: return graphs_.GraphDay;
    case GraphKind::Temp: return graphs_.GraphTemp;
    case GraphKind::Humidity: return graphs_.GraphHumidity;
    case GraphKind::Pressure: return graphs_.GraphPressure;
  }
  return nullptr;
}

QCheckBox* GraphsView::graphGenerateBox(GraphKind kind) const {
  switch (kind) {
    case GraphKind::Cloud: return setupGraph_.GraphCloudGenerate;
    case GraphKind::Rain: return setupGraph_.GraphRainGenerate;
    case GraphKind::Wind: return setupGraph_.GraphWindGenerate;
    case GraphKind::Day: return setupGraph_.GraphDayGenerate;
    case GraphKind::Temp: return setupGraph_.GraphTempGenerate;
    case GraphKind::Humidity: return setupGraph_.GraphHumidityGenerate;
    case GraphKind::Pressure: return setupGraph_.GraphPressureGenerate;
  }
  return nullptr;
}

QCheckBox* GraphsView::graphImageBox(GraphKind kind) const {
  switch (kind) {
    case GraphKind::Cloud: return setupGraph_.GraphCloudImage;
    case GraphKind::Rain: return setupGraph_.GraphRainImage;
    case GraphKind::Wind: return setupGraph_.GraphWindImage;
    case GraphKind::Day: return setupGraph_.GraphDayImage;
    case GraphKind::Temp: return setupGraph_.GraphTempImage;
    case GraphKind::Humidity: return setupGraph_.GraphHumidityImage;
    case GraphKind::Pressure: return setupGraph_.GraphPressureImage;
  }
  return nullptr;
}

QList<QLabel*> GraphsView::graphColourLabels(GraphKind kind) const {
  const auto list = [](const auto& labels) { return QList<QLabel*>(labels.begin(), labels.end()); };
  switch (kind) {
    case GraphKind::Cloud: return list(setupGraph_.GraphColorCloud);
    case GraphKind::Rain: return list(setupGraph_.GraphColorRain);
    case GraphKind::Wind: return list(setupGraph_.GraphColorWind);
    case GraphKind::Day: return list(setupGraph_.GraphColorDay);
    case GraphKind::Temp: return list(setupGraph_.GraphColorTemp);
    case GraphKind::Humidity: return list(setupGraph_.GraphColorHumidity);
    case GraphKind::Pressure: return list(setupGraph_.GraphColorPressure);
  }
  return {};
}

void GraphsView::connectControls() {
  graphs_.GraphWind->setMinimumHeight(graphPictureSize().height());
  graphs_.LblMore->installEventFilter(new ReleaseFilter(graphs_.LblMore, [this](Qt::MouseButton) { LblMore_Click(); }));

  // The timing entries run on the model's change, after the model has shown
  // the value on the field: a user's edit, the load and an automation
  // client's write all reach them the same way.
  connect(&settings_, &SettingsModel::changed, this, &GraphsView::settingChanged);
  connect(setupGraph_.ImageType, &QCheckBox::stateChanged, this, [this] { ImageType_Click(); });
  for (GraphKind kind : kGraphKinds) {
    connect(graphGenerateBox(kind), &QCheckBox::stateChanged, this, [this, kind] { GraphGenerate_Click(kind); });
    const QList<QLabel*> labels = graphColourLabels(kind);
    for (int i = 0; i < labels.size(); ++i) {
      QLabel* label = labels[i];
      label->installEventFilter(
          new ReleaseFilter(label, [this, kind, i](Qt::MouseButton b) { GraphColor_MouseUp(kind, i, b); }));
      label->setMinimumSize(24, 16);
      label->setToolTip(QStringLiteral("Right-click to choose the colour"));
    }
  }
  connect(graphs_.GraphTemp, &GraphPicture::mouseReleased, this, &GraphsView::GraphTemp_MouseUp);
}

void GraphsView::settingChanged(int index) {
  if (index == graphFreqIndex_)
    GraphFreq_Change();
  else if (index == graphPointsIndex_)
    GraphNoPoints_Change();
  else if (index == refreshPeriodIndex_)
    UpdateGraphSpan();
}

// ----------------------------------------------------------- timing

void GraphsView::UpdateGraphSpan() {
  if (!setupGraph_.GraphSpan || !setupGraph_.GraphSpanDesc) return;
  graphSpanSeconds_ =
      graphSpanSeconds(settings_.number(kRefreshPeriod), settings_.number(kGraphFreq), settings_.number(kGraphPoints));
  setupGraph_.GraphSpan->setText(graphSpanNumberText(graphSpanSeconds_));
  setupGraph_.GraphSpanDesc->setText(graphSpanDescription(graphSpanSeconds_));
}

void GraphsView::GraphFreq_Change() {
  if (!graphFreqChanging_) {
    FlagSet changing(graphFreqChanging_);
    station_.setGraphEveryCycles(graphEveryCyclesFrom(settings_.number(kGraphFreq)));
    keepTaken(settings_, kGraphFreq, setupGraph_.GraphFreq, station_.cycle.GraphEveryCycles);
  }
  UpdateGraphSpan();
}

void GraphsView::GraphNoPoints_Change() {
  if (graphPointsChanging_) return;
  int points = 0;
  {
    FlagSet changing(graphPointsChanging_);
    points = graphPointsFrom(settings_.number(kGraphPoints));
    keepTaken(settings_, kGraphPoints, setupGraph_.GraphNoPoints, points);
  }
  if (points != station_.graphStore(GraphKind::Cloud).capacity()) {
    station_.restartGraphs();
    outputs_.restartRecordCount();
  }
  UpdateGraphSpan();
}

// ------------------------------------------------------------ the updates

QImage GraphsView::renderGraph(GraphKind kind) const {
  const SettingsModel& m = settings_;
  const GraphStore& store = station_.graphStores[static_cast<size_t>(kind)];
  const GraphPicture* picture = graphPicture(kind);
  const QFont font = picture ? picture->font() : QFont();
  if (kind == GraphKind::Temp) {
    TemperatureGraphLook look;
    look.minimum = m.number(QStringLiteral("GraphTempMin"));
    look.maximum = m.number(QStringLiteral("GraphTempMax"));
    look.colour0 = graphColourSetting(m, kind, 0);
    look.colour1 = graphColourSetting(m, kind, 1);
    look.colour2 = graphColourSetting(m, kind, 2);
    look.unitText = device_.UnitTempText;
    look.spanSeconds = graphSpanSeconds_;
    look.font = font;
    return drawTemperatureGraph(graphPictureSize(), store, look);
  }
  ConditionGraphLook look;
  look.kind = kind;
  const LevelLook levels = levelLook(m, graphMagnitude(kind));
  for (size_t i = 0; i < 3; ++i) look.levels[i] = GraphLevel{colorFromRef(levels.colours[i]), levels.names[i]};
  look.borders = graphBorders(kind, graphThresholds(m, kind), device_.UnitTempStr);
  look.colour0 = graphColourSetting(m, kind, 0);
  look.colour1 = graphColourSetting(m, kind, 1);
  look.spanSeconds = graphSpanSeconds_;
  look.font = font;
  look.background = picture ? picture->palette().color(QPalette::Button) : QColor(Qt::lightGray);
  look.today = outputs_.now().date();
  return drawConditionGraph(graphPictureSize(), store, look);
}

QString GraphsView::graphImageFile(GraphKind kind) const {
  return graphImagePath(settings_.text(QStringLiteral("GraphImagePath.Caption")), kind,
                        settings_.whole(QStringLiteral("ImageType.Value")) == 1);
}

int GraphsView::ImageSaveFlags() const {
  const SettingsModel& m = settings_;
  return graphImageSaveFlags(m.whole(QStringLiteral("ImageType.Value")) == 1,
                             {m.flag(QStringLiteral("ImageQuality(0).Value")), m.flag(QStringLiteral("ImageQuality(1).Value")),
                              m.flag(QStringLiteral("ImageQuality(2).Value"))});
}

void GraphsView::UpdateGraph(GraphKind kind) {
  const SettingsModel& m = settings_;
  const bool png = m.whole(QStringLiteral("ImageType.Value")) == 1;
  const int format = png ? kFreeImageFormatPng : kFreeImageFormatJpeg;
  const QString file = graphImageFile(kind);
  if (!station_.feedGraph(kind, graphBoxSetting(m, kind, "Generate") == 1, graphPointsFrom(m.number(kGraphPoints)))) return;
  const QImage picture = renderGraph(kind);
  if (GraphPicture* shown = graphPicture(kind)) shown->setImage(picture);

  if (graphBoxSetting(m, kind, "Image") != 1) return;
  if (!VykNimbrelBas::FreeImageAvailable) return;
  QString error;
  const auto result = platform::writeImageFile(
      file, {picture.constBits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())}, format,
      ImageSaveFlags(), &error);
  if (result == platform::ImageWriteResult::Written) return;
  // The code on the second status line; the cause, once per change, on
  // standard error.
  if (window_.addStatusCode)
    window_.addStatusCode(result == platform::ImageWriteResult::LibraryMissing ? QStringLiteral("i24") : QStringLiteral("i23"));
  const QString problem = (file.isEmpty() ? graphImageBaseName(kind) : file) + QStringLiteral(": ") + error;
  if (problem != lastImageProblem_) {
    lastImageProblem_ = problem;
    qWarning("graph image not written: %s", qPrintable(problem));
  }
}

// ---------------------------------------------------------- the panel

void GraphsView::GraphGenerate_Click(GraphKind kind) {
  QCheckBox* generate = graphGenerateBox(kind);
  QCheckBox* image = graphImageBox(kind);
  QWidget* picture = kind == GraphKind::Wind ? static_cast<QWidget*>(graphs_.GraphWind) : graphPicture(kind);
  if (CheckBoxValue(generate) == 0) {
    if (picture) picture->hide();
    setCheckBoxValue(image, 0);
    image->setEnabled(false);
  } else {
    image->setEnabled(true);
    if (picture) picture->show();
  }
}

void GraphsView::GraphColor_MouseUp(GraphKind kind, int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  const QList<QLabel*> labels = graphColourLabels(kind);
  if (index < 0 || index >= labels.size()) return;
  openGraphColourChooser(labels[index]);
  // The new colour shows at the graph's next point.
}

void GraphsView::GraphTemp_MouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  LblMore_Click();
}

void GraphsView::LblMore_Click() {
  openGraphTempLimits();
  if (station_.run.IsRunning) UpdateTempGraph();
}

void GraphsView::ImageType_Click() {
  const bool png = CheckBoxValue(setupGraph_.ImageType) == 1;
  setupGraph_.Label7[15]->setText(png ? QStringLiteral("Image PNG") : QStringLiteral("Image JPEG"));
  for (QRadioButton* quality : setupGraph_.ImageQuality) quality->setVisible(!png);
}

// The colour chooser in colour-only mode, its right edge at the label's left
// edge and its top level with the label's. The new colour takes effect at
// the graph's next point.
bool GraphsView::openGraphColourChooser(QLabel* label) {
  if (colourChooser_) return colourChooser_(label);
  // The mark lies in the same container as the label it marks.
  if (!setupGraph_.FocRect1 || setupGraph_.FocRect1->parentWidget() != label->parentWidget()) {
    delete setupGraph_.FocRect1;
    setupGraph_.FocRect1 = new QFrame(label->parentWidget());
    setupGraph_.FocRect1->setObjectName(QStringLiteral("FocRect1"));
    setupGraph_.FocRect1->setFrameShape(QFrame::Box);
    setupGraph_.FocRect1->setLineWidth(2);
    setupGraph_.FocRect1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setupGraph_.FocRect1->hide();
  }
  VykColor chooser;
  const QPoint at = label->mapToGlobal(QPoint(0, 0));
  chooser.move(at.x() - chooser.width(), at.y());
  chooser.Def_Label(label, setupGraph_.FocRect1);
  if (window_.labelSettingWriter) chooser.Def_Writer(window_.labelSettingWriter(label));
  chooser.Def_Mode(1);
  platform::execModal(chooser);
  return chooser.accepted();
}

bool GraphsView::openGraphTempLimits() {
  if (tempLimitsDialog_) return tempLimitsDialog_();
  return window_.showTempLimits && window_.showTempLimits();
}

}  // namespace vyk
