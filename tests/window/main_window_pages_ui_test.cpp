// The main window's pages as an operator meets them: the three tab sets and
// their captions, the stored tabs, the horizontal panel's one-click scroll,
// Ctrl+W on "Setup"/"Device", number fields that show their widest value
// whole, level names shown whole wherever they are shown, the image settings
// in sight at the graph panel's end, and a window that fits a small screen
// with its run frame and status lines always in sight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <algorithm>

#include "settings/settings_store.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_env.h"
#include "controls/folder_label.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"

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
  if (field.DigitsDecimal() > 0) text += field.separators().decimal + QString(field.DigitsDecimal(), QLatin1Char('8'));
  return text;
}

// The room a label gives its text: its contents, less the indent that a
// framed label keeps at the side its text is aligned to.
int textRoom(const QLabel* l) {
  int room = l->contentsRect().width() - 2 * l->margin();
  const bool centred = (l->alignment() & Qt::AlignHCenter) != 0;
  if (!centred && l->frameWidth() > 0) room -= l->indent() >= 0 ? l->indent() : l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  return room;
}

// The room a check box gives its caption: right of its indicator.
int textRoom(const QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
}

// Keys go where the user types: the focused control, or the window.
void ctrlW(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_W, Qt::ControlModifier);
}

}  // namespace

TEST(MainWindowPages, EachTabSetCarriesItsCaptionsInOrder) {
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(captionsOf(&form->shellView().SSTab1()),
            QStringList({"Sensor", "Graphs", "Limits", "Unsafe", "Setup", "Device"}));
  EXPECT_EQ(captionsOf(form->graphsView().graphs().SSTab2),
            QStringList({"Cloud", "Rain", "Wind", "Brightness", "Temp", "Humidity", "Pressure"}));
  EXPECT_EQ(captionsOf(&form->shellView().SSTab3()), QStringList({"Device", "Graph", "Alarm", "Network", "Script"}));
  // "Graphs" holds the graph set and "Setup" the setup set; every tab is in
  // sight, none behind scroll arrows.
  EXPECT_EQ(form->shellView().SSTab1().widget(4), &form->shellView().SSTab3());
  EXPECT_TRUE(form->graphsView().graphs().isAncestorOf(form->graphsView().graphs().SSTab2));
  for (QTabWidget* tabs : {&form->shellView().SSTab1(), form->graphsView().graphs().SSTab2, &form->shellView().SSTab3()}) EXPECT_FALSE(tabs->usesScrollButtons());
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
    EXPECT_EQ(form->shellView().SSTab1().currentIndex(), 0);
    EXPECT_EQ(form->graphsView().graphs().SSTab2->currentIndex(), 0);
    EXPECT_EQ(form->shellView().SSTab3().currentIndex(), 0);
  }
  const Case cases[] = {{"SSTAB1", "3", 3}, {"SSTAB2", "6", 6}, {"SSTAB3", "4", 4}};
  {
    SettingsStore store;
    for (const Case& c : cases)
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QString::fromLatin1(c.key), QString::fromLatin1(c.stored)));
  }
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(form->shellView().SSTab1().currentIndex(), 3);
  EXPECT_EQ(form->graphsView().graphs().SSTab2->currentIndex(), 6);
  EXPECT_EQ(form->shellView().SSTab3().currentIndex(), 4);
  form->shellView().SSTab1().setCurrentIndex(1);
  form->graphsView().graphs().SSTab2->setCurrentIndex(2);
  form->shellView().SSTab3().setCurrentIndex(1);
  ASSERT_TRUE(form->Form_QueryUnload());
  SettingsStore store;
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB1"), QStringLiteral("x")), QStringLiteral("1"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB2"), QStringLiteral("x")), QStringLiteral("2"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("SSTAB3"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST(MainWindowPages, OneClickOnTheGraphPanelsArrowGoesToAnEndAndBack) {
  auto form = vyk::test::loadedWindow();
  form->show();
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(1);
  QScrollBar* bar = form->graphsView().setupGraph().HScrol;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_EQ(bar->value(), 15);
  EXPECT_EQ(bar->minimum(), 15);
  EXPECT_EQ(bar->maximum(), 1900);
  // The arrows sit at the bar's two ends.
  const int y = bar->height() / 2;
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, y));
  EXPECT_EQ(bar->value(), 1900);
  EXPECT_EQ(form->graphsView().setupGraph().scroller->Picture3->x(), form->graphsView().setupGraph().scroller->PicFrame->frameWidth() - 1900 / 15);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, y));
  EXPECT_EQ(bar->value(), 15);
  EXPECT_EQ(form->settingsModel().whole(QStringLiteral("SavedHScrollPos")), 15);
}

