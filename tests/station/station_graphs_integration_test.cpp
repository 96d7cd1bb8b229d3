// The station's graphs without a window: a core running against the simulated
// unit writes the image of a graph that is switched on and leaves undrawn the
// picture of a graph that writes no file; a picture put off and drawn later
// looks exactly as one drawn at every cycle. No Qt Widgets are linked.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <memory>

#include "platform/free_image.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_graphs.h"
#include "station/station_settings.h"
#include "station/station_outputs.h"
#include "tests/support/headless_core.h"
#include "tests/support/shown_codes.h"

using namespace vyk;

namespace {

QString boxTarget(GraphKind kind, const char* box) {
  return QStringLiteral("Graph%1%2.Value").arg(graphTag(kind), QLatin1String(box));
}

// ------------------------------------------------------------------------------
// A core without a window, against the simulated unit.

constexpr int kReplyTimeoutSeconds = 1;

struct StationGraphsHeadless : test::HeadlessCoreTest {
  QTemporaryDir folder;

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(platform::FreeImageLibrary::initialise()) << qPrintable(platform::FreeImageLibrary::error());
    startUnit();
    selectPort(kReplyTimeoutSeconds);
    settings.setValue(QStringLiteral("StatsUniverse"), 2);
    settings.setValue(QStringLiteral("GraphImagePath.Caption"), folder.path());
    settings.setValue(QStringLiteral("ImageType.Value"), 1);
    for (GraphKind kind : kGraphKinds) {
      settings.setValue(boxTarget(kind, "Generate"), 0);
      settings.setValue(boxTarget(kind, "Image"), 0);
    }
    // The cloud graph writes its image; the rain graph is drawn for nobody.
    settings.setValue(boxTarget(GraphKind::Cloud, "Generate"), 1);
    settings.setValue(boxTarget(GraphKind::Cloud, "Image"), 1);
    settings.setValue(boxTarget(GraphKind::Rain, "Generate"), 1);
    makeCore();
  }
};

TEST_F(StationGraphsHeadless, AGraphSwitchedOnWritesItsImageAndAnUnseenGraphIsNotDrawn) {
  Station& st = core->station();
  StationGraphs& graphs = core->graphs();
  test::ShownCodes shown{core->station(), settings};
  core->screen().setPainter(&shown);
  const auto detach = qScopeGuard([this] { core->screen().setPainter(nullptr); });
  // The graphs' codes among those the screen shows (the outputs show theirs
  // on the same line).
  const auto imageCodes = [&shown] { return shown.codes.filter(QRegularExpression(QStringLiteral("^i2"))); };
  core->cycle().ButtSTART_Click();
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";
  const QString cloudFile = folder.filePath(QStringLiteral("Vyk_ImageCloudCondition.png"));

  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    QFile::remove(cloudFile);
    ASSERT_TRUE(readingEnded(cycle)) << "the cycle did not end";
    ASSERT_EQ(st.graphStore(GraphKind::Cloud).timeAt(st.graphStore(GraphKind::Cloud).last()), st.run.LastReading)
        << "no point this cycle";

    EXPECT_FALSE(graphs.pictureDue(GraphKind::Cloud)) << "drawn at the cycle for its file";
    const QImage written(cloudFile);
    ASSERT_FALSE(written.isNull()) << "no cloud image";
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), graphs.picture(GraphKind::Cloud));

    EXPECT_TRUE(graphs.pictureDue(GraphKind::Rain)) << "drawn although nobody looks and no file is written";
    EXPECT_EQ(st.graphStore(GraphKind::Rain).timeAt(st.graphStore(GraphKind::Rain).last()), st.run.LastReading)
        << "the store takes its point all the same";
  }
  EXPECT_TRUE(imageCodes().isEmpty()) << qPrintable(imageCodes().join(QLatin1Char(' ')));
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("Vyk_Image*")}), QStringList{QFileInfo(cloudFile).fileName()});
  // Asked for, the rain graph's picture is drawn then.
  EXPECT_FALSE(graphs.picture(GraphKind::Rain).isNull());
  EXPECT_FALSE(graphs.pictureDue(GraphKind::Rain));

  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded(kReplyTimeoutSeconds));
}

