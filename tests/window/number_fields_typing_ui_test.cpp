// Typing into every numeric field of the main window and of its dialogs: a
// typed value acts once, when the field is left (Tab, a click on another
// control, Enter). While the user types, no setting, no other field and no
// graph store changes, and the field shows what is typed; once left, the
// field, every other field, the settings and the graph stores are what
// writing the whole value by code gives (the rules' answer for it). A
// threshold typed out of its order is not taken: its message shows, the
// focus stays in the field, and nothing else changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <array>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/vyk_get_number_logic.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_elect_const.h"
#include "dialogs/vyk_temp_factor_graph.h"
#include "dialogs/vyk_temp_limits.h"
#include "settings/number_field_specs.h"
#include "settings/settings_model.h"
#include "window/dialog_hosts.h"
#include "window/vyk_nimbrel_form.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_files.h"

namespace vyk {
namespace {

const NumberSeparators kPoint = NumberSeparators::point();

// How the user is done with a value.
enum class Leave { Tab, Click, Enter };
const char* leaveName(Leave l) { return l == Leave::Tab ? "Tab" : l == Leave::Click ? "click" : "Enter"; }

// The field's name as the window calls it: "CloudLimit(1)", "GraphNoPoints".
QString specName(const NumberFieldSpec& spec) {
  return spec.index < 0 ? QString::fromLatin1(spec.control)
                        : QStringLiteral("%1(%2)").arg(QLatin1String(spec.control)).arg(spec.index);
}

// Every field of `window` the design table names, found among the widgets
// of `root` by name; the check fails when one is missing or one is extra.
std::vector<VykGetNumber*> fieldsOf(QWidget& root, const char* window) {
  std::vector<VykGetNumber*> found;
  int specs = 0;
  for (const NumberFieldSpec& spec : NumberFieldSpecs()) {
    if (QLatin1String(spec.window) != QLatin1String(window)) continue;
    ++specs;
    auto* field = root.findChild<VykGetNumber*>(specName(spec));
    EXPECT_NE(field, nullptr) << window << ": no field " << qPrintable(specName(spec));
    if (field) found.push_back(field);
  }
  EXPECT_EQ(static_cast<int>(root.findChildren<VykGetNumber*>().size()), specs)
      << window << ": a numeric field the design table does not name";
  return found;
}

// Shows the tab pages that hold the widget.
void showPageOf(QWidget* widget) {
  for (QWidget* w = widget; w->parentWidget(); w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
      tabs->setCurrentWidget(w);
}

// A value to type into a field other than the one it holds, which its
// neighbours accept: one more (1.5 or 1.25 with decimals), or one less when
// that does not fit the field's digits.
double valueToType(const VykGetNumber& field) {
  const NumberLimits limits = field.limits();
  const double step = limits.digitsDecimal >= 2 ? 1.25 : limits.digitsDecimal == 1 ? 1.5 : 1;
  auto fits = [&](double v) {
    const QString text = valueToText(v, limits, QString(), kPoint);
    return cutNumberText(text, limits, kPoint) == text && (v >= 0 || limits.allowNegative);
  };
  const double up = field.Value() + step;
  return fits(up) ? up : field.Value() - step;
}

// What the user sees and what the window keeps.
struct Seen {
  std::vector<QString> texts;    // every field of the window under test
  std::vector<QVariant> model;   // every setting (main window only)
  std::vector<std::array<double, 4>> stores;  // each graph store: capacity, count, first, last
  bool operator==(const Seen&) const = default;
};

// The differences, for the failure message.
std::string differences(const Seen& want, const Seen& got, const std::vector<VykGetNumber*>& fields,
                        const SettingsModel* model) {
  std::string out;
  for (std::size_t i = 0; i < want.texts.size() && i < got.texts.size(); ++i)
    if (want.texts[i] != got.texts[i])
      out += " field " + fields[i]->objectName().toStdString() + " \"" + want.texts[i].toStdString() + "\" -> \"" +
             got.texts[i].toStdString() + "\";";
  for (std::size_t i = 0; i < want.model.size() && i < got.model.size(); ++i)
    if (want.model[i] != got.model[i])
      out += " setting " + model->key(static_cast<int>(i)).target.toStdString() + " " +
             want.model[i].toString().toStdString() + " -> " + got.model[i].toString().toStdString() + ";";
  for (std::size_t i = 0; i < want.stores.size() && i < got.stores.size(); ++i)
    if (want.stores[i] != got.stores[i]) out += " graph store " + std::to_string(i) + " changed;";
  return out;
}

// One field typed into: the whole value written by code first (the
// reference), then the field back to what it held, then the keys, checked
// one by one, then the leaving.
class FieldTyping {
 public:
  // A threshold refused on leaving shows its message, which is answered.
  FieldTyping(std::vector<VykGetNumber*> fields, VykNimbrelForm* form) : fields_(std::move(fields)), form_(form) {
    boxWatch_.setInterval(20);
    QObject::connect(&boxWatch_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      messages_ << box->ERR_Description->text();
      for (QPushButton* b : box->Butt)
        if (!b->isHidden()) return b->click();
    });
    boxWatch_.start();
  }

  // Types `typed` into `field` (after selecting all of it; with `clear`,
  // after a Backspace too) and leaves it.
  void run(VykGetNumber* field, const QString& typed, bool clear, Leave leave) {
    SCOPED_TRACE(field->objectName().toStdString() + (clear ? " cleared, then " : " ") + "typed \"" +
                 typed.toStdString() + "\", left by " + leaveName(leave));
    showPageOf(field);
    const double held = field->Value();
    fillStores();
    const Seen before = seen();
    // The reference: the whole value written by code acts at once.
    field->setValue(ParseNumber(typed, kPoint));
    const Seen reference = seen();
    field->setValue(held);
    fillStores();
    ASSERT_EQ(seen(), before) << "the field's old value did not bring everything back:"
                              << differences(before, seen(), fields_, model());

    QLineEdit* text = field->textField();
    text->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000)) << "the field never got the focus";
    text->selectAll();
    QString shown;
    auto expectOnlyTheTextChanged = [&](const char* after) {
      Seen want = before;
      want.texts[index(field)] = shown;
      const Seen now = seen();
      EXPECT_EQ(now, want) << "after " << after << ":" << differences(want, now, fields_, model());
    };
    if (clear) {
      QTest::keyClick(text, Qt::Key_Backspace);
      expectOnlyTheTextChanged("Backspace");
    }
    for (const QChar c : typed) {
      QTest::keyClick(text, c.toLatin1());
      shown += c;
      expectOnlyTheTextChanged(qPrintable(QStringLiteral("key '%1'").arg(c)));
    }