TEST(MainWindowPages, AStoredScrollPositionOutOfItsBarsRangeIsWrittenBackAsTheBarsPosition) {
  struct Case {
    const char* v;
    const char* h;
  };
  // Beyond the ends, below the minimum, and one inside the range.
  const Case cases[] = {{"99999", "5000"}, {"-40", "3"}, {"300", "1900"}};
  for (const Case& c : cases) {
    {
      SettingsStore store;
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QStringLiteral("VScrollPos0"), QString::fromLatin1(c.v)));
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QStringLiteral("HScrollPos1"), QString::fromLatin1(c.h)));
    }
    auto form = vyk::test::loadedWindow();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QScrollBar* v = form->settingsPanel().setupDevice().VScrol;
    const QScrollBar* h = form->graphsView().setupGraph().HScrol;
    EXPECT_EQ(v->value(), std::clamp(QByteArray(c.v).toInt(), v->minimum(), v->maximum())) << c.v;
    EXPECT_EQ(h->value(), std::clamp(QByteArray(c.h).toInt(), 15, 1900)) << c.h;
    ASSERT_TRUE(form->Form_QueryUnload());
    SettingsStore store;
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("VScrollPos0"), QStringLiteral("x")), QString::number(v->value()))
        << c.v;
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Window"), QStringLiteral("HScrollPos1"), QStringLiteral("x")), QString::number(h->value()))
        << c.h;
  }
}

TEST(MainWindowPages, TheDevicePanelScrollsVerticallyInItsDesignSteps) {
  auto form = vyk::test::loadedWindow();
  form->show();
  QScrollBar* bar = form->settingsPanel().setupDevice().VScrol;
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->minimum(), 15);
  const auto* frame = form->settingsPanel().setupDevice().scroller->PicFrame;
  EXPECT_EQ(bar->maximum(), form->settingsPanel().setupDevice().scroller->Picture3->height() * 15 - frame->contentsRect().height() * 15);
  EXPECT_EQ(bar->singleStep(), 15);
  EXPECT_EQ(bar->pageStep(), 300);
  // The panel is taller than its frame, the graph panel wider than its own.
  EXPECT_GT(form->settingsPanel().setupDevice().scroller->Picture3->height(), frame->height());
  EXPECT_GT(form->graphsView().setupGraph().scroller->Picture3->width(), form->graphsView().setupGraph().scroller->PicFrame->width());
  EXPECT_EQ(form->graphsView().setupGraph().HScrol->orientation(), Qt::Horizontal);
}

TEST(MainWindowPages, CtrlWShowsOrHidesTheFactorsOnSetupDevice) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const bool before = form->settingsModel().flag(QStringLiteral("CloudTempFactor"));
  QWidget* factor = form->settingsPanel().setupDevice().CloudTempK3;
  ASSERT_TRUE(form->settingsPanel().setupDevice().isAncestorOf(factor));
  EXPECT_EQ(factor->isVisibleTo(&form->settingsPanel().setupDevice()), before);

  // On another page Ctrl+W does nothing.
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(1);
  ctrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), before);

  form->shellView().SSTab3().setCurrentIndex(0);
  ctrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), !before);
  EXPECT_EQ(factor->isVisibleTo(&form->settingsPanel().setupDevice()), !before);
  EXPECT_EQ(form->settingsPanel().setupDevice().Label8[24]->text(), before ? QString() : QStringLiteral("Factors"));
  ctrlW(form.get());
  EXPECT_EQ(factor->isVisibleTo(&form->settingsPanel().setupDevice()), before);
}

TEST(MainWindowPages, EveryThresholdFieldShowsItsWidestValueWhole) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  std::vector<VykGetNumber*> fields;
  for (const NumberTriple* t : {&form->settingsPanel().limits().CloudLimit, &form->settingsPanel().limits().RainLimit, &form->settingsPanel().limits().WindLimit,
                                &form->settingsPanel().limits().DayLimit, &form->settingsPanel().limits().HumidityLimit, &form->settingsPanel().limits().PressureLimit})
    fields.insert(fields.end(), t->begin(), t->end());
  for (VykGetNumber* f : {form->settingsPanel().limits().UnknowCloudGT, form->settingsPanel().limits().UnknowRainLT, form->settingsPanel().limits().UnknownDayGT,
                          form->settingsPanel().limits().UnknownRS232NoError, form->settingsPanel().limits().UnknownNoReading})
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

