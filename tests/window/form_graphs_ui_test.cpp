// The graphs in the main window: the timing entries and the span, the
// graph update's conditions and image files, and the graph settings panel.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QSignalBlocker>
#include <QTimer>
#include <QTest>
#include <memory>

#include "dialogs/vyk_color.h"
#include "platform/free_image.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"
#include "platform/settings_tree.h"
#include "settings/settings_model.h"
#include "station/station_graphs.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// Each test gets a fresh form with a refresh period of 10, a point every cycle, 20 points, an
// existing image folder, PNG images, every graph switched on with its image off, both sensors on,
// a point due and a last reading time of 45000.5.
class FormGraphs : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<VykNimbrelForm>();
    form->settingsPanel().setupDevice().RefreshPeriod->setValue(10);
    form->graphsView().setupGraph().GraphFreq->setValue(1);
    form->graphsView().setupGraph().GraphNoPoints->setValue(20);
    imageDir = tempRoot() + QStringLiteral("/images");
    ASSERT_TRUE(QDir().mkpath(imageDir));
    form->settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), imageDir);
    // Image type 1 is PNG and 0 is JPEG, as ImageTypeShowsTheQualitiesForJpeg checks through the
    // label caption.
    setCheckBoxValue(form->graphsView().setupGraph().ImageType, 1);
    for (GraphKind kind : kGraphKinds) {
      setCheckBoxValue(form->graphsView().graphGenerateBox(kind), 1);
      setCheckBoxValue(form->graphsView().graphImageBox(kind), 0);
    }
    // With both sensor states at 1 the humidity and pressure graphs take points; UpdateConditions
    // sets them to 0 to stop those two graphs.
    form->core().station().unit.HumiditySensorState = 1;
    form->core().station().unit.PressureSensorState = 1;
    // While GraphPointDue is true each update adds a point; 45000.5 is the time that point is
    // stored with, as UpdateConditions checks through timeAt.
    form->core().station().cycle.GraphPointDue = true;
    form->core().station().run.LastReading = 45000.5;
  }
  void TearDown() override {
    // The form is destroyed here, so no window or timer from one test outlives it into the next.
    form.reset();
  }
  // Every graph, in the order of a cycle's end.
  void updateAll() {
    for (GraphKind kind : kGraphKinds) form->graphsView().UpdateGraph(kind);
  }
  // Releases the button at (2, 2), inside the widget, with no modifier keys, which is enough to
  // trigger the label and picture handlers.
  static void release(QWidget* w, Qt::MouseButton button) { QTest::mouseRelease(w, button, {}, QPoint(2, 2)); }

  std::unique_ptr<VykNimbrelForm> form;
  QString imageDir;
};

// The span is period × cycles × points in seconds: 10 × 6 × 120 = 7200 = 2 h; 60 × 99 × 2000 =
// 11880000 = 3300 h; 15 × 1 × 125 = 1875 = 31 m 15 s; a frequency of 0 is raised to 1 and 5 points
// to 20, giving 10 × 1 × 20 = 200 = 3 m 20 s; 5000 points are cut to 2000, giving 20000 = 5 h 33 m
// 20 s.
TEST_F(FormGraphs, TimingEntriesAreClampedAndGiveTheSpan) {
  const struct {
    double period, freq, points;
    int everyCycles, capacity;
    const char* span;
    const char* description;
  } cases[] = {
      {10, 6, 120, 6, 120, "7200", "02 h 00 m 00 s"},
      {60, 99, 2000, 99, 2000, "11880000", "3300 h 00 m 00 s"},
      {15, 1, 125, 1, 125, "1875", "00 h 31 m 15 s"},
      {10, 0, 5, 1, 20, "200", "00 h 03 m 20 s"},
      {10, 1, 5000, 1, 2000, "20000", "05 h 33 m 20 s"},
  };
  // The cases run in sequence on the same form, each setting the period, then the frequency, then
  // the points, so each case starts from the previous one's values.
  for (const auto& c : cases) {
    form->settingsPanel().setupDevice().RefreshPeriod->setValue(c.period);
    form->graphsView().setupGraph().GraphFreq->setValue(c.freq);
    form->graphsView().setupGraph().GraphNoPoints->setValue(c.points);
    // The station's cycle count and the field both hold the clamped frequency, not the value that
    // was typed.
    EXPECT_EQ(form->core().station().cycle.GraphEveryCycles, c.everyCycles);
    EXPECT_EQ(form->graphsView().setupGraph().GraphFreq->Value(), c.everyCycles);
    EXPECT_EQ(form->graphsView().setupGraph().GraphNoPoints->Value(), c.capacity);
    EXPECT_EQ(form->graphsView().setupGraph().GraphSpan->text(), QString::fromLatin1(c.span));
    EXPECT_EQ(form->graphsView().setupGraph().GraphSpanDesc->text(), QString::fromLatin1(c.description));
  }
}