    const qsizetype messages = messages_.size();
    switch (leave) {
      case Leave::Tab: QTest::keyClick(text, Qt::Key_Tab); break;
      case Leave::Enter: QTest::keyClick(text, Qt::Key_Return); break;
      case Leave::Click: {
        VykGetNumber* other = clickTarget(field);
        if (other) QTest::mouseClick(other->textField(), Qt::LeftButton);
        else QTest::keyClick(text, Qt::Key_Tab);
        break;
      }
    }
    if (leave != Leave::Enter) {
      (void)QTest::qWaitFor([text] { return !text->hasFocus(); }, 1000);  // a refusal keeps it
    }
    // A refused value acts on nothing: the field keeps what was typed.
    const bool refused = messages_.size() > messages;
    Seen kept = before;
    kept.texts[index(field)] = shown;
    const Seen& want = refused ? kept : reference;
    const Seen left = seen();
    EXPECT_EQ(left, want) << (refused ? "refused:" : "once left:") << differences(want, left, fields_, model());
    if (leave == Leave::Enter) {
      // Then on to the next control: the value stands, the check of the
      // field runs (once more, for a refused one).
      QTest::keyClick(text, Qt::Key_Tab);
      (void)QTest::qWaitFor([text] { return !text->hasFocus(); }, 1000);  // a refusal keeps it
      EXPECT_EQ(messages_.size(), refused ? messages + 2 : messages) << "the check on Tab after Enter";
      EXPECT_EQ(seen(), want) << "Tab after Enter:" << differences(want, seen(), fields_, model());
    }
    if (messages_.size() > messages) {
      // The value is refused: it stays, and the focus with it, until the
      // field holds a value the rules accept; its old one is written back.
      std::fprintf(stderr, "  refused: %s\n", qPrintable(messages_.back()));
      QWidget* window = field->window();
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      (void)QTest::qWaitFor([text] { return text->hasFocus(); }, 5000);
      field->setValue(held);
    } else {
      EXPECT_FALSE(text->hasFocus()) << "the focus stayed in the field";
    }
  }

 private:
  SettingsModel* model() const { return form_ ? &form_->settingsModel() : nullptr; }

  std::size_t index(VykGetNumber* field) const {
    return static_cast<std::size_t>(std::find(fields_.begin(), fields_.end(), field) - fields_.begin());
  }

  // Another field the user can click on the same page.
  VykGetNumber* clickTarget(VykGetNumber* field) const {
    for (VykGetNumber* other : fields_)
      if (other != field && other->isEnabled() && other->isVisible() && other->textField()->isVisible()) return other;
    return nullptr;
  }

  // Two points in every graph store, at the window's graph size.
  void fillStores() {
    if (!form_) return;
    const int points = static_cast<int>(form_->settingsModel().number(Setting::GraphNoPoints));
    for (GraphStore& store : form_->core().station().graphStores) {
      store.clear();
      store.append(std::max(points, 2), 1, 10);
      store.append(std::max(points, 2), 2, 20);
    }
  }