namespace {

// The names a level can have: the colour chooser takes up to 11 characters.
const char* const kLevelNames[] = {"WWWWWWWWWWW", "Storm Winds", "Quite Humid", "Overcast", "MMMMMMMMMMM"};

// Every place a level name shows, with the text it shows there: the run
// frame's colour bars (the humidity bar puts "RH " before it), the level
// cells of "Sensor", the level labels of "Limits" and the unsafe-level boxes
// of "Unsafe", each with the main tab it stands on.
struct NamePlace {
  QWidget* widget;
  QString text;
  int tab;
};

std::vector<NamePlace> showLevelName(VykNimbrelForm& form, const QString& name) {
  std::vector<NamePlace> places;
  RunFrame& run = form.cycleView().runFrame();
  const std::pair<LabelTriple*, QString> bars[] = {{&run.BarCloud, QString()}, {&run.BarRain, QString()},
                                                   {&run.BarDay, QString()},   {&run.BarWindSpeed, QString()},
                                                   {&run.BarRH, QStringLiteral("RH ")}, {&run.BarAtmPres, QString()}};
  for (const auto& [bar, prefix] : bars) {
    (*bar)[1]->setText(name);
    (*bar)[2]->setText(prefix + name);
    places.push_back({(*bar)[1], name, 0});
    for (int tab = 0; tab < form.shellView().SSTab1().count(); ++tab) places.push_back({(*bar)[2], prefix + name, tab});
  }
  LimitsPanel& limits = form.settingsPanel().limits();
  UnsafePanel& unsafe = form.settingsPanel().unsafe();
  const std::pair<LabelTriple*, CheckTriple*> levels[] = {
      {&limits.ColorCloud, &unsafe.CheckCloud}, {&limits.ColorRain, &unsafe.CheckRain},
      {&limits.ColorWind, &unsafe.CheckWind},   {&limits.ColorDay, &unsafe.CheckDay},
      {&limits.ColorHumidity, &unsafe.CheckHumidity}, {&limits.ColorPressure, &unsafe.CheckPressure}};
  for (const auto& [labels, boxes] : levels)
    for (int i = 0; i < 3; ++i) {
      // As the colour chooser writes a new name: into the label and its box.
      (*labels)[i]->setText(name);
      (*boxes)[i]->setText(name);
      places.push_back({(*labels)[i], name, 2});
      places.push_back({(*boxes)[i], name, 3});
    }
  return places;
}

}  // namespace

TEST(MainWindowPages, EveryLevelNameOfTheAcceptedLengthShowsWholeWhereverItShowsInBothRoles) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QSize size = form->size();
  ASSERT_TRUE(form->outputsView().setupNetwork().NBRole[0]->isChecked());
  for (const char* role : {"MASTER", "REMOTE"}) {
    if (QLatin1String(role) == QLatin1String("REMOTE")) form->outputsView().setupNetwork().NBRole[1]->click();
    ASSERT_EQ(form->outputsView().setupNetwork().NBRole[1]->isChecked(), QLatin1String(role) == QLatin1String("REMOTE"));
    for (const char* name : kLevelNames) {
      const std::vector<NamePlace> places = showLevelName(*form, QString::fromLatin1(name));
      for (const NamePlace& place : places) {
        form->shellView().SSTab1().setCurrentIndex(place.tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        ASSERT_TRUE(place.widget->isVisible()) << place.widget->objectName().toStdString();
        const int needed = place.widget->fontMetrics().horizontalAdvance(place.text);
        const auto* box = qobject_cast<QCheckBox*>(place.widget);
        const int room = box ? textRoom(box) : textRoom(qobject_cast<QLabel*>(place.widget));
        EXPECT_LE(needed, room) << role << ": " << place.widget->objectName().toStdString() << " on tab " << place.tab
                                << " shows \"" << place.text.toStdString() << "\" in " << room << " pixels";
        // Whole inside the window, too.
        const QRect at(place.widget->mapTo(form.get(), QPoint(0, 0)), place.widget->size());
        EXPECT_TRUE(form->rect().contains(at)) << role << ": " << place.widget->objectName().toStdString();
      }
      EXPECT_EQ(form->size(), size) << role << ", " << name;
    }
  }
}

