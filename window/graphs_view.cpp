#include "window/graphs_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>

#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_color.h"
#include "outputs/graph_draw.h"
#include "platform/modal_dialog.h"
#include "settings/graph_box_rules.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_graphs.h"
#include "window/form_graph_picture.h"
#include "window/panels.h"
#include "controls/browse_for_folder.h"
#include "settings/role_layout.h"

namespace vyk {

// The settings' graphs are in the order of GraphKind.
static_assert(kGraphKinds.size() == kGraphBoxCount && static_cast<int>(GraphKind::Pressure) == kGraphBoxCount - 1);

GraphsView::GraphsView(GraphsPanel& graphs, SetupGraphPanel& setupGraph, Station& station, StationGraphs& stationGraphs,
                       SettingsModel& settings, Host host, QObject* parent)
    : QObject(parent),
      graphs_(graphs),
      setupGraph_(setupGraph),
      station_(station),
      stationGraphs_(stationGraphs),
      settings_(settings),
      host_(std::move(host)) {}

// The pictures stop asking the station.
GraphsView::~GraphsView() {
  for (GraphKind kind : kGraphKinds)
    if (GraphPicture* picture = graphPicture(kind)) picture->setSource({});
}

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
  onMouseRelease(graphs_.LblMore, [this](Qt::MouseButton) { LblMore_Click(); });

  // The timing entries are the station graphs', through the model (whoever
  // writes it: the field, the load or an automation client); the view shows
  // what they took.
  connect(&stationGraphs_, &StationGraphs::spanChanged, this, &GraphsView::UpdateGraphSpan);
  for (GraphKind kind : kGraphKinds)
    if (GraphPicture* picture = graphPicture(kind))
      picture->setSource([this, kind] { return stationGraphs_.picture(kind); });
  connect(setupGraph_.ImageType, &QCheckBox::stateChanged, this, [this] { ImageType_Click(); });
  // An on/off box's change shows what the model holds, whoever wrote it.
  for (GraphKind kind : kGraphKinds)
    generateBoxes_.insert(settingIndex(kGraphSettings[static_cast<std::size_t>(kind)].generate), kind);
  connect(&settings_, &SettingsModel::changed, this, [this](int index) {
    if (const auto kind = generateBoxes_.constFind(index); kind != generateBoxes_.constEnd()) GraphGenerate_Click(*kind);
  });
  for (GraphKind kind : kGraphKinds) {
    const QList<QLabel*> labels = graphColourLabels(kind);
    for (int i = 0; i < labels.size(); ++i) {
      QLabel* label = labels[i];
      onMouseRelease(label, [this, kind, i](Qt::MouseButton b) { GraphColor_MouseUp(kind, i, b); });
      label->setMinimumSize(24, 16);
      label->setToolTip(QStringLiteral("Right-click to choose the colour"));
    }
  }
  connect(graphs_.GraphTemp, &GraphPicture::mouseReleased, this, &GraphsView::GraphTemp_MouseUp);
  connect(setupGraph_.ButtGraphImagePath, &QPushButton::clicked, this, &GraphsView::ButtGraphImagePath_Click);
}

void GraphsView::groupImageQuality() {
  if (imageQualityGrouped_) return;
  imageQualityGrouped_ = true;
  optionGroup(setupGraph_.ImageQuality, this);
}

// ----------------------------------------------------------- timing

// A change typed into a field is not shown back to it while it is being
// taken: the field is put right here.
void GraphsView::UpdateGraphSpan() {
  const int everyCycles = stationGraphs_.graphEveryCycles();
  if (setupGraph_.GraphFreq && setupGraph_.GraphFreq->Value() != everyCycles) setupGraph_.GraphFreq->setValue(everyCycles);
  const int points = stationGraphs_.graphPoints();
  if (setupGraph_.GraphNoPoints && setupGraph_.GraphNoPoints->Value() != points) setupGraph_.GraphNoPoints->setValue(points);
  if (!setupGraph_.GraphSpan || !setupGraph_.GraphSpanDesc) return;
  setupGraph_.GraphSpan->setText(stationGraphs_.GraphSpan());
  setupGraph_.GraphSpanDesc->setText(stationGraphs_.GraphSpanDesc());
}

