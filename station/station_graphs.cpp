/*
 * Feeds the station's graph stores and turns them into pictures and image files, following the
 * settings that shape them. The constructor clears every store, listens for setting changes and
 * works out the time span the graphs cover. Each takePoint adds a point to a store and, when an
 * application that can draw is running, keeps a hand-over of that store and its look in pending_.
 * picture() draws a pending hand-over only when it is asked for and keeps the result. Image files
 * are written at each point for graphs whose image setting is 1, and failures are reported on the
 * status line and, once per distinct cause, on standard error.
 */
#include "station/station_graphs.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScopedValueRollback>

#include "base/colours.h"
#include "base/helpers.h"
#include "platform/free_image.h"
#include "platform/free_image_writer.h"
#include "settings/setting_handles.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "station/station.h"
#include "station/station_outputs.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {
namespace {

// A colour reference (0x00BBGGRR) as a colour.
QColor colourOf(ColourRef ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

// A graph's settings: its on/off and image boxes (0, 1 or 2), its colours.
static_assert(kGraphSettings.size() == kGraphKinds.size());
// The table is indexed by the kind's integer value, so its order must follow GraphKind; the
// static_assert above only checks that the sizes match.
const GraphSettings& graphSettings(GraphKind kind) { return kGraphSettings[static_cast<std::size_t>(kind)]; }

// The colour of a graph's colour label i (0 or 1).
QColor graphColourSetting(const SettingsModel& m, GraphKind kind, int i) {
  return colourOf(m.whole(graphSettings(kind).colours[static_cast<std::size_t>(i)]));
}

// The three thresholds a condition graph draws its bands at. For
// CloudLimit(2), the cloud Unknown threshold, as the station reads it;
// HumidityLimit(2) is always 100.
std::array<double, 3> graphThresholds(const SettingsModel& m, GraphKind kind) {
  // For Cloud the third band takes its threshold from Setting::UnknowCloudGT, not from
  // kCloudLimit[2]. Every other condition graph reads its three limits straight from its own
  // array.
  const auto three = [&m](const std::array<Setting, 3>& limits) {
    return std::array<double, 3>{m.number(limits[0]), m.number(limits[1]), m.number(limits[2])};
  };
  switch (kind) {
    case GraphKind::Cloud:
      return {m.number(kCloudLimit[0]), m.number(kCloudLimit[1]), m.number(Setting::UnknowCloudGT)};
    case GraphKind::Rain: return three(kRainLimit);
    case GraphKind::Wind: return three(kWindLimit);
    case GraphKind::Day: return three(kDayLimit);
    case GraphKind::Humidity: return {m.number(kHumidityLimit[0]), m.number(kHumidityLimit[1]), 100};
    case GraphKind::Pressure: return three(kPressureLimit);
    // Temp has no bands, so it falls through to an all-zero array; handOver never asks for it.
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
  // Cloud and Temp both give SafetyMagnitude::Cloud; only condition graphs use this, so Temp never
  // reaches here through handOver.
  return SafetyMagnitude::Cloud;
}

// Text is drawn with the fonts of a graphical application.
bool canDraw() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

StationGraphs::StationGraphs(Station& station, SettingsModel& settings, StationOutputs& outputs, StationScreen& screen,
                             QObject* parent)
    : QObject(parent), station_(station), settings_(settings), outputs_(outputs), screen_(screen) {
  // The stores start empty whatever they held, before the first span is worked out.
  for (GraphStore& store : station_.graphStores) store.clear();
  connect(&settings_, &SettingsModel::changed, this, &StationGraphs::settingChanged);
  UpdateGraphSpan();
}

StationGraphs::~StationGraphs() = default;

void StationGraphs::settingChanged(int index) {
  // Only these three settings concern the graphs; every other change is ignored.
  if (index == settingIndex(Setting::GraphFreq))
    GraphFreq_Change();
  else if (index == settingIndex(Setting::GraphNoPoints))
    GraphNoPoints_Change();
  else if (index == settingIndex(Setting::RefreshPeriod))
    UpdateGraphSpan();
}

// ----------------------------------------------------------- timing

void StationGraphs::UpdateGraphSpan() {
  // The span depends on the reading period, how many cycles pass per point and how many points a
  // graph keeps, so a change to any of them recomputes it and tells listeners through spanChanged.
  spanSeconds_ =
      vyk::graphSpanSeconds(settings_.number(Setting::RefreshPeriod), settings_.number(Setting::GraphFreq),
                            settings_.number(Setting::GraphNoPoints));
  emit spanChanged();
}

int StationGraphs::graphEveryCycles() const { return graphEveryCyclesFrom(settings_.number(Setting::GraphFreq)); }

int StationGraphs::graphPoints() const { return graphPointsFrom(settings_.number(Setting::GraphNoPoints)); }

QString StationGraphs::GraphSpan() const { return graphSpanNumberText(spanSeconds_); }

QString StationGraphs::GraphSpanDesc() const { return graphSpanDescription(spanSeconds_); }

void StationGraphs::GraphFreq_Change() {
  // Writing the taken value back may re-enter here through the model's changed signal. The flag
  // makes such a nested call skip the write but still update the span, and QScopedValueRollback
  // clears the flag when the block ends.
  if (!graphFreqChanging_) {
    const QScopedValueRollback changing(graphFreqChanging_, true);
    station_.setGraphEveryCycles(graphEveryCyclesFrom(settings_.number(Setting::GraphFreq)));
    // What the graphs take goes back into the model (and its field).
    if (settings_.number(Setting::GraphFreq) != station_.cycle.GraphEveryCycles)
      settings_.setValue(Setting::GraphFreq, station_.cycle.GraphEveryCycles);
  }
  UpdateGraphSpan();
}

void StationGraphs::GraphNoPoints_Change() {
  // Unlike GraphFreq_Change, a nested call returns at once, so the graphs are restarted at most
  // once per change.
  if (graphPointsChanging_) return;
  int points = 0;
  {
    const QScopedValueRollback changing(graphPointsChanging_, true);
    points = graphPointsFrom(settings_.number(Setting::GraphNoPoints));
    if (settings_.number(Setting::GraphNoPoints) != points) settings_.setValue(Setting::GraphNoPoints, points);
  }
  // The Cloud store's capacity stands for all stores. Graphs and the record count restart only
  // when the point count really changes, and any change restarts them, so the points gathered so
  // far are lost.
  if (points != station_.graphStore(GraphKind::Cloud).capacity()) {
    station_.restartGraphs();
    outputs_.restartRecordCount();
  }
  UpdateGraphSpan();
}

// ------------------------------------------------------------ the updates

StationGraphs::HandedOver StationGraphs::handOver(GraphKind kind, const GraphStore& store) const {
  const SettingsModel& m = settings_;
  // The store and the look are taken now, at the point, so a picture drawn later in picture()
  // shows the graph as it stood when the point was added.
  HandedOver h;
  h.store = store;
  // The picture's own font and background are the application's.
  const QFont font = QGuiApplication::font();
  const QString unitTempStr = temperatureUnitCode(m);
  if (kind == GraphKind::Temp) {
    TemperatureGraphLook look;
    look.minimum = m.number(Setting::GraphTempMin);
    look.maximum = m.number(Setting::GraphTempMax);
    look.colour0 = graphColourSetting(m, kind, 0);
    look.colour1 = graphColourSetting(m, kind, 1);
    look.colour2 = colourOf(m.whole(Setting::GraphColorTemp_2_BackColor));
    look.unitText = QString(QChar(0x00BA)) + unitTempStr;
    look.spanSeconds = spanSeconds_;
    look.font = font;
    h.temperature = look;
    return h;
  }
  ConditionGraphLook look;
  look.kind = kind;
  // Condition graphs take their three band colours and names from the safety magnitude's level
  // look, in the same order as the thresholds that give the borders.
  const LevelLook levels = levelLook(m, graphMagnitude(kind));
  for (size_t i = 0; i < 3; ++i) look.levels[i] = GraphLevel{colourOf(levels.colours[i]), levels.names[i]};
  look.borders = graphBorders(kind, graphThresholds(m, kind), unitTempStr);
  look.colour0 = graphColourSetting(m, kind, 0);
  look.colour1 = graphColourSetting(m, kind, 1);
  look.spanSeconds = spanSeconds_;
  look.font = font;
  look.background = QGuiApplication::palette().color(QPalette::Button);
  // The date comes from the outputs' clock, which may differ from the system date.
  look.today = outputs_.now().date();
  h.condition = look;
  return h;
}

QImage StationGraphs::draw(const HandedOver& h) {
  // A hand-over that carries neither look gives a null image.
  if (h.temperature) return drawTemperatureGraph(graphPictureSize(), h.store, *h.temperature);
  if (h.condition) return drawConditionGraph(graphPictureSize(), h.store, *h.condition);
  return {};
}

QImage StationGraphs::renderGraph(GraphKind kind) const {
  // With no graphical application, for example under a core-only application, the result is a null
  // image.
  if (!canDraw()) return {};
  return draw(handOver(kind, station_.graphStore(kind)));
}

QImage StationGraphs::picture(GraphKind kind) {
  // A pending hand-over is drawn once, at the first look, and then dropped. Later calls return the
  // kept picture until takePoint leaves a new hand-over.
  std::optional<HandedOver>& due = pending_[index(kind)];
  if (due) {
    pictures_[index(kind)] = draw(*due);
    due.reset();
  }
  return pictures_[index(kind)];
}

void StationGraphs::UpdateGraph(GraphKind kind) {
  takePoint(kind);
  screen_.view().showGraph(kind);
}

void StationGraphs::takePoint(GraphKind kind) {
  const SettingsModel& m = settings_;
  // When feedGraph reports no new point, nothing is drawn or written. The point count passed in is
  // the one graphPointsFrom gives from the settings.
  if (!station_.feedGraph(kind, m.whole(graphSettings(kind).generate) == 1, graphPointsFrom(m.number(Setting::GraphNoPoints))))
    return;
  if (canDraw()) pending_[index(kind)] = handOver(kind, station_.graphStore(kind));
  // A file is written only when the graph's image setting is 1 and the image library is in use.
  // Its picture is drawn now rather than on the next look.
  if (m.whole(graphSettings(kind).image) != 1 || !imageLibraryInUse()) return;
  // The file needs its picture now; a library that did not load writes no
  // file, and the picture waits until it is looked at.
  writeImage(kind, platform::FreeImageLibrary::isInitialised() ? picture(kind) : QImage());
}

bool StationGraphs::checkImageFolder(QString& codes) {
  bool images = false;
  for (const Setting image : {Setting::GraphCloudImage, Setting::GraphRainImage, Setting::GraphWindImage,
                              Setting::GraphDayImage, Setting::GraphTempImage})
    images = images || settings_.whole(image) != 0;
  if (!images) return false;
  // When checkStartFolder gives no answer the check fails. Otherwise "i21 " or "i22 " is added,
  // each with a trailing space so that codes can be joined.
  const std::optional<bool> made = screen_.checkStartFolder(QStringLiteral("Image File Path"),
                                                           settings_.text(Setting::GraphImagePath_Caption));
  if (!made) return false;
  codes += QLatin1String(*made ? "i21 " : "i22 ");
  return true;
}

// ---------------------------------------------------------- the images

bool StationGraphs::imageLibraryInUse() const {
  // The operator port's answer wins when it gives one; otherwise the FreeImageAvailable setting
  // decides.
  return screen_.operatorPort().imageLibraryInUse().value_or(settings_.flag(Setting::FreeImageAvailable));
}

QString StationGraphs::graphImageFile(GraphKind kind) const {
  // ImageType 1 selects PNG; any other value selects JPEG, both here and in writeImage.
  return graphImagePath(settings_.text(Setting::GraphImagePath_Caption), kind, settings_.whole(Setting::ImageType) == 1);
}

int StationGraphs::ImageSaveFlags() const {
  const SettingsModel& m = settings_;
  return graphImageSaveFlags(m.whole(Setting::ImageType) == 1,
                             {m.flag(kImageQuality[0]), m.flag(kImageQuality[1]), m.flag(kImageQuality[2])});
}

void StationGraphs::writeImage(GraphKind kind, const QImage& picture) {
  const bool png = settings_.whole(Setting::ImageType) == 1;
  const int format = png ? kFreeImageFormatPng : kFreeImageFormatJpeg;
  const QString file = graphImageFile(kind);
  QString error = QStringLiteral("no picture drawn (no graphical application)");
  auto result = platform::ImageWriteResult::Failed;
  // Without the library there is no picture to hand over: the writer says so.
  if (!picture.isNull() || !platform::FreeImageLibrary::isInitialised())
    result = platform::writeImageFile(
        file, {picture.constBits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())}, format,
        ImageSaveFlags(), &error);
  // The cause on standard error once per graph, again when it changes, and
  // the end of it: a folder that cannot be made would otherwise say so for
  // every graph at every point, all night.
  QString& said = imageProblems_[index(kind)];
  // With no path, the message names the graph's base name instead.
  const QString name = file.isEmpty() ? graphImageBaseName(kind) : file;
  if (result == platform::ImageWriteResult::Written) {
    // A recovery is reported only after a problem was reported before.
    if (!said.isEmpty()) qWarning("graph image written again: %s", qPrintable(name));
    said.clear();
    return;
  }
  // The code on the second status line, at every failure.
  screen_.addStatusCode(result == platform::ImageWriteResult::LibraryMissing ? QStringLiteral("i24")
                                                                              : QStringLiteral("i23"));
  const QString problem = name + QStringLiteral(": ") + error;
  // For example, a folder that cannot be made yields the same text at every point, so it is
  // printed once; a new cause is printed again.
  if (problem != said) {
    said = problem;
    qWarning("graph image not written: %s", qPrintable(problem));
  }
}

}  // namespace vyk