TEST(MainWindowPages, TheImageSettingsAreWholeInSightAtTheGraphPanelsEndInBothImageTypes) {
  vyk::ProgramState program;
  program.FreeImageAvailable = true;
  auto form = vyk::test::loadedWindow(&program);
  program.FreeImageAvailable = false;
  form->show();
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  SetupGraphPanel& graph = form->graphsView().setupGraph();
  QScrollBar* bar = graph.HScrol;
  const QFrame* frame = graph.scroller->PicFrame;
  auto inSight = [&](const QWidget* w) {
    const QRect at(w->mapTo(frame, QPoint(0, 0)), w->size());
    return w->isVisible() && frame->contentsRect().contains(at);
  };
  auto showing = [&](const QWidget* w) {
    const QRect at(w->mapTo(frame, QPoint(0, 0)), w->size());
    return w->isVisible() && frame->contentsRect().intersects(at);
  };
  const std::vector<QWidget*> graphControls = {graph.GraphFreq, graph.GraphNoPoints, graph.GraphSpanDesc, graph.GraphCloudGenerate,
                                               graph.GraphPressureGenerate, graph.GraphColorTemp[2], graph.GraphPressureImage};
  for (const bool png : {true, false}) {
    if ((graph.ImageType->checkState() == Qt::Checked) != png) graph.ImageType->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    std::vector<QWidget*> imageControls = {graph.Label7[6], graph.ButtGraphImagePath, graph.GraphImagePath, graph.ImageType,
                                           graph.Label7[15]};
    if (!png) imageControls.insert(imageControls.end(), graph.ImageQuality.begin(), graph.ImageQuality.end());
    // At the start the graph settings are whole and nothing of the image
    // settings is cut at the frame's edge.
    ASSERT_EQ(bar->value(), 15);
    for (QWidget* w : graphControls) EXPECT_TRUE(inSight(w)) << w->objectName().toStdString() << " at the start";
    for (QWidget* w : imageControls) EXPECT_FALSE(showing(w)) << w->objectName().toStdString() << " at the start";
    // One click on the bar's right arrow: the image settings, whole.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    ASSERT_EQ(bar->value(), 1900);
    for (QWidget* w : imageControls)
      EXPECT_TRUE(inSight(w)) << w->objectName().toStdString() << (png ? " (PNG)" : " (JPEG)") << " at the bar's end";
    // Texts whole in their controls.
    for (QLabel* l : {graph.Label7[6], graph.Label7[15]})
      EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), textRoom(l)) << l->objectName().toStdString();
    EXPECT_GE(graph.ButtGraphImagePath->width(), graph.ButtGraphImagePath->sizeHint().width());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, bar->height() / 2));
  }
}

TEST(MainWindowPages, TheGraphSpanStandsWithItsCaptionBesideTheSettingsThatSetIt) {
  auto form = vyk::test::loadedWindow();
  form->show();
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  SetupGraphPanel& graph = form->graphsView().setupGraph();
  // On "Setup"/"Graph" with the point settings, no longer under the graphs.
  EXPECT_TRUE(graph.Frame4->isAncestorOf(graph.GraphSpanDesc));
  EXPECT_TRUE(graph.Frame4->isAncestorOf(graph.GraphNoPoints));
  EXPECT_FALSE(form->graphsView().graphs().isAncestorOf(graph.GraphSpanDesc));
  EXPECT_TRUE(graph.GraphSpanDesc->isVisible());
  // Its caption stands just before it on the same line.
  const QList<QLabel*> labels = graph.GraphSpanDesc->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  const QLabel* captionOf = nullptr;
  for (const QLabel* l : labels)
    if (l != graph.GraphSpanDesc && l->isVisible() && l->geometry().right() < graph.GraphSpanDesc->geometry().left() &&
        l->geometry().center().y() == graph.GraphSpanDesc->geometry().center().y())
      captionOf = l;
  ASSERT_NE(captionOf, nullptr);
  EXPECT_FALSE(captionOf->text().trimmed().isEmpty());
  // The longest span the settings give fits: 60 s x 99 x 2000 points.
  graph.GraphSpanDesc->setText(QStringLiteral("3300 h 00 m 00 s"));
  EXPECT_LE(graph.GraphSpanDesc->fontMetrics().horizontalAdvance(graph.GraphSpanDesc->text()), textRoom(graph.GraphSpanDesc));
}

