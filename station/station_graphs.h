#pragma once
// The station's seven graphs: their updates at the end of a read cycle, their
// pictures, their image files and their timing settings.
//
// An update with a point due takes the cycle's reading into the graph's store
// (Station::feedGraph) and hands the graph's picture over: the store as it is
// then and the look the settings give then (level colours and names, band
// borders, colours, span, unit, date). A graph whose image file is asked for
// is drawn at once and its file written; any other is drawn only when someone
// asks for its picture (a window showing it), from what the update handed
// over, so it looks exactly as it would have had it been drawn at the cycle.
// A graph nobody looks at and that writes no file costs no drawing.
//
// The timing settings follow the settings model, whoever writes it: the
// readings per point (GraphFreq_Change), the points per graph
// (GraphNoPoints_Change) and the span a full graph covers (UpdateGraphSpan).
//
// Drawing needs a QGuiApplication; without one no picture is drawn and an
// image asked for is reported as not written. No widgets.

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "outputs/graph_draw.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"

namespace vyk {

class SettingsModel;
class Station;
class StationOutputs;
class StationScreen;

// The graphs as the read cycle uses them: the updates of a cycle's end, and
// the image folder checked at a Start.
class CycleGraphSteps {
 public:
  virtual ~CycleGraphSteps() = default;
  // One graph takes its point; the cycle goes through them in the order of
  // GraphKind.
  virtual void UpdateGraph(GraphKind kind) = 0;
  // When a graph's image file is ticked: the image folder shown on the
  // status line and made when missing; appends "i21 " (made) or "i22 " (not
  // made). True when it was missing.
  virtual bool checkImageFolder(QString& codes) = 0;
};

class StationGraphs final : public QObject, public CycleGraphSteps {
  Q_OBJECT
 public:
  // Each must outlive the graphs; the screen shows the pictures (its view),
  // the status codes of the image files and the folder check.
  StationGraphs(Station& station, SettingsModel& settings, StationOutputs& outputs, StationScreen& screen,
                QObject* parent = nullptr);
  ~StationGraphs() override;

  // ---- The updates -----------------------------------------------------------------
  // One graph, at the end of a read cycle (the cycle runs them in the order
  // Cloud, Rain, Wind, Day, Temp, Humidity, Pressure) or between cycles after
  // a level colour or the temperature graph's limits changed: a point when one
  // is due and the graph is switched on, its picture, and its image file when
  // that is ticked; then the view shows the graph's picture again.
  void UpdateGraph(GraphKind kind) override;
  bool checkImageFolder(QString& codes) override;

  // ---- The pictures --------------------------------------------------------------------
  // The picture of the graph's last update, drawn now if it was put off;
  // none before the first.
  QImage picture(GraphKind kind);
  // An update handed a picture over that has not been drawn yet.
  bool pictureDue(GraphKind kind) const { return pending_[index(kind)].has_value(); }
  // The picture of a graph as its store and the settings give it now.
  QImage renderGraph(GraphKind kind) const;

  // ---- The image files --------------------------------------------------------------
  // The image file of a graph under the current image settings (empty
  // without an image folder), and the save flags.
  QString graphImageFile(GraphKind kind) const;
  int ImageSaveFlags() const;
  // A failed image shows its status code on the second status line at every
  // failed write ("i23", and "i24" when the image library is not loaded). The
  // cause goes to standard error once per graph, and again only when it
  // changes or ends (an image written again). Images are written while the
  // image library is in use: as whoever runs the station says
  // (StationOperator::imageLibraryInUse), else as the settings say.

  // ---- Timing ----------------------------------------------------------------------------
  // Run on a change of the model's value, also nested when they put it right.
  void GraphFreq_Change();
  void GraphNoPoints_Change();
  void UpdateGraphSpan();
  // The span of a full graph, in seconds, as a number ("7200") and in hours,
  // minutes and seconds ("02 h 00 m 00 s").
  double graphSpanSeconds() const { return spanSeconds_; }
  // The readings per point and the points per graph the graphs take of the
  // model's values.
  int graphEveryCycles() const;
  int graphPoints() const;
  QString GraphSpan() const;
  QString GraphSpanDesc() const;

 signals:
  // The span was computed again (a timing setting or the read period changed).
  void spanChanged();

 private:
  // What an update hands over: the store as it was and the look it had.
  struct HandedOver {
    GraphStore store;
    std::optional<ConditionGraphLook> condition;
    std::optional<TemperatureGraphLook> temperature;
  };
  static size_t index(GraphKind kind) { return static_cast<size_t>(kind); }
  void settingChanged(int index);
  HandedOver handOver(GraphKind kind, const GraphStore& store) const;
  // The point of a cycle, the picture handed over and the image file.
  void takePoint(GraphKind kind);
  static QImage draw(const HandedOver& h);
  bool imageLibraryInUse() const;
  void writeImage(GraphKind kind, const QImage& picture);

  Station& station_;
  SettingsModel& settings_;
  StationOutputs& outputs_;
  StationScreen& screen_;

  std::array<std::optional<HandedOver>, 7> pending_;
  std::array<QImage, 7> pictures_;

  bool graphFreqChanging_ = false;
  bool graphPointsChanging_ = false;
  double spanSeconds_ = 0;
  // Per graph, the failure of its image last said on standard error; empty
  // while its images are written.
  std::array<QString, 7> imageProblems_;
};

}  // namespace vyk
