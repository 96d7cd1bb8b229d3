#pragma once
// The seven graphs of the main window: the "Graphs" page's pictures and the
// "Setup" / "Graph" page's settings. The view draws each graph from its
// store at the end of a read cycle, writes its image file, and carries out
// the graph settings: the timing entries follow the settings model (whoever
// wrote it: the field, the load or an automation client), the on/off and
// image boxes, the colour labels and the temperature graph's limits.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "base/colours.h"
#include "outputs/graph_scale.h"

class QCheckBox;
class QImage;
class QLabel;

namespace vyk {

class GraphPicture;
class GraphsPanel;
class SettingsModel;
class SetupGraphPanel;
class Station;
class StationOutputs;
struct FormDevice;

class GraphsView : public QObject {
  Q_OBJECT
 public:
  // What the view asks of the window.
  struct WindowSide {
    // Adds a status code to the second status line (an image not written).
    std::function<void(const QString& code)> addStatusCode;
    // The writer the colour chooser hands its result to for a label.
    std::function<std::function<void(ColourRef, const QString*)>(QLabel* label)> labelSettingWriter;
    // The temperature graph's limits dialog; true when it wrote them.
    std::function<bool()> showTempLimits;
  };

  GraphsView(GraphsPanel& graphs, SetupGraphPanel& setupGraph, Station& station, SettingsModel& settings,
             StationOutputs& outputs, const FormDevice& device, WindowSide window, QObject* parent = nullptr);
  ~GraphsView() override;

  // The controls of a graph.
  GraphPicture* graphPicture(GraphKind kind) const;
  QCheckBox* graphGenerateBox(GraphKind kind) const;
  QCheckBox* graphImageBox(GraphKind kind) const;
  // The colour labels of a graph (two, the temperature graph three).
  QList<QLabel*> graphColourLabels(GraphKind kind) const;

  // The graph updates at the end of a read cycle.
  void UpdateCloudGraph() { UpdateGraph(GraphKind::Cloud); }
  void UpdateRainGraph() { UpdateGraph(GraphKind::Rain); }
  void UpdateWindGraph() { UpdateGraph(GraphKind::Wind); }
  void UpdateDayGraph() { UpdateGraph(GraphKind::Day); }
  void UpdateTempGraph() { UpdateGraph(GraphKind::Temp); }
  void UpdateHumidityGraph() { UpdateGraph(GraphKind::Humidity); }
  void UpdatePressureGraph() { UpdateGraph(GraphKind::Pressure); }
  // One graph: a point when one is due, the picture, the image file.
  void UpdateGraph(GraphKind kind);
  // The span a full graph covers, shown beside the timing entries.
  void UpdateGraphSpan();

  // The picture of a graph as its store and the current settings give it.
  QImage renderGraph(GraphKind kind) const;
  // The image file of a graph under the current image settings (empty
  // without an image folder), and the save flags.
  QString graphImageFile(GraphKind kind) const;
  int ImageSaveFlags() const;

  // Handlers of the graph settings. The timing ones run on a change of the
  // model's value and read it there.
  void GraphFreq_Change();
  void GraphNoPoints_Change();
  void GraphGenerate_Click(GraphKind kind);
  void GraphColor_MouseUp(GraphKind kind, int index, Qt::MouseButton button);
  void GraphTemp_MouseUp(Qt::MouseButton button);
  void LblMore_Click();
  void ImageType_Click();

  // The colour chooser of a graph colour label and the temperature-limit
  // dialog; each returns whether something was chosen.
  bool openGraphColourChooser(QLabel* label);
  bool openGraphTempLimits();
  // Stand-ins for the two dialogs (tests); an empty function puts the
  // dialog back.
  void setColourChooser(std::function<bool(QLabel* label)> chooser) { colourChooser_ = std::move(chooser); }
  void setTempLimitsDialog(std::function<bool()> dialog) { tempLimitsDialog_ = std::move(dialog); }

 private:
  void connectControls();
  void settingChanged(int index);

  GraphsPanel& graphs_;
  SetupGraphPanel& setupGraph_;
  Station& station_;
  SettingsModel& settings_;
  StationOutputs& outputs_;
  const FormDevice& device_;
  WindowSide window_;
  std::function<bool(QLabel*)> colourChooser_;
  std::function<bool()> tempLimitsDialog_;

  // The settings whose change the view follows.
  int refreshPeriodIndex_ = -1, graphFreqIndex_ = -1, graphPointsIndex_ = -1;
  bool graphFreqChanging_ = false;
  bool graphPointsChanging_ = false;
  double graphSpanSeconds_ = 0;
  QString lastImageProblem_;
};

}  // namespace vyk