// Whoever writes a timing setting (a client through the model, the user in
// the field, the load from the stored settings), the station, the model and
// the field end up with the same value, and the span is the one they give.
TEST_F(FormGraphs, TimingSettingsReachTheStationFromEveryWriter) {
  // Model writes through the settings model; SilentField does the same while both fields' signals
  // are blocked; Field sets the fields; Load stores the values and builds a loaded window from
  // them.
  enum class Writer { Model, SilentField, Field, Load };
  const struct {
    const char* what;
    Writer writer;
    double freq, points;
    int everyCycles, capacity;
  } cases[] = {
      {"client", Writer::Model, 4, 60, 4, 60},
      {"client, out of range", Writer::Model, 0, 5, 1, 20},
      {"client, too many points", Writer::Model, 7, 4000, 7, 2000},
      {"client, the fields silent", Writer::SilentField, 8, 300, 8, 300},
      {"client, the fields silent, out of range", Writer::SilentField, 0, 2, 1, 20},
      {"field", Writer::Field, 3, 45, 3, 45},
      {"field, out of range", Writer::Field, 0, 3, 1, 20},
      {"load", Writer::Load, 5, 90, 5, 90},
      {"load, out of range", Writer::Load, 0, 9, 1, 20},
  };
  const QString freq = QStringLiteral("GraphFreq.Value"), points = QStringLiteral("GraphNoPoints.Value");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VykNimbrelForm> f;
    if (c.writer == Writer::Load) {
      // The stored settings use the "Window" section with keys GraphFreq and GraphNoPoint, written
      // before loadedWindow() builds the form that reads them.
      platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
      ASSERT_TRUE(tree.setValues({{QStringLiteral("Window"), QStringLiteral("GraphFreq"), QString::number(c.freq)},
                                  {QStringLiteral("Window"), QStringLiteral("GraphNoPoint"), QString::number(c.points)}}));
      f = loadedWindow();
    } else {
      f = std::make_unique<VykNimbrelForm>();
      // Every other writer starts from a refresh period of 10, a frequency of 9 and 100 points,
      // values that differ from every case's, so a write that never reaches the station is seen.
      f->settingsModel().setValue(QStringLiteral("RefreshPeriod.Value"), 10);
      // A start from values that differ from every case's.
      f->settingsModel().setValue(freq, 9);
      f->settingsModel().setValue(points, 100);
      if (c.writer == Writer::Model || c.writer == Writer::SilentField) {
        // The fields may tell nobody of the value they are given: the model
        // is where the graphs take it from.
        const QSignalBlocker silentFreq(c.writer == Writer::SilentField ? f->graphsView().setupGraph().GraphFreq : nullptr);
        const QSignalBlocker silentPoints(c.writer == Writer::SilentField ? f->graphsView().setupGraph().GraphNoPoints : nullptr);
        f->settingsModel().setValue(freq, c.freq);
        f->settingsModel().setValue(points, c.points);
      } else {
        f->graphsView().setupGraph().GraphFreq->setValue(c.freq);
        f->graphsView().setupGraph().GraphNoPoints->setValue(c.points);
      }
    }
    SettingsModel& m = f->settingsModel();
    EXPECT_EQ(f->core().station().cycle.GraphEveryCycles, c.everyCycles);
    EXPECT_EQ(m.number(freq), c.everyCycles);
    EXPECT_EQ(f->graphsView().setupGraph().GraphFreq->Value(), c.everyCycles);
    EXPECT_EQ(m.number(points), c.capacity);
    EXPECT_EQ(f->graphsView().setupGraph().GraphNoPoints->Value(), c.capacity);
    // The expected span comes from the model's refresh period, e.g. the "client" case gives 10 × 4
    // × 60 = 2400, and is formatted the same way the panel formats it.
    const double span = m.number(QStringLiteral("RefreshPeriod.Value")) * c.everyCycles * c.capacity;
    EXPECT_EQ(f->graphsView().setupGraph().GraphSpan->text(), graphSpanNumberText(span));
    // The cloud graph is switched on and a point made due, so this update builds the cloud store
    // and shows that its capacity follows the points setting from every writer.
    m.setValue(QStringLiteral("GraphCloudGenerate.Value"), 1);
    f->core().station().cycle.GraphPointDue = true;
    f->graphsView().UpdateCloudGraph();
    EXPECT_EQ(f->core().station().graphStore(GraphKind::Cloud).capacity(), c.capacity);
  }
}