// ------------------------------------------------------------------------------
// A picture put off: two stations fed the same cycles, one whose pictures are
// looked at after every cycle, one whose pictures are looked at only later.

struct GraphSide {
  Station station;
  SettingsModel settings;
  qint64 clockMs = QDateTime(QDate(2026, 3, 14), QTime(21, 30)).toMSecsSinceEpoch();
  test::ShownCodes shown{station, settings};
  StationClock clock;
  StationSettingsSource source{settings, station, shown.screen};
  std::unique_ptr<StationOutputs> outputs;
  std::unique_ptr<StationGraphs> graphs;

  GraphSide() {
    settings.setValue(QStringLiteral("GraphNoPoints.Value"), 20);
    for (GraphKind kind : kGraphKinds) {
      settings.setValue(boxTarget(kind, "Generate"), 1);
      settings.setValue(boxTarget(kind, "Image"), 0);
    }
    clock.setWall([this] { return clockMs; });
    outputs = std::make_unique<StationOutputs>(station, settings, source, shown.screen, clock);
    graphs = std::make_unique<StationGraphs>(station, settings, *outputs, shown.screen);
  }

  // A cycle's end with a point due, readings that move with n.
  void cycle(int n) {
    station.readings.Value_Cloud = -25 + 3 * n;
    station.readings.Value_Rain = 2900 - 40 * n;
    station.unit.Value_Wind = 2.5 * n;
    station.readings.Value_Day = 100 * n;
    station.readings.Value_Temp = 4 + n;
    station.unit.Value_HumidityRel = 40 + 4 * n;
    station.unit.Value_RelPressure = 1000 + n;
    station.unit.HumiditySensorState = 1;
    station.unit.PressureSensorState = 1;
    station.run.LastReading = 46095.0 + n / 1440.0;
    station.cycle.GraphPointDue = true;
    clockMs += 60000;
    for (GraphKind kind : kGraphKinds) graphs->UpdateGraph(kind);
  }

  // What changes after the last cycle and before the picture is looked at:
  // colours, a threshold, the temperature axis, the date, and the stored
  // temperatures converted by a unit switch.
  void changeAfterTheCycle() {
    for (GraphKind kind : kGraphKinds)
      settings.setValue(QStringLiteral("GraphColor%1(0).BackColor").arg(graphTag(kind)), 255);
    for (const char* level : {"ColorCloud", "ColorRain", "ColorWind", "ColorDay", "ColorHumidity", "ColorPressure"})
      settings.setValue(QStringLiteral("%1(1).BackColor").arg(QLatin1String(level)), 0x00FF00);
    settings.setValue(QStringLiteral("CloudLimit(0).Value"), -12);
    settings.setValue(QStringLiteral("GraphTempMax"), 12);
    clockMs += 3 * 86400000LL;
    convertTemperatureStore(station.graphStore(GraphKind::Temp), QStringLiteral("C"), QStringLiteral("F"));
    convertTemperatureStore(station.graphStore(GraphKind::Cloud), QStringLiteral("C"), QStringLiteral("F"));
  }
};

TEST(StationGraphsPutOff, APictureDrawnWhenLookedAtIsTheOneOfItsCycle) {
  GraphSide everyCycle, putOff;
  for (int n = 1; n <= 6; ++n) {
    everyCycle.cycle(n);
    putOff.cycle(n);
    for (GraphKind kind : kGraphKinds) {
      ASSERT_FALSE(everyCycle.graphs->picture(kind).isNull()) << qPrintable(graphTag(kind));
      EXPECT_TRUE(putOff.graphs->pictureDue(kind)) << qPrintable(graphTag(kind));
    }
  }
  everyCycle.changeAfterTheCycle();
  putOff.changeAfterTheCycle();
  for (GraphKind kind : kGraphKinds) {
    SCOPED_TRACE(qPrintable(graphTag(kind)));
    const QImage drawnLate = putOff.graphs->picture(kind);
    EXPECT_FALSE(putOff.graphs->pictureDue(kind));
    EXPECT_EQ(drawnLate, everyCycle.graphs->picture(kind));
    // The changes show in a picture drawn from what there is now: the late
    // picture is not simply the same by chance.
    EXPECT_NE(drawnLate, putOff.graphs->renderGraph(kind));
  }
}

