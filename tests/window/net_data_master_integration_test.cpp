// The MASTER's network data file against the simulated unit: replaced whole
// at the end of every finished cycle with the window's values, and "w41"
// when it cannot be written while the cycle goes on.

#include <QDir>
#include <QTest>

#include "settings/settings_panel_rules.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/cycle_end_order.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"
#include "window/cycle_view.h"

using namespace vyk;
using vyk::test::LinkWindowTest;

namespace {

// The fixture adds the shared network folder to the simulated-unit window. steps collects the
// finish-step names of each completed cycle.
struct MasterNetFile : LinkWindowTest {
  QString folder;
  QStringList steps;

  void startMaster(bool folderExists) {
    folder = test::tempRoot() + QStringLiteral("/share");
    // With folderExists false, the share folder is left absent so that the net data write fails.
    if (folderExists) {
      ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString records = test::tempRoot() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(records));
    startUnit();
    storeStartsByItself(0);
    storeFastLine();
    store("Window", "PathName", records);
    store("Window", "FileName", QStringLiteral("night"));
    // NetFilePath points the MASTER's network data file at the share folder.
    store("COMMFile", "NetFilePath", folder);
    loadWindow();
    // The connection is made after loadWindow, so it records the steps of every cycle the loaded
    // window finishes.
    QObject::connect(&form->core().cycle(), &StationCycle::cycleFinished,
                     [this](qint64, const CycleFinishSteps& ran) { steps << test::stepNames(ran); });
    // The test waits up to 3000 ms for communication to start, then holds the period timer so that
    // cycles run only when runPeriod is called.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 3000)) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
  }
  // A full reading cycle.
  void runReading() {
    // Clearing first keeps only this cycle's steps; "counters" shows that the cycle reached its
    // end.
    steps.clear();
    runPeriod();
    ASSERT_TRUE(steps.contains(QStringLiteral("counters"))) << qPrintable(steps.join(','));
  }
  QString filePath() const { return folder + QStringLiteral("/Vyk_NBNetData.dat"); }
};

TEST_F(MasterNetFile, EveryFinishedCycleReplacesTheFileWithTheWindowsValues) {
  startMaster(true);
  runReading();
  // A second reading makes the file be replaced, not only created.
  runReading();
  const QByteArray bytes = test::readBytes(filePath());
  ASSERT_EQ(bytes.size(), 620);
  const auto r = decodeNetDataFile(bytes);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Value_Temp, form->core().station().readings.Value_Temp);
  EXPECT_EQ(r->Value_Cloud, form->core().station().readings.Value_Cloud);
  EXPECT_EQ(r->Value_CloudRaw, form->core().station().readings.Value_CloudRaw);
  EXPECT_EQ(r->Value_Rain, form->core().station().readings.Value_Rain);
  EXPECT_EQ(r->Value_Day, form->core().station().readings.Value_Day);
  EXPECT_EQ(r->Value_Wind, form->core().station().unit.Value_Wind);
  EXPECT_EQ(r->UnitTempStr, temperatureUnitCode(form->settingsModel()));
  EXPECT_EQ(r->UnitSpeedStr, speedUnitCode(form->settingsModel()));
  EXPECT_EQ(r->IsWindPresent, form->core().station().unit.IsWindPresent);
  // The cycle's time stamp: the one clock reading of its result, which
  // every file of the cycle carries.
  ASSERT_NE(form->core().outputs().lastCycleResult(), nullptr);
  EXPECT_EQ(r->LastReading, dayNumberOf(form->core().outputs().lastCycleResult()->Now));
  // Relative humidity is written as -1 unless the humidity sensor state is 1.
  EXPECT_EQ(r->Value_HumidityRel, form->core().station().unit.HumiditySensorState == 1 ? form->core().station().unit.Value_HumidityRel : -1.0);
  // The file holds the heating label cut to 30 characters with trailing spaces dropped, so the
  // expected text is shaped the same way.
  QString heating = form->cycleView().statusLines().LblHeating->text().left(30);
  while (heating.endsWith(QLatin1Char(' '))) heating.chop(1);
  EXPECT_EQ(r->LblHeating, heating);
  // Levels 0 to 2 hold the cloud thresholds, 3 to 5 the rain thresholds and 6 to 8 the day
  // captions.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->levels[i].threshold, form->settingsPanel().limits().CloudLimit[i]->Value()) << i;
    EXPECT_EQ(r->levels[3 + i].threshold, form->settingsPanel().limits().RainLimit[i]->Value()) << i;
    EXPECT_EQ(r->levels[6 + i].caption, form->settingsPanel().limits().ColorDay[i]->text()) << i;
  }
  EXPECT_EQ(r->CloudTempK1to5[0], form->settingsPanel().setupDevice().CloudTempK1->Value());
  EXPECT_EQ(r->UnknowCloudGT, form->settingsPanel().limits().UnknowCloudGT->Value());
  EXPECT_EQ(r->TrailerMark, 39);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Vyk_NBNetData.dat")});
}

TEST_F(MasterNetFile, AFileThatCannotBeWrittenShowsW41AndTheCycleGoesOn) {
  startMaster(false);
  runReading();
  EXPECT_TRUE(form->cycleView().statusLines().StatusBar2->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("w41")))
      << qPrintable(form->cycleView().statusLines().StatusBar2->text());
  // The output-writing step still runs in this cycle even though the write fails.
  EXPECT_TRUE(steps.contains(QStringLiteral("WriteOutputFiles")));
  // The failed write does not create the missing folder.
  EXPECT_FALSE(QDir(folder).exists());
}

}  // namespace