TEST_F(FormGraphs, NewCapacityEmptiesEveryStoreAndTheSameKeepsThem) {
  // The first update on an empty store adds two points and each later one adds one, so two rounds
  // leave every store at 3.
  updateAll();
  updateAll();
  for (GraphKind kind : kGraphKinds) ASSERT_EQ(form->core().station().graphStore(kind).count(), 3) << qPrintable(graphTag(kind));
  // The cycle and record-skip counters are set to non-zero values so that their reset to 0 on a
  // new capacity can be seen.
  form->core().station().cycle.GraphCycleCount = 4;
  form->core().outputs().setRecordSkipCount(3);
  // 20 is already the fixture's capacity, so setting it again keeps the points; 30 differs and
  // empties every store and resets both counters.
  form->graphsView().setupGraph().GraphNoPoints->setValue(20);
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Pressure).count(), 3) << "the same capacity keeps the points";
  form->graphsView().setupGraph().GraphNoPoints->setValue(30);
  for (GraphKind kind : kGraphKinds) {
    EXPECT_TRUE(form->core().station().graphStore(kind).isEmpty()) << qPrintable(graphTag(kind));
    EXPECT_EQ(form->core().station().graphStore(kind).first(), 0);
    EXPECT_EQ(form->core().station().graphStore(kind).last(), 0);
  }
  EXPECT_EQ(form->core().station().cycle.GraphCycleCount, 0);
  EXPECT_EQ(form->core().outputs().recordSkipCount(), 0);
  // The next update builds the rain store at the new capacity of 30.
  form->graphsView().UpdateRainGraph();
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Rain).capacity(), 30);
}

TEST_F(FormGraphs, UpdateConditions) {
  // One update on an empty store gives two points; the second, at index 2, carries this reading
  // and the run's last reading time.
  form->core().station().readings.Value_Cloud = -17;
  form->graphsView().UpdateCloudGraph();
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).count(), 2);
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).valueAt(2), -17);
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).timeAt(2), 45000.5);
  EXPECT_FALSE(form->graphsView().graphs().GraphCloud->image().isNull()) << "the picture was not drawn";

  form->core().station().cycle.GraphPointDue = false;
  form->graphsView().UpdateCloudGraph();
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).count(), 2) << "no point due";
  form->core().station().cycle.GraphPointDue = true;
  // Check box value 2 is the grey state: the rain graph stays shown but takes no point.
  setCheckBoxValue(form->graphsView().setupGraph().GraphRainGenerate, 2);
  form->graphsView().UpdateRainGraph();
  EXPECT_TRUE(form->core().station().graphStore(GraphKind::Rain).isEmpty()) << "a greyed on/off box adds no point";
  EXPECT_FALSE(form->graphsView().graphs().GraphRain->isHidden());
  form->core().station().unit.HumiditySensorState = 0;
  form->core().station().unit.PressureSensorState = 0;
  // With both sensors off, humidity and pressure take nothing, while the day graph, updated here
  // for the first time, still gets its two points.
  updateAll();
  EXPECT_TRUE(form->core().station().graphStore(GraphKind::Humidity).isEmpty());
  EXPECT_TRUE(form->core().station().graphStore(GraphKind::Pressure).isEmpty());
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Day).count(), 2) << "the others go on";
}