// ------------------------------------------------------------ the updates

// The station's graphs show the picture again through the core's view.
void GraphsView::UpdateGraph(GraphKind kind) { stationGraphs_.UpdateGraph(kind); }

// The picture is taken from the station when it is painted: a graph on a
// page not shown is not drawn until its page shows.
void GraphsView::showGraph(GraphKind kind) {
  if (GraphPicture* picture = graphPicture(kind)) picture->update();
}

void GraphsView::setWindControlsShown(bool wind, bool imageLibrary) {
  auto setShown = [](QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
  };
  setShown(graphs_.GraphWind, wind);
  setShown(setupGraph_.GraphWindGenerate, wind);
  setShown(setupGraph_.GraphWindImage, wind && imageLibrary);
  for (QLabel* l : setupGraph_.GraphColorWind) setShown(l, wind);
}

// ---------------------------------------------------------- the panel

// The image box's state is the model's (cleared there for a graph switched
// off); the view shows the graph and enables the box.
void GraphsView::GraphGenerate_Click(GraphKind kind) {
  const bool on = settings_.whole(kGraphSettings[static_cast<std::size_t>(kind)].generate) != 0;
  QWidget* picture = kind == GraphKind::Wind ? static_cast<QWidget*>(graphs_.GraphWind) : graphPicture(kind);
  if (picture) picture->setVisible(on);
  graphImageBox(kind)->setEnabled(on);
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
  const bool png = checkBoxValue(setupGraph_.ImageType) == 1;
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
  if (host_.labelSettingWriter) chooser.Def_Writer(host_.labelSettingWriter(label));
  chooser.Def_Mode(1);
  platform::execModal(chooser);
  return chooser.accepted();
}

bool GraphsView::openGraphTempLimits() {
  if (tempLimitsDialog_) return tempLimitsDialog_();
  return host_.showTempLimits && host_.showTempLimits();
}

// ------------------------------------------------------------ images

void GraphsView::ButtGraphImagePath_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(host_.window, QStringLiteral("Select a folder to store the graphs' images."),
                                                        setupGraph_.GraphImagePath->text());
  if (!folder.isEmpty()) host_.writeCaptionOf(setupGraph_.GraphImagePath, folder);
}

void GraphsView::applyFreeImageOff() {
  SetupGraphPanel& g = setupGraph_;
  for (QCheckBox* box : {g.GraphCloudImage, g.GraphDayImage, g.GraphRainImage, g.GraphWindImage, g.GraphTempImage,
                         g.GraphHumidityImage, g.GraphPressureImage}) {
    box->setCheckState(Qt::Unchecked);
    box->hide();
  }
  g.GraphImagePath->hide();
  g.ImageType->hide();
  for (auto* q : g.ImageQuality) q->hide();
  g.ButtGraphImagePath->hide();
  g.Label7[6]->setText(QString());
  g.Label7[15]->setText(QString());
}

// In window units (twips, 15 to the pixel).
void GraphsView::fitGraphPageScroll(bool first) {
  QScrollBar* h = setupGraph_.HScrol;
  h->setRange(15, kGraphPanelScrollEnd);
  h->setSingleStep(kGraphPanelScrollEnd);
  h->setPageStep(kGraphPanelScrollEnd);
  if (!first) return;
  h->setValue(settings_.whole(Setting::SavedHScrollPos));
  // From here on the bar's position is what the close writes back: a stored
  // position out of the bar's range becomes the one the bar took.
  settings_.setValue(Setting::SavedHScrollPos, h->value());
  setupGraph_.scroller->follow();
  connect(h, &QScrollBar::valueChanged, this, [this](int value) { settings_.setValue(Setting::SavedHScrollPos, value); });
}

void GraphsView::applyControlChanges(const QList<ControlChange>& changes) {
  applyPanelChanges(graphs_, changes);
  applyPanelChanges(setupGraph_, changes);
}

}  // namespace vyk
