// The graphs: one graph of 2000 points redrawn (condition and temperature
// graph), and the graph part of a read cycle with a point due on all seven
// graphs, every image written as PNG through the image library. The stores
// are full (2000 points each) and keep appending, so the ring never grows:
// the counter columns shows the store's size after the run.
//
// Counters: width and height of the pictures, png_kb (the seven files).

#include "bench/bench_main.h"
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <string>

#include "outputs/graph_draw.h"
#include "platform/free_image.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"

namespace {

// Each store holds this many points; with one point a minute the graphs span 2000 × 60 = 120 000
// seconds, the spanSeconds set below.
constexpr int kPoints = 2000;
constexpr double kDay = 45000.5;
// Times are in days, so one minute is 60 / 86400 ≈ 0.000694 of a day.
constexpr double kStepDays = 60.0 / 86400;  // a point a minute

// Appends 2137 points, 137 more than the kPoints handed to every append, so the store starts full
// and already wrapped. Values follow base + swing·sin(i/40); fullStore(-10, 15) stays within -25
// to 5.
vyk::GraphStore fullStore(double base, double swing) {
  vyk::GraphStore store;
  for (int i = 0; i < kPoints + 137; ++i)  // wrapped around
    store.append(kPoints, kDay + i * kStepDays, base + swing * std::sin(i / 40.0));
  return store;
}

void BM_RedrawConditionGraph2000(benchmark::State& state) {
  // Values from -25 to 5 fall on both sides of the borders -20, -5 and 0, so every level band is
  // drawn.
  const vyk::GraphStore store = fullStore(-10, 15);
  vyk::ConditionGraphLook look;
  look.kind = vyk::GraphKind::Cloud;
  look.borders = {-20, -5, 0, 30};
  look.colour0 = Qt::black;
  look.colour1 = Qt::blue;
  look.levels = {vyk::GraphLevel{Qt::green, QStringLiteral("Clear")}, vyk::GraphLevel{Qt::yellow, QStringLiteral("Cloudy")},
                 vyk::GraphLevel{Qt::red, QStringLiteral("Overcast")}};
  look.spanSeconds = kPoints * 60.0;
  look.font = QApplication::font();
  look.background = Qt::lightGray;
  look.today = QDate::currentDate();
  // DoNotOptimize keeps each drawn picture alive, so the draw is not optimised away; the store and
  // look stay the same across iterations.
  for (auto _ : state) benchmark::DoNotOptimize(vyk::drawConditionGraph(vyk::graphPictureSize(), store, look));
  state.counters["width"] = vyk::kGraphPictureWidth;
  state.counters["height"] = vyk::kGraphPictureHeight;
}
BENCHMARK(BM_RedrawConditionGraph2000)->Unit(benchmark::kMillisecond);

void BM_RedrawTemperatureGraph2000(benchmark::State& state) {
  const vyk::GraphStore store = fullStore(5, 20);
  vyk::TemperatureGraphLook look;
  look.colour0 = Qt::black;
  look.colour1 = Qt::red;
  look.colour2 = QColor(255, 255, 192);
  look.unitText = QString::fromUtf8("\xC2\xBA" "C");
  look.spanSeconds = kPoints * 60.0;
  look.font = QApplication::font();
  for (auto _ : state) benchmark::DoNotOptimize(vyk::drawTemperatureGraph(vyk::graphPictureSize(), store, look));
  state.counters["width"] = vyk::kGraphPictureWidth;
  state.counters["height"] = vyk::kGraphPictureHeight;
}
BENCHMARK(BM_RedrawTemperatureGraph2000)->Unit(benchmark::kMillisecond);

// The seven updates of a cycle end, as the cycle calls them.
void BM_CycleSevenGraphsPng(benchmark::State& state) {
  // Without the image library no PNG can be written, so the run is skipped with a reason rather
  // than timing a cycle that writes nothing.
  if (!vyk::platform::FreeImageLibrary::initialise()) {
    state.SkipWithError("the image library cannot be loaded");
    return;
  }
  // A RefreshPeriod of 10 with GraphFreq 1 and GraphNoPoints kPoints gives every graph a store of
  // the same size as fullStore's.
  auto form = std::make_unique<vyk::VykNimbrelForm>();
  form->program().FreeImageAvailable = true;
  form->settingsPanel().setupDevice().RefreshPeriod->setValue(10);
  form->graphsView().setupGraph().GraphFreq->setValue(1);
  form->graphsView().setupGraph().GraphNoPoints->setValue(kPoints);
  const QString images = QDir::homePath() + QStringLiteral("/images");
  QDir().mkpath(images);
  form->graphsView().setupGraph().GraphImagePath->setText(images);
  vyk::setCheckBoxValue(form->graphsView().setupGraph().ImageType, 1);
  // Every kind is both generated and saved as an image, and its store is replaced by a full one
  // before the timing starts.
  for (vyk::GraphKind kind : vyk::kGraphKinds) {
    vyk::setCheckBoxValue(form->graphsView().graphGenerateBox(kind), 1);
    vyk::setCheckBoxValue(form->graphsView().graphImageBox(kind), 1);
    form->core().station().graphStore(kind) = fullStore(10, 5);
  }
  // Colours and captions as a loaded window has them (a bare window paints
  // everything in its own grey).
  const QColor levels[3] = {QColor(192, 255, 192), QColor(255, 255, 192), QColor(255, 224, 192)};
  for (auto* triple : {&form->settingsPanel().limits().ColorCloud, &form->settingsPanel().limits().ColorRain, &form->settingsPanel().limits().ColorWind, &form->settingsPanel().limits().ColorDay, &form->settingsPanel().limits().ColorHumidity,
                       &form->settingsPanel().limits().ColorPressure})
    for (int i = 0; i < 3; ++i) {
      vyk::setBackColour((*triple)[i], levels[i]);
      (*triple)[i]->setText(QStringLiteral("Level %1").arg(i + 1));
    }
  for (vyk::GraphKind kind : vyk::kGraphKinds) {
    const QList<QLabel*> colours = form->graphsView().graphColourLabels(kind);
    vyk::setBackColour(colours[0], Qt::black);
    vyk::setBackColour(colours[1], Qt::blue);
    // Only some kinds have a third colour label, hence the size check before indexing.
    if (colours.size() > 2) vyk::setBackColour(colours[2], QColor(192, 255, 255));
  }
  form->settingsModel().setValue(vyk::Setting::GraphTempMax, 30.0);
  form->settingsModel().setValue(vyk::Setting::GraphTempMin, -30.0);
  form->core().station().unit.HumiditySensorState = 1;
  form->core().station().unit.PressureSensorState = 1;
  // GraphPointDue stays true, so every update call in the loop takes the path that adds a point
  // and writes its image.
  form->core().station().cycle.GraphPointDue = true;
  form->core().station().readings.Value_Cloud = -15;
  form->core().station().readings.Value_Temp = 8;
  // The last stored point is at kDay + 2136 steps. Starting at 2200 steps puts every new reading
  // later than all stored points, and each iteration moves a further minute on.
  double t = kDay + (kPoints + 200) * kStepDays;
  for (auto _ : state) {
    form->core().station().run.LastReading = t;
    t += kStepDays;
    form->graphsView().UpdateCloudGraph();
    form->graphsView().UpdateRainGraph();
    form->graphsView().UpdateWindGraph();
    form->graphsView().UpdateDayGraph();
    form->graphsView().UpdateTempGraph();
    form->graphsView().UpdateHumidityGraph();
    form->graphsView().UpdatePressureGraph();
  }
  // Any text left in the second status line after the run marks the run as failed and reports that
  // text.
  if (!form->cycleView().statusLines().StatusBar2->text().trimmed().isEmpty())
    state.SkipWithError(qPrintable(QStringLiteral("status: ") + form->cycleView().statusLines().StatusBar2->text()));
  qint64 bytes = 0;
  // Sums the sizes of every file in the images folder, normally the seven PNGs, for png_kb.
  for (const QFileInfo& f : QDir(images).entryInfoList(QDir::Files)) bytes += f.size();
  state.counters["width"] = vyk::kGraphPictureWidth;
  state.counters["height"] = vyk::kGraphPictureHeight;
  state.counters["png_kb"] = static_cast<double>(bytes) / 1024;
  // Read after the run, so the column shows the store's capacity once all the appends are done.
  state.counters["columns"] = form->core().station().graphStore(vyk::GraphKind::Cloud).capacity();
  // The window is destroyed here, inside the benchmark, while the QApplication made by
  // runWindowBenchmarks still exists.
  form.reset();
}
BENCHMARK(BM_CycleSevenGraphsPng)->Unit(benchmark::kMillisecond);

}  // namespace

// The name becomes the prefix of the temporary folder, /tmp/vyk_graphs_benchXXXXXX.
int main(int argc, char** argv) { return vyk::bench::runWindowBenchmarks(argc, argv, "vyk_graphs_bench"); }