TEST_F(FormGraphs, ImagesAreWrittenUnderTheirNames) {
  // Images are written only with the library initialised and FreeImageAvailable set; every graph's
  // image box is then ticked.
  ASSERT_TRUE(platform::FreeImageLibrary::initialise());
  form->program().FreeImageAvailable = true;
  for (GraphKind kind : kGraphKinds) setCheckBoxValue(form->graphsView().graphImageBox(kind), 1);
  // The images are drawn off screen: a minimised (or never shown) window
  // writes them all the same.
  form->showMinimized();
  updateAll();
  for (GraphKind kind : kGraphKinds) {
    const QString path = imageDir + QLatin1Char('/') + graphImageBaseName(kind) + QStringLiteral(".png");
    QImage written(path);
    ASSERT_FALSE(written.isNull()) << qPrintable(path);
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), form->graphsView().graphPicture(kind)->image()) << qPrintable(path);
  }
  EXPECT_TRUE(form->cycleView().statusLines().StatusBar2->text().trimmed().isEmpty()) << qPrintable(form->cycleView().statusLines().StatusBar2->text());

  // JPEG with a trailing separator on the folder.
  form->settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), imageDir + QLatin1Char('/'));
  setCheckBoxValue(form->graphsView().setupGraph().ImageType, 0);
  form->graphsView().setupGraph().ImageQuality[1]->setChecked(true);
  EXPECT_EQ(form->core().graphs().ImageSaveFlags(), 256);
  form->graphsView().UpdateWindGraph();
  EXPECT_TRUE(QFileInfo::exists(imageDir + QStringLiteral("/Vyk_ImageWindCond.jpg")));
}

// A graph on a page that is not shown is not drawn at its updates, but when
// its page shows; one that writes its image file is drawn at its update.
TEST_F(FormGraphs, AGraphIsDrawnWhenItsPageShowsOrItsImageIsWritten) {
  ASSERT_TRUE(platform::FreeImageLibrary::initialise());
  form->program().FreeImageAvailable = true;
  setCheckBoxValue(form->graphsView().graphImageBox(GraphKind::Humidity), 1);
  // The graphs page and its cloud sub-page are shown, so the cloud is the only graph on screen,
  // while the humidity graph writes its image.
  form->shellView().SSTab1().setCurrentWidget(&form->graphsView().graphs());
  form->graphsView().graphs().SSTab2->setCurrentWidget(form->graphsView().graphs().GraphCloud->parentWidget());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  StationGraphs& graphs = form->core().graphs();
  // In every cycle the humidity picture is drawn at its update because its file is written, the
  // cloud is drawn once painted, and the graphs on pages not shown stay due.
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    updateAll();
    EXPECT_FALSE(graphs.pictureDue(GraphKind::Humidity)) << "written to its file";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graphs.pictureDue(GraphKind::Cloud); })) << "the shown graph was not painted";
    for (GraphKind kind : {GraphKind::Rain, GraphKind::Day, GraphKind::Temp, GraphKind::Pressure})
      EXPECT_TRUE(graphs.pictureDue(kind)) << qPrintable(graphTag(kind)) << " drawn on a page not shown";
  }
  // Showing the rain sub-page draws the rain graph, and the widget shows the same picture the
  // station holds; the day graph, still not shown, stays due.
  form->graphsView().graphs().SSTab2->setCurrentWidget(form->graphsView().graphs().GraphRain->parentWidget());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !graphs.pictureDue(GraphKind::Rain); })) << "not drawn when its page showed";
  EXPECT_EQ(form->graphsView().graphs().GraphRain->image(), graphs.picture(GraphKind::Rain));
  EXPECT_TRUE(graphs.pictureDue(GraphKind::Day));
}