// Each Unknown field stands in its sentence: its caption just before it on
// its line, its unit or the rest of the sentence just after it.
TEST(MainWindowPages, EachUnknownFieldStandsInItsSentence) {
  auto form = vyk::test::loadedWindow();
  form->show();
  form->shellView().SSTab1().setCurrentIndex(2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  LimitsPanel& limits = form->settingsPanel().limits();
  struct Case {
    VykGetNumber* field;
    const char* before;
    QString after;
  };
  const Case cases[] = {
      {limits.UnknowCloudGT, "Cloud greater than", QString(QChar(0xBA)) + QLatin1Char('C')},
      {limits.UnknowRainLT, "Rain less than", QStringLiteral("(cycles)")},
      {limits.UnknownDayGT, "Brightness greater than", QStringLiteral("(K)")},
      {limits.UnknownRS232NoError, "occurs after", QStringLiteral("RS232 errors")},
      {limits.UnknownNoReading, "Unknown occurs after", QStringLiteral("consecutive reads")},
  };
  const QWidget* frame = form->findChild<QWidget*>(QStringLiteral("UnknownRules"));
  ASSERT_NE(frame, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const QRect field(c.field->mapTo(frame, QPoint(0, 0)), c.field->size());
    // The nearest shown label on the field's line at each side.
    const QLabel* left = nullptr;
    const QLabel* right = nullptr;
    for (const QLabel* l : frame->findChildren<QLabel*>()) {
      const QRect r(l->mapTo(frame, QPoint(0, 0)), l->size());
      if (!l->isVisible() || r.bottom() < field.top() || r.top() > field.bottom()) continue;
      if (r.right() < field.left() && (!left || r.left() > left->mapTo(frame, QPoint(0, 0)).x())) left = l;
      if (r.left() > field.right() && (!right || r.left() < right->mapTo(frame, QPoint(0, 0)).x())) right = l;
    }
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->text().trimmed(), QString::fromLatin1(c.before));
    EXPECT_EQ(right->text().trimmed(), c.after);
  }
}

TEST(MainWindowPages, AFolderOrASafetyNoticeCutAtItsEndReadsWholeInItsToolTip) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QString folder = QStringLiteral("/a/folder/with/a/name/far/longer/than/the/label/that/shows/it/images");
  const QString notice = QStringLiteral("Alarm sound /a/folder/with/a/long/name/alarm.wav cannot be played; script not found");
  for (const auto& [l, text] : {std::pair{form->graphsView().setupGraph().GraphImagePath, folder}, std::pair{form->outputsView().setupNetwork().LblPathName, folder},
                                std::pair{form->cycleView().runFrame().LblSafetyProblem, notice}}) {
    l->setText(text);
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), l->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(l, &tip);
    EXPECT_EQ(l->toolTip(), text) << l->objectName().toStdString();
  }
  // The notice stands on the heater's line and never widens the window.
  const QSize size = form->size();
  form->cycleView().runFrame().LblSafetyProblem->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->cycleView().statusLines().isAncestorOf(form->cycleView().runFrame().LblSafetyProblem));
  EXPECT_EQ(form->size(), size);
  QToolTip::hideText();
}

// A path longer than its label shows its start and its end, the hidden part
// taken from the middle, within the label; one that fits shows whole. The
// image folder's label, at the narrow end of the "Graph" page, is the
// tightest.
TEST(MainWindowPages, AFolderPathTooLongForItsLabelKeepsItsStartAndItsEndInSight) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Wider than any of the labels in a window that fits the screen.
  const QString longPath = QStringLiteral("/home/observer/observatory-on-the-hill/nightly-outputs/of-the-cloud-sensor/"
                                          "graphs-and-their-images/2026/winter-season/cloud-images");
  const QString shortPath = QStringLiteral("/srv/img");
  const QString ellipsis(QChar(0x2026));
  struct Place {
    QLabel* label;
    int setupPage;
  };
  const Place places[] = {{form->graphsView().setupGraph().GraphImagePath, 1},     {form->outputsView().setupNetwork().LblPathName, 3},
                          {form->outputsView().setupNetwork().LblPathNameCCDAP4, 3}, {form->outputsView().setupNetwork().LblNetPath, 3},
                          {form->settingsPanel().setupScript().ScriptPathSAFE, 4},     {form->settingsPanel().setupScript().ScriptPathUNSAFE, 4}};
  for (const Place& p : places) {
    QLabel* l = p.label;
    SCOPED_TRACE(l->objectName().toStdString());
    form->shellView().SSTab1().setCurrentIndex(4);
    form->shellView().SSTab3().setCurrentIndex(p.setupPage);
    const auto* folder = dynamic_cast<const FolderLabel*>(l);
    ASSERT_NE(folder, nullptr);
    l->setText(longPath);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    ASSERT_TRUE(l->isVisible());
    EXPECT_EQ(l->text(), longPath) << "the setting keeps the whole path";
    ASSERT_GT(l->fontMetrics().horizontalAdvance(longPath), textRoom(l)) << "the path fits: make it longer";
    const QString shown = folder->shownText();
    EXPECT_LE(l->fontMetrics().horizontalAdvance(shown), textRoom(l)) << shown.toStdString();
    const qsizetype cut = shown.indexOf(ellipsis);
    ASSERT_GT(cut, 0) << shown.toStdString();
    const QString start = shown.left(cut), end = shown.mid(cut + 1);
    EXPECT_TRUE(longPath.startsWith(start)) << shown.toStdString();
    EXPECT_TRUE(longPath.endsWith(end)) << shown.toStdString();
    EXPECT_GE(end.size(), 6) << "the folder's own name in sight: " << shown.toStdString();
    l->setText(shortPath);
    EXPECT_EQ(folder->shownText(), shortPath);
  }
}

