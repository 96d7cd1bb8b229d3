// The graphs of the running window against the simulated unit: every reading
// with a point due fills the seven stores and rewrites the seven images; a
// unit switch converts the stored points; an image folder that cannot be
// written shows "i23" and the cycle goes on.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "platform/free_image.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/cycle_end_order.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using vyk::test::tempRoot;

namespace {

struct GraphsCycle : LinkWindowTest {
  QString imageDir;
  QStringList steps;

  // The device and recording started by the start option; a graph point at
  // every reading, PNG images of all seven graphs in the test's folder.
  void startRunning() {
    ASSERT_TRUE(platform::FreeImageLibrary::initialise()) << qPrintable(platform::FreeImageLibrary::error());
    imageDir = tempRoot() + QStringLiteral("/images");
    const QString recordDir = tempRoot() + QStringLiteral("/records");
    const QString dataDir = tempRoot() + QStringLiteral("/data");
    for (const QString& dir : {imageDir, recordDir, dataDir}) ASSERT_TRUE(QDir().mkpath(dir));
    startUnit();
    storeStartsByItself(0);
    storeFastLine();
    store("Window", "PathName", recordDir);
    store("COMMFile", "PathNameCCDAP4", dataDir);
    store("COMMFile", "FileNameCCDAP4", QStringLiteral("Vyk_SLD.dat"));
    // The MASTER writes its network data file at every reading too.
    store("COMMFile", "NetFilePath", dataDir);
    store("Window", "GraphFreq", QStringLiteral("1"));
    store("Window", "GraphNoPoint", QStringLiteral("20"));
    store("Window", "GraphImagePath", imageDir);
    store("Window", "ImageType", QStringLiteral("1"));
    loadWindow();
    ASSERT_TRUE(form->program().FreeImageAvailable);
    QObject::connect(&form->core().cycle(), &StationCycle::cycleFinished,
                     [this](qint64, const CycleFinishSteps& ran) { steps << test::stepNames(ran); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 3000)) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    for (GraphKind kind : kGraphKinds) {
      ASSERT_EQ(checkBoxValue(form->graphsView().graphGenerateBox(kind)), 1);
      ASSERT_EQ(checkBoxValue(form->graphsView().graphImageBox(kind)), 1);
    }
  }

  void runReading() {
    steps.clear();
    runPeriod();
    ASSERT_TRUE(steps.contains(QStringLiteral("counters"))) << qPrintable(steps.join(QLatin1Char(',')));
  }

  QString imagePath(GraphKind kind) const {
    return imageDir + QLatin1Char('/') + graphImageBaseName(kind) + QStringLiteral(".png");
  }
  QString status2() const { return form->cycleView().statusLines().StatusBar2->text().trimmed(); }
};

TEST_F(GraphsCycle, EveryPointDueReadingFillsTheGraphsAndWritesTheSevenImages) {
  startRunning();
  const int before = form->core().station().graphStore(GraphKind::Cloud).count();
  for (int reading = 1; reading <= 3; ++reading) {
    SCOPED_TRACE(reading);
    for (GraphKind kind : kGraphKinds) QFile::remove(imagePath(kind));
    runReading();
    for (GraphKind kind : kGraphKinds) {
      SCOPED_TRACE(qPrintable(graphTag(kind)));
      const GraphStore& store = form->core().station().graphStore(kind);
      EXPECT_EQ(store.count(), form->core().station().graphStore(GraphKind::Cloud).count());
      EXPECT_EQ(store.timeAt(store.last()), form->core().station().run.LastReading);
      QImage written(imagePath(kind));
      ASSERT_FALSE(written.isNull());
      EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), form->graphsView().graphPicture(kind)->image());
    }
    EXPECT_EQ(status2(), QString());
  }
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).count(), before + (before ? 3 : 4));
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Pressure).valueAt(form->core().station().graphStore(GraphKind::Pressure).last()),
            form->core().station().unit.Value_RelPressure);
  EXPECT_EQ(QDir(imageDir).entryList(QDir::Files).size(), 7) << qPrintable(QDir(imageDir).entryList().join(' '));
}

TEST_F(GraphsCycle, UnitSwitchConvertsTheStoredPoints) {
  startRunning();
  runReading();
  runReading();
  const auto values = [this](GraphKind kind) {
    std::vector<double> v;
    const GraphStore& s = form->core().station().graphStore(kind);
    s.forEachPoint([&](int c) { v.push_back(s.valueAt(c)); });
    return v;
  };
  const auto cloud = values(GraphKind::Cloud), temp = values(GraphKind::Temp), wind = values(GraphKind::Wind);
  ASSERT_GE(cloud.size(), 3u);
  form->settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);
  form->settingsPanel().setupDevice().UnitsSpeed[2]->setChecked(true);  // km/h to m/s
  const auto cloudF = values(GraphKind::Cloud), tempF = values(GraphKind::Temp), windMs = values(GraphKind::Wind);
  for (size_t i = 0; i < cloud.size(); ++i) {
    EXPECT_NEAR(cloudF[i], cloud[i] * 9 / 5 + 32, 1e-9);
    EXPECT_NEAR(tempF[i], temp[i] * 9 / 5 + 32, 1e-9);
    EXPECT_NEAR(windMs[i], wind[i] * 1000 / 3600, 1e-9);
  }
  runReading();
  const auto after = values(GraphKind::Temp);
  EXPECT_NEAR(after.back(), form->core().station().readings.Value_Temp, 1e-9) << "the next point comes in the new unit";
  EXPECT_GT(after.back(), 40) << "10 degrees Celsius in Fahrenheit";
}

TEST_F(GraphsCycle, UnwritableImageFolderShowsI23AndTheCycleGoesOn) {
  startRunning();
  runReading();
  const int points = form->core().station().graphStore(GraphKind::Cloud).count();
  const int readings = form->cycleView().devicePage().LblPECReading->text().toInt();
  {
    vyk::test::UnwritableFolder locked(imageDir);
    if (!locked.refusesWrites()) GTEST_SKIP() << "running with rights that ignore folder permissions";
    runReading();
    EXPECT_TRUE(status2().split(QLatin1Char(' ')).contains(QStringLiteral("i23"))) << qPrintable(status2());
    EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).count(), points + 1);
    EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text().toInt(), readings + 1) << "the cycle stopped at the graphs";
    EXPECT_TRUE(steps.contains(QStringLiteral("counters")));
  }
  runReading();
  EXPECT_EQ(status2(), QString()) << "written again once the folder is back";
}

}  // namespace