TEST_F(FormGraphs, ImageFailuresShowTheirCodesAndNothingElseStops) {
  ASSERT_TRUE(platform::FreeImageLibrary::initialise());
  form->program().FreeImageAvailable = true;
  setCheckBoxValue(form->graphsView().setupGraph().GraphCloudImage, 1);
  // An empty folder and a folder that does not exist both give "i23"; a library that is not loaded
  // gives "i24".
  const struct {
    const char* what;
    QString folder;
    bool loaded;
    const char* code;
  } cases[] = {
      {"no image folder", QString(), true, "i23"},
      {"a folder that does not exist", imageDir + QStringLiteral("/gone"), true, "i23"},
      {"the library not loaded", imageDir, false, "i24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->core().screen().ShowStatus2(QString(), 0);
    form->settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), c.folder);
    // Only the last case unloads the library; it is initialised again at the end of each case so
    // later cases and tests have it.
    if (!c.loaded) platform::FreeImageLibrary::deinitialise();
    const int before = form->core().station().graphStore(GraphKind::Cloud).count();
    form->graphsView().UpdateCloudGraph();
    EXPECT_EQ(form->cycleView().statusLines().StatusBar2->text().trimmed(), QString::fromLatin1(c.code));
    // The failed image does not stop the point: an empty store gains two points, any other one.
    EXPECT_EQ(form->core().station().graphStore(GraphKind::Cloud).count(), before + (before ? 1 : 2)) << "the point is kept";
    platform::FreeImageLibrary::initialise();
  }
  // No case may fall back to writing its image into the current working folder.
  EXPECT_TRUE(QDir::current().entryList({QStringLiteral("Vyk_Image*")}).isEmpty()) << "written into the working folder";
  // The image library switched off: no file and no code.
  form->program().FreeImageAvailable = false;
  form->core().screen().ShowStatus2(QString(), 0);
  form->settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), QString());
  form->graphsView().UpdateCloudGraph();
  EXPECT_TRUE(form->cycleView().statusLines().StatusBar2->text().trimmed().isEmpty());
}

TEST_F(FormGraphs, OnOffBoxesShowTheGraphAndItsImageBox) {
  for (GraphKind kind : kGraphKinds) {
    SCOPED_TRACE(qPrintable(graphTag(kind)));
    // The wind graph is checked through its GraphWind widget instead of graphPicture.
    QWidget* picture = kind == GraphKind::Wind ? static_cast<QWidget*>(form->graphsView().graphs().GraphWind) : form->graphsView().graphPicture(kind);
    // Switching a graph off hides it and unticks and disables its image box; value 2 shows it
    // again and enables the image box, but leaves it unticked.
    setCheckBoxValue(form->graphsView().graphImageBox(kind), 1);
    setCheckBoxValue(form->graphsView().graphGenerateBox(kind), 0);
    EXPECT_TRUE(picture->isHidden());
    EXPECT_EQ(checkBoxValue(form->graphsView().graphImageBox(kind)), 0);
    EXPECT_FALSE(form->graphsView().graphImageBox(kind)->isEnabled());
    setCheckBoxValue(form->graphsView().graphGenerateBox(kind), 2);
    EXPECT_FALSE(picture->isHidden());
    EXPECT_TRUE(form->graphsView().graphImageBox(kind)->isEnabled());
    EXPECT_EQ(checkBoxValue(form->graphsView().graphImageBox(kind)), 0) << "switched on again, the image stays unticked";
  }
}

TEST_F(FormGraphs, ColourLabelsOpenTheChooserOnTheRightButton) {
  QList<QLabel*> opened;
  // The chooser is replaced by a stub that records each label it is opened for and reports no
  // change.
  form->graphsView().setColourChooser([&](QLabel* label) {
    opened << label;
    return false;
  });
  for (GraphKind kind : kGraphKinds) {
    const QList<QLabel*> labels = form->graphsView().graphColourLabels(kind);
    ASSERT_EQ(labels.size(), kind == GraphKind::Temp ? 3 : 2);
    for (QLabel* label : labels) {
      // Only the right button opens the chooser, so after both releases the recorded labels equal
      // the graph's labels in order: three for temperature, two for the others.
      release(label, Qt::LeftButton);
      release(label, Qt::RightButton);
    }
    EXPECT_EQ(opened, labels) << qPrintable(graphTag(kind));
    opened.clear();
  }
}

