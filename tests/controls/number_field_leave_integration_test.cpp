// A numeric field whose container refuses to let the focus go (its Validate
// handler cancels) holds the focus against every way out the user has: a
// click on another control (a field, a check box, a button that opens a
// dialog, a label that opens one on a right click, the page's background),
// a page of a tab set and of a tab set inside it, the menu bar by a click
// and by its key, the keys that turn pages or move the focus, and Enter.
// After each the focus is still in the field, no page has turned, nothing
// else has acted, the refusal was said once, and the value typed was not
// entered. Once the value is one the container takes, the same click leaves
// the field and enters it once. On a real window on an X server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "tests/support/on_x_display.h"
#include "tests/support/window_clicks.h"

namespace vyk {
namespace {

const QString kRefusal = QStringLiteral("VALUE CANNOT be greater than 10");

// A label that opens a dialog when the right button is released over it,
// as the colour labels do.
class RightClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> released;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton && released) released();
    QLabel::mouseReleaseEvent(e);
  }
};

// A window with a menu bar, a tab set, a tab set inside its first page, and
// on the inner first page the field with other controls around it.
struct Window {
  QMainWindow main;
  QMenu* file = nullptr;
  QTabWidget* outer = nullptr;
  QTabWidget* inner = nullptr;
  QWidget* page = nullptr;
  VykGetNumber* field = nullptr;
  VykGetNumber* other = nullptr;
  QCheckBox* box = nullptr;
  QPushButton* button = nullptr;
  RightClickLabel* label = nullptr;
  int dialogsOpened = 0;
  int buttonClicks = 0;

