// The main window's pages as an operator meets them: the three tab sets and
// their captions, the stored tabs, the horizontal panel's one-click scroll,
// Ctrl+W on "Setup"/"Device", number fields that show their widest value
// whole, and a window that fits a small screen with its run frame and status
// lines always in sight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>

#include "settings/settings_store.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_env.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

using namespace vyk;

namespace {

QStringList captionsOf(const QTabWidget* tabs) {
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  return captions;
}

// The room a line edit gives its text: its contents less the text margins
// and the two pixels it keeps on each side.
int textRoom(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

// The widest text the field accepts: its sign, all its digits, its decimals.
QString widestText(const VykGetNumber& field) {
  QString text;
  if (field.AllowNegative()) text += QLatin1Char('-');
  text += QString(field.DigitsMostSignificant(), QLatin1Char('8'));
  if (field.DigitsDecimal() > 0) text += field.Separators().decimal + QString(field.DigitsDecimal(), QLatin1Char('8'));
  return text;
}

// Keys go where the user types: the focused control, or the window.
void ctrlW(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_W, Qt::ControlModifier);
}

}  // namespace

TEST(MainWindowPages, EachTabSetCarriesItsCaptionsInOrder) {
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(captionsOf(form->SSTab1),
            QStringList({"Sensor", "Graphs", "Limits", "Unsafe", "Setup", "Device"}));
  EXPECT_EQ(captionsOf(form->graphs->SSTab2),
            QStringList({"Cloud", "Rain", "Wind", "Brightness", "Temp", "Humidity", "Pressure"}));
  EXPECT_EQ(captionsOf(form->SSTab3), QStringList({"Device", "Graph", "Alarm", "Network", "Script"}));
  // "Graphs" holds the graph set and "Setup" the setup set; every tab is in
  // sight, none behind scroll arrows.
  EXPECT_EQ(form->SSTab1->widget(4), form->SSTab3);
  EXPECT_TRUE(form->graphs->isAncestorOf(form->graphs->SSTab2));
  for (QTabWidget* tabs : {form->SSTab1, form->graphs->SSTab2, form->SSTab3}) EXPECT_FALSE(tabs->usesScrollButtons());
}

TEST(MainWindowPages, TheStoredTabsAreRestoredAndWrittenBack) {
  struct Case {
    const char* key;
    const char* stored;
    int index;
  };
  // None stored opens on "Sensor".
  {
    auto form = vyk::test::loadedWindow();
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    EXPECT_EQ(form->graphs->SSTab2->currentIndex(), 0);
    EXPECT_EQ(form->SSTab3->currentIndex(), 0);
  }
  const Case cases[] = {{"SSTAB1", "3", 3}, {"SSTAB2", "6", 6}, {"SSTAB3", "4", 4}};
  {
    SettingsStore store;
    for (const Case& c : cases)
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QString::fromLatin1(c.key), QString::fromLatin1(c.stored)));
  }
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(form->SSTab1->currentIndex(), 3);
  EXPECT_EQ(form->graphs->SSTab2->currentIndex(), 6);
  EXPECT_EQ(form->SSTab3->currentIndex(), 4);
  form->SSTab1->setCurrentIndex(1);
  form->graphs->SSTab2->setCurrentIndex(2);
  form->SSTab3->setCurrentIndex(1);
  ASSERT_TRUE(form->Form_QueryUnload());
  SettingsStore store;
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB1"), QStringLiteral("x")), QStringLiteral("1"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB2"), QStringLiteral("x")), QStringLiteral("2"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB3"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST(MainWindowPages, OneClickOnTheGraphPanelsArrowGoesToAnEndAndBack) {
  auto form = vyk::test::loadedWindow();
  form->show();
  form->SSTab1->setCurrentIndex(4);
  form->SSTab3->setCurrentIndex(1);
  QScrollBar* bar = form->setupGraph->HScrol;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_EQ(bar->value(), 15);
  EXPECT_EQ(bar->minimum(), 15);
  EXPECT_EQ(bar->maximum(), 1900);
  // The arrows sit at the bar's two ends.
  const int y = bar->height() / 2;
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, y));
  EXPECT_EQ(bar->value(), 1900);
  EXPECT_EQ(form->setupGraph->scroller->Picture3->x(), form->setupGraph->scroller->PicFrame->frameWidth() - 1900 / 15);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, y));
  EXPECT_EQ(bar->value(), 15);
  EXPECT_EQ(form->layoutState.SavedHScrollPos, 15);
}