  Seen seen() const {
    Seen s;
    for (const VykGetNumber* f : fields_) s.texts.push_back(f->Text());
    if (form_) {
      const SettingsModel& m = form_->settingsModel();
      for (int i = 0; i < m.count(); ++i) s.model.push_back(m.value(i));
      for (const GraphStore& store : form_->core().station().graphStores)
        s.stores.push_back({double(store.capacity()), double(store.count()), double(store.first()), double(store.last())});
    }
    return s;
  }

  std::vector<VykGetNumber*> fields_;
  VykNimbrelForm* form_;
  QTimer boxWatch_;
  QStringList messages_;
};

// The typed cases of one field: a value other than the one it holds typed
// over the selection, the same cleared first and typed, and the emptied
// field left as it is.
void typeEveryWay(FieldTyping& typing, VykGetNumber* field, int& turn) {
  const Leave ways[] = {Leave::Tab, Leave::Click, Leave::Enter};
  const QString typed = valueToText(valueToType(*field), field->limits(), QString(), kPoint);
  // A minus is typed only into an empty field.
  typing.run(field, typed, typed.startsWith(QLatin1Char('-')), ways[turn++ % 3]);
  typing.run(field, valueToText(valueToType(*field), field->limits(), QString(), kPoint), true, ways[turn++ % 3]);
  typing.run(field, QString(), true, ways[turn++ % 3]);
}

class NumberFields : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(kPoint);
    form = test::loadedWindow();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    if (form) {
      EXPECT_TRUE(form->Form_QueryUnload());
    }
    form.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }

  // Shows a dialog and waits until it takes the keys.
  static void showDialog(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  std::unique_ptr<VykNimbrelForm> form;
};

// Every numeric field of every tab of the main window, found by the design
// table's names among the window's widgets, typed into every way. A field
// the window shows disabled cannot be typed into: it is named in the output.
TEST_F(NumberFields, EveryFieldOfTheWindowActsOnceWhenLeft) {
  const std::vector<VykGetNumber*> fields = fieldsOf(*form, kMainWindow);
  ASSERT_FALSE(fields.empty());
  // Each field the user can type into shows a setting.
  for (VykGetNumber* field : fields) {
    if (!field->isEnabled()) continue;
    EXPECT_GE(form->settingsModel().indexOf(field->objectName() + QStringLiteral(".Value")), 0)
        << qPrintable(field->objectName()) << " shows no setting";
  }
  FieldTyping typing(fields, form.get());
  int turn = 0;
  int typed = 0;
  for (VykGetNumber* field : fields) {
    showPageOf(field);
    if (!field->isEnabled()) {
      std::printf("not typed into (disabled): %s\n", qPrintable(field->objectName()));
      continue;
    }
    typeEveryWay(typing, field, turn);
    ++typed;
    if (HasFatalFailure()) return;
  }
  std::printf("typed into %d of %zu fields\n", typed, fields.size());
}

// The dialogs the window opens with numeric fields, made as the window makes
// them. Their list is a hand list: the check below finds every window of
// the design table among the main window and these three.
TEST_F(NumberFields, EveryFieldOfTheDialogsActsOnceWhenLeft) {
  std::map<QString, int> windows;
  for (const NumberFieldSpec& spec : NumberFieldSpecs()) ++windows[QString::fromLatin1(spec.window)];
  EXPECT_EQ(windows.size(), 4u) << "a window with numeric fields that this test does not open";
  for (const char* w : {kMainWindow, kTempLimWindow, kElectConstWindow, kTempFactorGraphWindow})
    EXPECT_EQ(windows.count(QString::fromLatin1(w)), 1u) << w;

  auto typeDialog = [&](QDialog& dialog, const char* window) {
    SCOPED_TRACE(window);
    showDialog(dialog);
    const std::vector<VykGetNumber*> fields = fieldsOf(dialog, window);
    ASSERT_FALSE(fields.empty());
    FieldTyping typing(fields, nullptr);
    int turn = 0;
    for (VykGetNumber* field : fields) {
      // Enter would close the dialog through its default button.
      const QString value = valueToText(valueToType(*field), field->limits(), QString(), kPoint);
      typing.run(field, value, value.startsWith(QLatin1Char('-')), turn++ % 2 ? Leave::Tab : Leave::Click);
      typing.run(field, valueToText(valueToType(*field), field->limits(), QString(), kPoint), true,
                 turn++ % 2 ? Leave::Tab : Leave::Click);
      typing.run(field, QString(), true, Leave::Tab);
      if (::testing::Test::HasFatalFailure()) return;
    }
    dialog.reject();
  };
  {
    double graphMax = 30, graphMin = -30;
    VykTempLimForm dialog(form.get(), graphMax, graphMin);
    typeDialog(dialog, kTempLimWindow);
  }
  {
    VykElectConst dialog(form.get());
    dialog.NewValue->setText(QStringLiteral("2.54"));
    typeDialog(dialog, kElectConstWindow);
  }
  {
    VykTempFactorGraph dialog(tempFactorGraphHost(form->settingsPanel()));
    typeDialog(dialog, kTempFactorGraphWindow);
  }
}

