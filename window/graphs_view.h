#pragma once
// The seven graphs of the main window: the "Graphs" page's pictures and the
// "Setup" / "Graph" page's settings. The station's graphs (StationGraphs)
// take the points, draw and write the image files; the view shows their
// pictures (a picture is drawn when its page shows), the span they compute,
// and carries out the panel's handlers: the on/off and image boxes, the
// colour labels, the temperature graph's limits, the image folder button and
// the image options.
//
// The view owns both pages.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "base/colours.h"
#include "outputs/graph_scale.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace vyk {

struct ControlChange;
class GraphPicture;
class GraphsPanel;
class SettingsModel;
class SetupGraphPanel;
class Station;
class StationGraphs;

class GraphsView : public QObject {
  Q_OBJECT
 public:
  // What the view needs of the window.
  struct Host {
    // The writer the colour chooser hands its result to for a label.
    std::function<std::function<void(ColourRef, const QString*)>(QLabel* label)> labelSettingWriter;
    // The temperature graph's limits dialog; true when it wrote them.
    std::function<bool()> showTempLimits;
    // Writes the setting a control shows (the image folder label's caption).
    std::function<bool(const QObject* control, const QVariant& text)> writeCaptionOf;
    // The window, which parents the folder chooser.
    QWidget* window = nullptr;
  };

  // The view is made with its pages before the settings are bound to their
  // controls, and connects to them after (connectControls), so that the
  // binding's handlers run first.
  GraphsView(GraphsPanel& graphs, SetupGraphPanel& setupGraph, Station& station, StationGraphs& stationGraphs,
             SettingsModel& settings, Host host, QObject* parent = nullptr);
  ~GraphsView() override;

  // Gives the pictures their source and connects the controls, the
  // station's graphs and the settings (once).
  void connectControls();

  // The "Graphs" page and the "Setup" / "Graph" page.
  GraphsPanel& graphs() const { return graphs_; }
  SetupGraphPanel& setupGraph() const { return setupGraph_; }

  // The controls of a graph.
  GraphPicture* graphPicture(GraphKind kind) const;
  QCheckBox* graphGenerateBox(GraphKind kind) const;
  QCheckBox* graphImageBox(GraphKind kind) const;
  // The colour labels of a graph (two, the temperature graph three).
  QList<QLabel*> graphColourLabels(GraphKind kind) const;

  // A graph's update between cycles (the station's, then shown), and the
  // showing after one.
  void UpdateCloudGraph() { UpdateGraph(GraphKind::Cloud); }
  void UpdateRainGraph() { UpdateGraph(GraphKind::Rain); }
  void UpdateWindGraph() { UpdateGraph(GraphKind::Wind); }
  void UpdateDayGraph() { UpdateGraph(GraphKind::Day); }
  void UpdateTempGraph() { UpdateGraph(GraphKind::Temp); }
  void UpdateHumidityGraph() { UpdateGraph(GraphKind::Humidity); }
  void UpdatePressureGraph() { UpdateGraph(GraphKind::Pressure); }
  void UpdateGraph(GraphKind kind);
  void showGraph(GraphKind kind);
  // The span a full graph covers, shown beside the timing entries, which
  // show what the graphs took.
  void UpdateGraphSpan();
  // The wind graph and its settings shown with an anemometer only; its image
  // option only while the image library is in use (`imageLibrary`).
  void setWindControlsShown(bool wind, bool imageLibrary);

  // Handlers of the graph settings panel. An on/off box shows or hides its
  // graph and enables its image box as the model holds the box; the model
  // clears the image box of a graph switched off, whoever writes the box.
  void GraphGenerate_Click(GraphKind kind);
  void GraphColor_MouseUp(GraphKind kind, int index, Qt::MouseButton button);
  void GraphTemp_MouseUp(Qt::MouseButton button);
  void LblMore_Click();
  void ImageType_Click();
  void ButtGraphImagePath_Click();
  // The image quality options made one group (once, by the load).
  void groupImageQuality();
  // Without the image library: the image boxes cleared and every image
  // control hidden.
  void applyFreeImageOff();
  // The "Setup" / "Graph" page's bar fitted to the page: one click on the bar
  // or its arrows moves straight to one end. At the first layout (`first`)
  // it takes the stored position, and from then on the setting follows the
  // bar.
  void fitGraphPageScroll(bool first);
  // The changes of a layout (the role's, the lock of the running device)
  // that name controls of the view's pages.
  void applyControlChanges(const QList<ControlChange>& changes);

  // The colour chooser of a graph colour label and the temperature-limit
  // dialog; each returns whether something was chosen.
  bool openGraphColourChooser(QLabel* label);
  bool openGraphTempLimits();
  // Stand-ins for the two dialogs (tests); an empty function puts the
  // dialog back.
  void setColourChooser(std::function<bool(QLabel* label)> chooser) { colourChooser_ = std::move(chooser); }
  void setTempLimitsDialog(std::function<bool()> dialog) { tempLimitsDialog_ = std::move(dialog); }

 private:
  GraphsPanel& graphs_;
  SetupGraphPanel& setupGraph_;
  Station& station_;
  StationGraphs& stationGraphs_;
  SettingsModel& settings_;
  Host host_;
  QHash<int, GraphKind> generateBoxes_;  // a graph's on/off setting: its graph
  std::function<bool(QLabel*)> colourChooser_;
  std::function<bool()> tempLimitsDialog_;
  bool imageQualityGrouped_ = false;
};

}  // namespace vyk