// A library that did not load: the graph's file is reported as not written
// ("i24", the library named once on standard error), and its picture is not
// drawn for a file that cannot be written, only when it is looked at.
TEST(StationGraphsWithoutLibrary, NoPictureDrawnForAFileThatCannotBeWritten) {
  const bool wasLoaded = platform::FreeImageLibrary::isInitialised();
  platform::FreeImageLibrary::deinitialise();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  GraphSide side;
  side.settings.setValue(QStringLiteral("FreeImageAvailable"), true);
  side.settings.setValue(QStringLiteral("GraphImagePath.Caption"), folder.path());
  side.settings.setValue(QStringLiteral("ImageType.Value"), 1);
  side.settings.setValue(boxTarget(GraphKind::Cloud, "Image"), 1);
  const QStringList& codes = side.shown.codes;
  side.cycle(1);
  EXPECT_EQ(codes, QStringList{QStringLiteral("i24")});
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(side.graphs->pictureDue(GraphKind::Cloud)) << "drawn for a file that cannot be written";
  EXPECT_FALSE(side.graphs->picture(GraphKind::Cloud).isNull());
  if (wasLoaded) {
    ASSERT_TRUE(platform::FreeImageLibrary::initialise());
  }
}

// What the images' failures say on standard error: once per graph, again
// when its cause changes, and once more when the graph's image is written
// again; never at every point (a folder that cannot be made said so seven
// times a point, all night).
std::vector<QString> g_imageLines;
void keepImageLines(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (text.startsWith(QLatin1String("graph image "))) g_imageLines.push_back(text);
}

TEST(StationGraphImages, AFailureIsSaidOncePerGraphAndAgainWhenItChangesOrEnds) {
  ASSERT_TRUE(platform::FreeImageLibrary::initialise()) << qPrintable(platform::FreeImageLibrary::error());
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A file where the image folder's parent should be: no folder can be made.
  const QString file = folder.filePath(QStringLiteral("a-file"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  GraphSide side;
  side.settings.setValue(QStringLiteral("FreeImageAvailable"), true);
  side.settings.setValue(QStringLiteral("ImageType.Value"), 1);
  for (GraphKind kind : kGraphKinds) side.settings.setValue(boxTarget(kind, "Image"), 1);
  const QStringList& codes = side.shown.codes;
  g_imageLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepImageLines);

  // Lines of the kind said, one per graph, each naming its own file.
  auto expectOnePerGraph = [&](const char* said, const QString& imageFolder) {
    ASSERT_EQ(g_imageLines.size(), kGraphKinds.size()) << said;
    for (GraphKind kind : kGraphKinds) {
      const QString name = QDir(imageFolder).filePath(graphImageBaseName(kind) + QStringLiteral(".png"));
      EXPECT_EQ(std::count_if(g_imageLines.begin(), g_imageLines.end(),
                              [&](const QString& l) { return l.startsWith(QLatin1String(said) + name); }),
                1)
          << said << qPrintable(name);
    }
    g_imageLines.clear();
  };
  int n = 0;
  const QString missing = file + QStringLiteral("/images");
  side.settings.setValue(QStringLiteral("GraphImagePath.Caption"), missing);
  for (int point = 0; point < 4; ++point) side.cycle(++n);
  expectOnePerGraph("graph image not written: ", missing);
  EXPECT_EQ(codes.size(), 4 * kGraphKinds.size()) << "the status line's code at every failure";
  // Another folder that cannot be made: said again, once.
  const QString other = file + QStringLiteral("/other");
  side.settings.setValue(QStringLiteral("GraphImagePath.Caption"), other);
  for (int point = 0; point < 3; ++point) side.cycle(++n);
  expectOnePerGraph("graph image not written: ", other);
  // Written again: said once, then nothing.
  side.settings.setValue(QStringLiteral("GraphImagePath.Caption"), folder.path());
  for (int point = 0; point < 3; ++point) side.cycle(++n);
  expectOnePerGraph("graph image written again: ", folder.path());
  // And failing again after that: said again.
  side.settings.setValue(QStringLiteral("GraphImagePath.Caption"), missing);
  for (int point = 0; point < 2; ++point) side.cycle(++n);
  expectOnePerGraph("graph image not written: ", missing);
  qInstallMessageHandler(previous);
}

}  // namespace