// The operator's cases, each with the value it must leave: the light's
// Unknown threshold kept 1000 above Dark, the cloud's above Cloudy with its
// copy in CloudLimit(2), the graph's points and readings per point, and an
// emptied field.
TEST_F(NumberFields, TypedValuesLeaveTheRulesAnswerForTheWholeValue) {
  SettingsModel& m = form->settingsModel();
  LimitsPanel& limits = form->settingsPanel().limits();
  SetupGraphPanel& graph = form->graphsView().setupGraph();
  struct Case {
    const char* name;
    std::function<void()> before;  // written by code
    VykGetNumber* field;
    bool clear;
    const char* typed;
    std::vector<std::pair<Setting, double>> after;  // settings once left
    const char* shown;                               // the field once left
  };
  const Case cases[] = {
      {"brightness 2000 under Dark 2100", [&] { m.setValue(Setting::DayLimit_0, 2100); }, limits.UnknownDayGT, false,
       "2000", {{Setting::UnknownDayGT, 3100}}, "3100"},
      {"brightness 70000", [] {}, limits.UnknownDayGT, false, "70000", {{Setting::UnknownDayGT, 70000}}, "70000"},
      {"cloud 27 over Cloudy 3", [&] { m.setValue(Setting::CloudLimit_1, 3); }, limits.UnknowCloudGT, false, "27",
       {{Setting::UnknowCloudGT, 27}, {Setting::CloudLimit_2, 27}}, "27"},
      {"cloud cleared, 99", [] {}, limits.UnknowCloudGT, true, "99", {{Setting::UnknowCloudGT, 99}, {Setting::CloudLimit_2, 99}},
       "99"},
      {"cloud 2 under Cloudy 3", [] {}, limits.UnknowCloudGT, true, "2", {{Setting::UnknowCloudGT, 4}, {Setting::CloudLimit_2, 4}},
       "4"},
      {"graph points 500", [] {}, graph.GraphNoPoints, false, "500", {{Setting::GraphNoPoints, 500}}, "500"},
      {"graph points 120", [] {}, graph.GraphNoPoints, true, "120", {{Setting::GraphNoPoints, 120}}, "120"},
      {"every 09 readings", [] {}, graph.GraphFreq, true, "09", {{Setting::GraphFreq, 9}}, "9"},
      {"every 99999 readings (cut to 99)", [] {}, graph.GraphFreq, true, "99999", {{Setting::GraphFreq, 99}}, "99"},
      {"reading errors emptied", [] {}, limits.UnknownRS232NoError, true, "", {{Setting::UnknownRS232NoError, 1}}, "1"},
      {"light level emptied", [] {}, limits.DayLimit[2], true, "", {{Setting::DayLimit_2, 0}}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    showPageOf(c.field);
    QLineEdit* text = c.field->textField();
    text->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
    text->selectAll();
    if (c.clear) QTest::keyClick(text, Qt::Key_Backspace);
    // Points in the graph stores: a new number of points empties them.
    const int points = static_cast<int>(m.number(Setting::GraphNoPoints));
    for (GraphStore& store : form->core().station().graphStores) store.append(points, 1, 10);
    QTest::keyClicks(text, QString::fromLatin1(c.typed));
    QTest::keyClick(text, Qt::Key_Tab);
    for (const auto& [setting, value] : c.after) EXPECT_EQ(m.number(setting), value) << m.key(setting).target.toStdString();
    EXPECT_EQ(c.field->Text(), QString::fromLatin1(c.shown));
    const bool newSize = m.number(Setting::GraphNoPoints) != points;
    for (const GraphStore& store : form->core().station().graphStores) EXPECT_EQ(store.isEmpty(), newSize);
  }
}

// A value still being typed when the program closes (from its menu or its
// frame, the focus never left the field) is the operator's: it is entered,
// with its rules, and saved.
TEST_F(NumberFields, AValueBeingTypedAtTheCloseIsSaved) {
  VykGetNumber* field = form->graphsView().setupGraph().GraphNoPoints;
  showPageOf(field);
  QLineEdit* text = field->textField();
  text->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("5"));
  EXPECT_TRUE(form->Form_QueryUnload());
  form.reset();
  QFile saved(test::settingsFile());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(saved.readAll());
  // 5 points is below the graphs' 20.
  EXPECT_TRUE(written.contains(QStringLiteral("\nGraphNoPoint=20\n"))) << written.toStdString();
}

}  // namespace
}  // namespace vyk