TEST_F(FormGraphs, ColourLabelTakesTheChoosersColourOnOkAndNothingOnCancel) {
  QLabel* label = form->graphsView().graphColourLabels(GraphKind::Cloud)[0];
  const QString caption = label->text();
  struct Answer {
    int swatch;
    bool ok;
  };
  // Cancel is tried first and OK second, both with swatch 5; the zero-delay timer runs once the
  // modal chooser's event loop starts, finds it as the active modal widget and answers for it.
  for (const Answer& answer : {Answer{5, false}, Answer{5, true}}) {
    const ColourRef before = backColourRef(label);
    bool shown = false, describes = true;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<VykColor*>(QApplication::activeModalWidget());
      if (!chooser) return;
      shown = true;
      describes = chooser->DescText->isVisible();
      chooser->selectSwatch(answer.swatch);
      (answer.ok ? chooser->Command1 : chooser->Command2)->click();
    });
    release(label, Qt::RightButton);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(describes) << "colour only";
    if (answer.ok) {
      // The expected colour comes from a separate chooser given the same swatch; either way the
      // label's caption is left as it was.
      VykColor probe;
      probe.selectSwatch(answer.swatch);
      EXPECT_EQ(backColourRef(label), probe.resultColour());
    } else {
      EXPECT_EQ(backColourRef(label), before);
    }
    EXPECT_EQ(label->text(), caption);
  }
}

TEST_F(FormGraphs, TemperatureLimitsOpenerUpdatesOnlyWhileRunning) {
  int opened = 0;
  // The stub counts each opening and sets GraphTempMax to 40, reporting a change.
  form->graphsView().setTempLimitsDialog([&] {
    ++opened;
    form->settingsModel().setValue(QStringLiteral("GraphTempMax"), 40);
    return true;
  });
  // A left release on the temperature graph does nothing and a right release opens the dialog;
  // while stopped the change is not followed by a graph update.
  release(form->graphsView().graphs().GraphTemp, Qt::LeftButton);
  EXPECT_EQ(opened, 0);
  release(form->graphsView().graphs().GraphTemp, Qt::RightButton);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(form->core().station().graphStore(GraphKind::Temp).isEmpty()) << "stopped: no update";
  // While running, a left release on LblMore opens the dialog too, and the update after it adds
  // the usual two points to the empty store; the running flag is cleared again afterwards.
  form->core().station().run.IsRunning = true;
  release(form->graphsView().graphs().LblMore, Qt::LeftButton);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(form->core().station().graphStore(GraphKind::Temp).count(), 2);
  form->core().station().run.IsRunning = false;
}

TEST_F(FormGraphs, ImageTypeShowsTheQualitiesForJpeg) {
  // Quality button 2 is checked while PNG is chosen: the quality buttons are hidden and the flags
  // are 0; switching to JPEG shows them, keeps button 2 checked and gives flags of 512.
  form->graphsView().setupGraph().ImageQuality[2]->setChecked(true);
  setCheckBoxValue(form->graphsView().setupGraph().ImageType, 1);
  EXPECT_EQ(form->graphsView().setupGraph().Label7[15]->text(), QStringLiteral("Image PNG"));
  for (auto* q : form->graphsView().setupGraph().ImageQuality) EXPECT_TRUE(q->isHidden());
  EXPECT_EQ(form->core().graphs().ImageSaveFlags(), 0);
  setCheckBoxValue(form->graphsView().setupGraph().ImageType, 0);
  EXPECT_EQ(form->graphsView().setupGraph().Label7[15]->text(), QStringLiteral("Image JPEG"));
  for (auto* q : form->graphsView().setupGraph().ImageQuality) EXPECT_FALSE(q->isHidden());
  EXPECT_TRUE(form->graphsView().setupGraph().ImageQuality[2]->isChecked());
  EXPECT_EQ(form->core().graphs().ImageSaveFlags(), 512);
}

}  // namespace