TEST(MainWindowPages, FieldsWithNothingBehindThemAreNotShown) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The dew-point distance has a value but no level; no setting stands
  // behind the wind alarm delay.
  for (int tab = 0; tab < form->shellView().SSTab1().count(); ++tab) {
    form->shellView().SSTab1().setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->cycleView().runFrame().BarDewPointDelta[1]->isVisible()) << tab;
    EXPECT_FALSE(form->cycleView().runFrame().BarDewPointDelta[2]->isVisible()) << tab;
  }
  form->shellView().SSTab1().setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->cycleView().runFrame().BarDewPointDelta[0]->isVisible());
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->safetyView().setupAlarm().WindAlarmDelay->isVisible());
  EXPECT_TRUE(form->safetyView().setupAlarm().CloudAlarmDelay->isVisible());
  for (const QLabel* l : form->safetyView().setupAlarm().findChildren<QLabel*>())
    EXPECT_FALSE(l->isVisible() && l->text().contains(QStringLiteral("Wind alarm delay"))) << l->text().toStdString();
}

namespace {

// A key as a quick hand types it: Ctrl and the letter go down, then the
// letter comes up after Ctrl (or with it), so its release carries no Ctrl.
void quickCtrlW(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && focus->window() == window ? focus : window;
  QTest::keyPress(target, Qt::Key_W, Qt::ControlModifier);
  QTest::keyRelease(target, Qt::Key_W, Qt::NoModifier);
}

}  // namespace

TEST(MainWindowPages, CtrlWActsAsItsKeyGoesDownHoweverQuicklyItIsLetGo) {
  auto form = vyk::test::loadedWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(0);
  const bool before = form->settingsModel().flag(QStringLiteral("CloudTempFactor"));
  // Pressed and released back to back, the modifiers held at the release as
  // well: one toggle each time, never two, never none.
  ctrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), !before);
  ctrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), before);
  // Ctrl let go before the letter.
  quickCtrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), !before);
  quickCtrlW(form.get());
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), before);
  // A key held down repeats its press: the repeats do nothing more.
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && focus->window() == form.get() ? focus : form.get();
  QTest::keyPress(target, Qt::Key_W, Qt::ControlModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QString(), true);
  QApplication::sendEvent(target, &repeat);
  QTest::keyRelease(target, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(form->settingsModel().flag(QStringLiteral("CloudTempFactor")), !before);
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
  for (int i = 0; i < form->shellView().SSTab1().count(); ++i) {
    form->shellView().SSTab1().setCurrentIndex(i);
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{&form->cycleView().runFrame(), form->cycleView().runFrame().BarCloud[2], form->cycleView().runFrame().LblStatus,
                                                      form->cycleView().statusLines().StatusBar, form->cycleView().statusLines().StatusBar2}) {
      EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString() << " on tab " << i;
      const QRect at(w->mapTo(form.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(window.contains(at)) << w->objectName().toStdString() << " on tab " << i;
    }
  }
}

TEST(MainWindowPages, EveryLampAndCounterSaysWhatItIs) {
  auto form = vyk::test::loadedWindow();
  const RunFrame& run = form->cycleView().runFrame();
  for (const QLabel* lamp : {run.LEDCOM[0], run.LEDCOM[1], run.LEDSensor[0], run.LEDSensor[1], run.LEDUnsafe, run.LblBuffer,
                             run.COMCalls, run.COMPeriod, run.LblSwitch, form->cycleView().devicePage().LblPECReading})
    EXPECT_FALSE(lamp->toolTip().isEmpty()) << lamp->objectName().toStdString();
}