TEST(MainWindowPages, TheDevicePanelScrollsVerticallyInItsDesignSteps) {
  auto form = vyk::test::loadedWindow();
  form->show();
  QScrollBar* bar = form->setupDevice->VScrol;
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->minimum(), 15);
  const auto* frame = form->setupDevice->scroller->PicFrame;
  EXPECT_EQ(bar->maximum(), form->setupDevice->scroller->Picture3->height() * 15 - frame->contentsRect().height() * 15);
  EXPECT_EQ(bar->singleStep(), 15);
  EXPECT_EQ(bar->pageStep(), 300);
  // The panel is taller than its frame, the graph panel wider than its own.
  EXPECT_GT(form->setupDevice->scroller->Picture3->height(), frame->height());
  EXPECT_GT(form->setupGraph->scroller->Picture3->width(), form->setupGraph->scroller->PicFrame->width());
  EXPECT_EQ(form->setupGraph->HScrol->orientation(), Qt::Horizontal);
}

TEST(MainWindowPages, CtrlWShowsOrHidesTheFactorsOnSetupDevice) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const bool before = form->station.run.CloudTempFactor;
  QWidget* factor = form->setupDevice->CloudTempK3;
  ASSERT_TRUE(form->setupDevice->isAncestorOf(factor));
  EXPECT_EQ(factor->isVisibleTo(form->setupDevice), before);

  // On another page Ctrl+W does nothing.
  form->SSTab1->setCurrentIndex(4);
  form->SSTab3->setCurrentIndex(1);
  ctrlW(form.get());
  EXPECT_EQ(form->station.run.CloudTempFactor, before);

  form->SSTab3->setCurrentIndex(0);
  ctrlW(form.get());
  EXPECT_EQ(form->station.run.CloudTempFactor, !before);
  EXPECT_EQ(factor->isVisibleTo(form->setupDevice), !before);
  EXPECT_EQ(form->setupDevice->Label8[24]->text(), before ? QString() : QStringLiteral("Factors"));
  ctrlW(form.get());
  EXPECT_EQ(factor->isVisibleTo(form->setupDevice), before);
}

TEST(MainWindowPages, EveryThresholdFieldShowsItsWidestValueWhole) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  std::vector<VykGetNumber*> fields;
  for (const NumberTriple* t : {&form->limits->CloudLimit, &form->limits->RainLimit, &form->limits->WindLimit,
                                &form->limits->DayLimit, &form->limits->HumidityLimit, &form->limits->PressureLimit})
    fields.insert(fields.end(), t->begin(), t->end());
  for (VykGetNumber* f : {form->limits->UnknowCloudGT, form->limits->UnknowRainLT, form->limits->UnknownDayGT,
                          form->limits->UnknownRS232NoError, form->limits->UnknownNoReading})
    fields.push_back(f);
  for (VykGetNumber* field : fields) {
    const bool enabled = field->isEnabled();
    field->setEnabled(true);
    field->setText(widestText(*field));
    const QLineEdit* edit = field->textField();
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    EXPECT_LE(needed, textRoom(edit)) << field->objectName().toStdString() << " shows \"" << edit->text().toStdString()
                                      << "\" in " << textRoom(edit) << " pixels";
    field->setEnabled(enabled);
  }
}

TEST(MainWindowPages, TheWindowFitsASmallScreenWithTheRunFrameAndStatusLinesOnEveryTab) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Fixed in size, and at most 700 pixels tall with a title bar and border
  // of 32 pixels, so that it fits a 768-pixel screen with a desktop panel.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_LE(form->height() + 32, 700);
  EXPECT_LE(form->width(), 1366);
  const QRect window = form->rect();
  for (int i = 0; i < form->SSTab1->count(); ++i) {
    form->SSTab1->setCurrentIndex(i);
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{form->runFrame, form->runFrame->BarCloud[2], form->runFrame->LblStatus,
                                                      form->statusLines->StatusBar, form->statusLines->StatusBar2}) {
      EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString() << " on tab " << i;
      const QRect at(w->mapTo(form.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(window.contains(at)) << w->objectName().toStdString() << " on tab " << i;
    }
  }
}

TEST(MainWindowPages, EveryLampAndCounterSaysWhatItIs) {
  auto form = vyk::test::loadedWindow();
  const RunFrame& run = *form->runFrame;
  for (const QLabel* lamp : {run.LEDCOM[0], run.LEDCOM[1], run.LEDSensor[0], run.LEDSensor[1], run.LEDUnsafe, run.LblBuffer,
                             run.COMCalls, run.COMPeriod, run.LblSwitch, form->devicePage->LblPECReading})
    EXPECT_FALSE(lamp->toolTip().isEmpty()) << lamp->objectName().toStdString();
}
