// Every dialog the window places itself (beside the label it was opened on,
// or centred over the window) opens wholly on the screen: with the window at
// the screen's left edge, and with it pushed out over the right and bottom
// edges, each dialog's frame lies inside the screen's available area, its
// buttons within reach.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_initial_form.h"
#include "platform/serial_port.h"
#include "window/cycle_view.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/safety_view.h"
#include "window/settings_panel_view.h"
#include "window/shell_view.h"
#include "window/vyk_nimbrel_form.h"
#include "tests/support/loaded_window.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace vyk {
namespace {

struct Opener {
  const char* name;
  std::function<void(VykNimbrelForm& f)> open;
};

// The frame of the modal dialog the call opens, taken as it shows; it is then
// closed. Nothing when no dialog opened.
std::optional<QRect> frameOfDialogOpenedBy(const std::function<void()>& call) {
  std::optional<QRect> frame;
  QTimer::singleShot(0, [&frame] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    frame = modal->frameGeometry();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  call();
  return frame;
}

TEST(DialogsOnScreen, EveryDialogTheWindowPlacesOpensWhollyOnTheScreen) {
  QLocale::setDefault(QLocale::c());
  VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  platform::SerialPort port;

  const Opener openers[] = {
      {"level colour chooser", [](VykNimbrelForm& w) {
         QTest::mouseClick(w.settingsPanel().limits().ColorCloud[0], Qt::RightButton);
       }},
      {"Unknown colour chooser", [](VykNimbrelForm& w) {
         QTest::mouseClick(w.settingsPanel().limits().LblUnknowColor[0], Qt::RightButton);
       }},
      {"graph colour chooser", [](VykNimbrelForm& w) {
         QTest::mouseClick(w.graphsView().setupGraph().GraphColorRain[1], Qt::RightButton);
       }},
      {"sound chooser", [](VykNimbrelForm& w) {
         QTest::mouseClick(w.safetyView().setupAlarm().AlarmCom, Qt::RightButton);
       }},
      {"record columns", [](VykNimbrelForm& w) { w.outputsView().setupNetwork().ButtFileStructure->click(); }},
      {"temperature axis limits", [](VykNimbrelForm& w) { w.shellView().showTempLimits(); }},
      {"legend", [](VykNimbrelForm& w) { w.shellView().showLegend(); }},
      {"about", [](VykNimbrelForm& w) { w.shellView().mnuAbout_Click(); }},
      {"correction factors", [](VykNimbrelForm& w) { w.cycleView().Label8_MouseDown(24, 2, 0, 0, 0); }},
      {"message box", [](VykNimbrelForm& w) { w.ShowMessageBox(QStringLiteral("Reset counter ?"), kStyleYesNo, QString()); }},
      {"first-run dialog", [&port](VykNimbrelForm& w) {
         VykInitialForm dialog(VykInitialForm::Host{&w, QStringLiteral("/srv/shared"), {}, {}}, port);
         dialog.exec();
       }},
  };
  struct Place {
    const char* name;
    QPoint topLeft;  // of the window's frame
  };
  const Place places[] = {
      {"at the left edge", area.topLeft()},
      {"over the right and bottom edges", area.bottomRight() - QPoint(120, 80)},
  };
  for (const Place& place : places) {
    f.move(place.topLeft);
    for (const Opener& o : openers) {
      SCOPED_TRACE(std::string(place.name) + ": " + o.name);
      const std::optional<QRect> frame = frameOfDialogOpenedBy([&] { o.open(f); });
      ASSERT_TRUE(frame.has_value()) << "no dialog opened";
      EXPECT_TRUE(area.contains(*frame)) << "the frame " << ::testing::PrintToString(*frame) << " leaves the screen "
                                         << ::testing::PrintToString(area);
    }
  }
  EXPECT_TRUE(f.Form_QueryUnload());
  VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
}

}  // namespace
}  // namespace vyk