  Window() {
    file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&About"), [this] { openDialog(); });
    outer = new QTabWidget(&main);
    main.setCentralWidget(outer);
    auto* first = new QWidget;
    auto* firstLayout = new QVBoxLayout(first);
    inner = new QTabWidget(first);
    firstLayout->addWidget(inner);
    outer->addTab(first, QStringLiteral("Outer A"));
    outer->addTab(new QLabel(QStringLiteral("the second page")), QStringLiteral("Outer B"));
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    field = new VykGetNumber(NumberSeparators::point(), page);
    other = new VykGetNumber(NumberSeparators::point(), page);
    box = new QCheckBox(QStringLiteral("a check box"), page);
    button = new QPushButton(QStringLiteral("Opens a dialog"), page);
    label = new RightClickLabel(QStringLiteral("Right-click opens a dialog"), page);
    label->released = [this] { openDialog(); };
    QObject::connect(button, &QPushButton::clicked, [this] {
      ++buttonClicks;
      openDialog();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{field, other, box, button, label}) layout->addWidget(w);
    layout->addStretch();
    inner->addTab(page, QStringLiteral("Inner 1"));
    inner->addTab(new QLabel(QStringLiteral("the inner second page")), QStringLiteral("Inner 2"));
    field->setValue(5);
    other->setValue(1);
    main.resize(500, 400);
  }

  void openDialog() {
    ++dialogsOpened;
    QDialog dialog(&main);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
  }

  QPoint tabCentre(QTabWidget* tabs, int index) const { return tabs->tabBar()->tabRect(index).center(); }
};

struct Way {
  const char* name;
  std::function<void(Window& w)> go;
};

TEST(NumberFieldLeave, ARefusingContainerHoldsTheFocusAgainstEveryWayOut) {
  if (!test::onXDisplay()) return test::runOnXDisplay(QSize(1024, 600));
  Window w;
  int validations = 0;
  int refusals = 0;
  QStringList messages;
  QObject::connect(w.field, &VykGetNumber::Validate, [&](bool& cancel) {
    ++validations;
    if (w.field->Value() <= 10) return;
    ++refusals;
    QTimer::singleShot(0, [&messages] {
      if (auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget())) {
        messages << box->ERR_Description->text();
        box->Butt[0]->click();
      }
    });
    ShowMessageBox(&w.main, kRefusal, kStyleOk, QString(), nullptr);
    cancel = true;
  });
  int entered = 0;
  QObject::connect(w.field, &VykGetNumber::valueEntered, [&] { ++entered; });
  w.main.show();
  w.main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
  QLineEdit* text = w.field->textField();
  test::clickThroughWindow(text);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("25"));
  ASSERT_EQ(entered, 0);

  using test::clickThroughWindow;
  const Way ways[] = {
      {"a click on another field", [](Window& w) { clickThroughWindow(w.other->textField()); }},
      {"a click on a check box", [](Window& w) { clickThroughWindow(w.box, Qt::LeftButton, QPoint(5, w.box->height() / 2)); }},
      {"a click on a button that opens a dialog", [](Window& w) { clickThroughWindow(w.button); }},
      {"a right click on a label that opens a dialog", [](Window& w) { clickThroughWindow(w.label, Qt::RightButton); }},
      {"a click on the page's background",
       [](Window& w) { clickThroughWindow(w.page, Qt::LeftButton, QPoint(w.page->width() / 2, w.page->height() - 5)); }},
      {"a page of the inner tab set", [](Window& w) { clickThroughWindow(w.inner->tabBar(), Qt::LeftButton, w.tabCentre(w.inner, 1)); }},
      {"a page of the outer tab set", [](Window& w) { clickThroughWindow(w.outer->tabBar(), Qt::LeftButton, w.tabCentre(w.outer, 1)); }},
      {"the menu bar", [](Window& w) {
         clickThroughWindow(w.main.menuBar(), Qt::LeftButton, w.main.menuBar()->actionGeometry(w.file->menuAction()).center());
       }},
      {"the menu's key", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_F, Qt::AltModifier); }},
      {"Ctrl+Tab", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_Tab, Qt::ControlModifier); }},
      {"Ctrl+PageDown", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_PageDown, Qt::ControlModifier); }},
      {"Tab", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_Tab); }},
      {"Shift+Tab", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_Backtab, Qt::ShiftModifier); }},
      {"Enter", [](Window& w) { QTest::keyClick(w.field->textField(), Qt::Key_Return); }},
      // Handed to the controls directly, past the window.
      {"a click handed to a check box", [](Window& w) { QTest::mouseClick(w.box, Qt::LeftButton, Qt::NoModifier, QPoint(5, w.box->height() / 2)); }},
      {"a click handed to a tab", [](Window& w) { QTest::mouseClick(w.outer->tabBar(), Qt::LeftButton, Qt::NoModifier, w.tabCentre(w.outer, 1)); }},
      {"a right click handed to a label", [](Window& w) { QTest::mouseClick(w.label, Qt::RightButton); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const int refusedBefore = refusals;
    const qsizetype messagesBefore = messages.size();
    way.go(w);
    // No window manager runs on the test's X server to give the window back
    // its activation when the message box closes: the test does.
    if (QApplication::activeWindow() != &w.main) w.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    (void)QTest::qWaitFor([text] { return text->hasFocus(); }, 2000);
    QTest::qWait(50);
    EXPECT_TRUE(text->hasFocus()) << "the focus left the field";
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(w.outer->currentIndex(), 0) << "the outer page turned";
    EXPECT_EQ(w.inner->currentIndex(), 0) << "the inner page turned";
    EXPECT_EQ(refusals, refusedBefore + 1) << "the refusal was not said once";
    EXPECT_EQ(messages.size(), messagesBefore + 1);
    EXPECT_EQ(messages.value(messages.size() - 1).toStdString(), kRefusal.toStdString());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(w.dialogsOpened, 0) << "a dialog opened";
    EXPECT_EQ(w.buttonClicks, 0);
    EXPECT_FALSE(w.box->isChecked()) << "the check box acted";
    EXPECT_EQ(entered, 0) << "the refused value was entered";
    EXPECT_EQ(w.field->Text(), QStringLiteral("25")) << "what was typed is kept";
    EXPECT_TRUE(w.field->typing());
  }

  // Put right, the same click leaves the field and enters the value once.
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("7"));
  const int validationsBefore = validations;
  test::clickThroughWindow(w.other->textField());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.other->textField()->hasFocus(); }, 5000)) << "the focus did not move on";
  EXPECT_EQ(entered, 1);
  EXPECT_DOUBLE_EQ(w.field->Value(), 7);
  EXPECT_GT(validations, validationsBefore);
  EXPECT_EQ(refusals, static_cast<int>(std::size(ways)));
}

}  // namespace
}  // namespace vyk
