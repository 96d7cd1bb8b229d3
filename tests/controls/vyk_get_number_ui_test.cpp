// The numeric entry field as a widget, with real key presses on the offscreen
// platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "settings/number_field_specs.h"
#include "controls/vyk_get_number.h"

namespace {

// The first member is the decimal mark, as separators().decimal shows in
// SeparatorsOverrideForTests.
const vyk::NumberSeparators kDot{u'.', u','};
const vyk::NumberSeparators kComma{u',', u'.'};

// A shown, active window holding one number field and a plain text field to
// move the focus to.
class GetNumberWindow : public ::testing::Test {
 protected:
  // The window is active before setFocus so the focus takes. Change is connected last, so changes
  // starts at zero after setup.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    field = new VykGetNumber(kDot, window.get());
    other = new QLineEdit(window.get());
    layout->addWidget(field);
    layout->addWidget(other);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
    QCoreApplication::processEvents();
    QObject::connect(field, &VykGetNumber::Change, [this] { ++changes; });
  }

  // The inner line edit that receives the keys.
  QLineEdit* txt() const { return field->textField(); }

  std::unique_ptr<QWidget> window;
  VykGetNumber* field = nullptr;
  QLineEdit* other = nullptr;
  int changes = 0;
};

// The default is three integer digits (DefaultsOfANewField), so the fourth digit is cut and the
// caret stays at 3.
TEST_F(GetNumberWindow, FourDigitsTypedKeepThree) {
  QTest::keyClicks(txt(), QStringLiteral("1234"));
  EXPECT_EQ(field->Text(), QStringLiteral("123"));
  EXPECT_DOUBLE_EQ(field->Value(), 123);
  EXPECT_EQ(field->SelStart(), 3);
}

// A full field takes a digit at the caret and cuts the last one: "123" becomes "9123" and then
// "912", with the caret after the typed digit.
TEST_F(GetNumberWindow, DigitAtTheStartPushesTheLastOneOut) {
  field->setText(QStringLiteral("123"));
  field->setSelStart(0);
  QTest::keyClicks(txt(), QStringLiteral("9"));
  EXPECT_EQ(field->Text(), QStringLiteral("912"));
  EXPECT_EQ(field->SelStart(), 1);
  QTest::keyClicks(txt(), QStringLiteral("8"));
  EXPECT_EQ(field->Text(), QStringLiteral("981"));
}

TEST_F(GetNumberWindow, ChangeIsRaisedBeforeAndAfterTheCut) {
  QTest::keyClicks(txt(), QStringLiteral("5"));
  EXPECT_EQ(changes, 2);  // nothing cut
  changes = 0;
  QTest::keyClicks(txt(), QStringLiteral("678"));
  EXPECT_EQ(field->Text(), QStringLiteral("567"));
  // '6' gives "56" (2 changes) and '7' gives "567" (2). '8' gives "5678", which is cut back to
  // "567" (3).
  EXPECT_EQ(changes, 2 + 2 + 3);  // the last key is cut: one more from the rewrite
}

TEST_F(GetNumberWindow, RefusedKeysStillReachKeyPressWithZero) {
  std::vector<int> codes;
  QObject::connect(field, &VykGetNumber::KeyPress, [&](int& k) { codes.push_back(k); });
  // 'a', the space, '-' (negatives are not allowed by default) and Return are refused, and each
  // reaches KeyPress as 0.
  QTest::keyClicks(txt(), QStringLiteral("1a -"));
  QTest::keyClick(txt(), Qt::Key_Return);
  EXPECT_EQ(field->Text(), QStringLiteral("1"));
  EXPECT_EQ(codes, (std::vector<int>{'1', 0, 0, 0, 0}));
}

TEST_F(GetNumberWindow, ContainerCanRefuseAKey) {
  QObject::connect(field, &VykGetNumber::KeyPress, [](int& k) {
    // A handler that sets the code to 0 refuses the key, so only 1 and 2 are kept.
    if (k == '7') k = 0;
  });
  QTest::keyClicks(txt(), QStringLiteral("172"));
  EXPECT_EQ(field->Text(), QStringLiteral("12"));
}

TEST_F(GetNumberWindow, KeyDownAndKeyUpCarryTheKeyCode) {
  int down = 0, shiftDown = -1;
  std::vector<int> ups;
  QObject::connect(field, &VykGetNumber::KeyDown, [&](int& code, int& shift) {
    down = code;
    shiftDown = shift;
  });
  QObject::connect(field, &VykGetNumber::KeyUp, [&](int& code, int&) { ups.push_back(code); });
  QTest::keyClick(txt(), Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(down, 116);
  EXPECT_EQ(shiftDown, 1);
  EXPECT_EQ(ups, (std::vector<int>{116, 16}));  // F5, then Shift
}

TEST_F(GetNumberWindow, SecondSeparatorOnlyReplacesTheWholeSelection) {
  // A second separator is refused while one is present. With the whole text selected it replaces
  // it, giving ".7" and 0.7.
  QTest::keyClicks(txt(), QStringLiteral("12.5."));
  EXPECT_EQ(field->Text(), QStringLiteral("12.5"));
  txt()->selectAll();
  QTest::keyClicks(txt(), QStringLiteral(".7"));
  EXPECT_EQ(field->Text(), QStringLiteral(".7"));
  EXPECT_DOUBLE_EQ(field->Value(), 0.7);
}

TEST_F(GetNumberWindow, MinusOnlyWhereAllowedAndAtTheStart) {
  // The minus is refused by default, then refused at the end, then accepted at the start; the
  // second one is refused because one is already there.
  QTest::keyClicks(txt(), QStringLiteral("-4"));
  EXPECT_EQ(field->Text(), QStringLiteral("4"));
  field->setAllowNegative(true);
  QTest::keyClicks(txt(), QStringLiteral("-"));  // caret at the end
  EXPECT_EQ(field->Text(), QStringLiteral("4"));
  field->setSelStart(0);
  QTest::keyClicks(txt(), QStringLiteral("--"));
  EXPECT_EQ(field->Text(), QStringLiteral("-4"));
  EXPECT_DOUBLE_EQ(field->Value(), -4);
}

TEST_F(GetNumberWindow, PasteKeyIsRefused) {
  QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
  QTest::keyClicks(txt(), QStringLiteral("12"));
  QTest::keyClick(txt(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->Text(), QStringLiteral("12"));
}

TEST_F(GetNumberWindow, ValueRunsTheSameChangeHandler) {
  field->setDigitsMostSignificant(2);
  field->setDigitsDecimal(0);
  // A written value goes through the same cut as typing: with two integer digits, 120 becomes
  // "12".
  field->setValue(120);
  EXPECT_EQ(field->Text(), QStringLiteral("12"));  // cut, as typed
  EXPECT_GE(changes, 2);
  changes = 0;
  field->setDigitsDecimal(2);
  // With two decimals, 2.567 is cut to "2.56", not rounded.
  field->setValue(2.567);
  EXPECT_EQ(field->Text(), QStringLiteral("2.56"));
  EXPECT_DOUBLE_EQ(field->Value(), 2.56);
  EXPECT_EQ(changes, 3);  // before, the rewrite's own change, after
  field->setValue(-5);  // no typed minus here, but a written one stands
  EXPECT_EQ(field->Text(), QStringLiteral("-5"));
  EXPECT_DOUBLE_EQ(field->Value(), -5);
  field->setText(QString());
  // An empty text holds the value 0.
  EXPECT_DOUBLE_EQ(field->Value(), 0);
}

TEST_F(GetNumberWindow, TextIsCutAsWhenTyped) {
  // The cut keeps three integer and two decimal digits: "1234.567" becomes "123.56".
  field->setText(QStringLiteral("1234.567"));
  EXPECT_EQ(field->Text(), QStringLiteral("123.56"));
}

TEST_F(GetNumberWindow, FocusEnteringSelectsAll) {
  field->setValue(12.5);
  other->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());
  field->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(txt()->hasFocus());
  EXPECT_EQ(field->SelText(), QStringLiteral("12.5"));
  EXPECT_EQ(field->SelStart(), 0);
  EXPECT_EQ(field->SelLength(), 4);
}

TEST_F(GetNumberWindow, CancelledValidateKeepsTheFocus) {
  int validations = 0;
  bool refuse = true;
  QObject::connect(field, &VykGetNumber::Validate, [&](bool& cancel) {
    ++validations;
    cancel = refuse;
  });
  // A cancelled Validate keeps the focus in the field, and the handler runs once for each attempt
  // to leave.
  other->setFocus(Qt::TabFocusReason);
  // Several passes, because the focus can be sent back by a posted event.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(validations, 1);
  EXPECT_TRUE(txt()->hasFocus());

  refuse = false;
  other->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(validations, 2);
  EXPECT_TRUE(other->hasFocus());
}

TEST_F(GetNumberWindow, CommaSeparator) {
  field->setSeparators(kComma);
  // With a comma as the mark, '.' is refused; a written value is shown with a comma too.
  QTest::keyClicks(txt(), QStringLiteral("2.,5"));
  EXPECT_EQ(field->Text(), QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(field->Value(), 2.5);
  field->setValue(3.25);
  EXPECT_EQ(field->Text(), QStringLiteral("3,25"));
}

TEST_F(GetNumberWindow, ClickAndDoubleClick) {
  int clicks = 0, doubles = 0;
  QObject::connect(field, &VykGetNumber::Click, [&] { ++clicks; });
  QObject::connect(field, &VykGetNumber::DblClick, [&] { ++doubles; });
  QTest::mouseClick(txt(), Qt::LeftButton);
  QTest::mouseDClick(txt(), Qt::LeftButton);
  // A double click also delivers presses, so at least one click is counted.
  EXPECT_GE(clicks, 1);
  EXPECT_EQ(doubles, 1);
}

TEST_F(GetNumberWindow, DisplayFormatAppliedWhenTheFocusLeaves) {
  field->setDisplayFormat(QStringLiteral("0.00"));
  QTest::keyClicks(txt(), QStringLiteral("2.5"));
  // The format is not applied while typing, only once the focus leaves.
  EXPECT_EQ(field->Text(), QStringLiteral("2.5"));
  other->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(field->Text(), QStringLiteral("2.50"));
}

// Without a display format, a field left shows the value it holds as a
// written value shows: what was typed on the way there does not stay, and an
// emptied field shows the 0 it holds.
TEST_F(GetNumberWindow, ALeftFieldShowsItsValueInItsOwnForm) {
  struct Case {
    const char* typed;
    const char* shown;  // once the focus has left
    vyk::NumberSeparators separators = kDot;
  };
  const Case cases[] = {
      {"09", "9"},       {"2.", "2"},          {"1.50", "1.5"},  {"0.05", "0.05"}, {"-", "0"},
      {"-0", "0"},       {"-12.5", "-12.5"},   {"007", "7"},     {"", "0"},         {"12", "12"},
      {"2,50", "2,5", kComma},
  };
  // Negatives are allowed so "-", "-0" and "-12.5" can be typed.
  field->setAllowNegative(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field->setSeparators(c.separators);
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(txt()->hasFocus());
    // Each case starts from an empty field.
    txt()->clear();
    QTest::keyClicks(txt(), QString::fromLatin1(c.typed));
    EXPECT_EQ(field->Text(), QString::fromLatin1(c.typed)) << "kept while typing";
    const double value = field->Value();
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->Text(), QString::fromLatin1(c.shown));
    // The value does not change: "1.50" holds 1.5 both before and after it is shown as "1.5".
    EXPECT_EQ(field->Value(), value) << "the value stays";
  }
}

// valueEntered tells the container that the field holds a whole value: at
// once for a value written by code; for a typed one only when the user is
// done (the focus moved to another control, or Enter), once, whatever the
// keys on the way. A window taking the focus away ends nothing: the typing
// goes on when the user comes back.
TEST_F(GetNumberWindow, ATypedValueIsEnteredOnceWhenTheUserIsDone) {
  struct Case {
    const char* how;
    const char* typed;
    bool clearFirst;
    const char* shown;  // once entered
  };
  // clearFirst empties the selected text with Backspace before typing; "written" sets the value by
  // code instead of typing.
  const Case cases[] = {{"Tab", "123", false, "123"}, {"click", "09", true, "9"},   {"Enter", "45", false, "45"},
                        {"Tab", "", true, "0"},       {"window", "7", false, "7"}, {"written", "", false, "12.5"},
                        {"label", "2.50", false, "2.5"}};
  auto* label = new QLabel(QStringLiteral("a caption"), window.get());
  window->layout()->addWidget(label);
  label->show();
  int entered = 0;
  QObject::connect(field, &VykGetNumber::valueEntered, [&] { ++entered; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(txt()->hasFocus());
    // Selecting everything makes the typed text replace the previous case's value.
    txt()->selectAll();
    entered = 0;
    if (QByteArray(c.how) == "written") {
      field->setValue(12.5);
      EXPECT_EQ(entered, 1);
      EXPECT_FALSE(field->typing());
      EXPECT_EQ(field->Text(), QString::fromLatin1(c.shown));
      continue;
    }
    if (c.clearFirst) QTest::keyClick(txt(), Qt::Key_Backspace);
    QTest::keyClicks(txt(), QString::fromLatin1(c.typed));
    EXPECT_EQ(entered, 0) << "entered while typing";
    EXPECT_TRUE(field->typing());
    // Another window taking the activation moves the focus out, but this must not end the typing.
    if (QByteArray(c.how) == "window") {
      QWidget elsewhere;
      elsewhere.show();
      elsewhere.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
      EXPECT_EQ(entered, 0) << "entered as another window took the focus";
      EXPECT_TRUE(field->typing());
      elsewhere.close();
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
      field->setFocus(Qt::OtherFocusReason);
      QCoreApplication::processEvents();
      EXPECT_EQ(field->Text(), QString::fromLatin1(c.typed)) << "the typing is still there";
      EXPECT_TRUE(field->typing());
    }
    if (QByteArray(c.how) == "Enter") {
      // Enter ends the typing while the focus stays in the field.
      QTest::keyClick(txt(), Qt::Key_Return);
      EXPECT_TRUE(txt()->hasFocus());
    } else if (QByteArray(c.how) == "label") {
      // A caption takes no focus; the click still ends the typing.
      QTest::mouseClick(label, Qt::LeftButton);
      EXPECT_TRUE(txt()->hasFocus());
    } else if (QByteArray(c.how) == "click") {
      other->setFocus(Qt::MouseFocusReason);
    } else {
      other->setFocus(Qt::TabFocusReason);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(field->typing());
    EXPECT_EQ(field->Text(), QString::fromLatin1(c.shown));
    // Leaving again, with nothing typed, enters nothing.
    field->setFocus(Qt::OtherFocusReason);
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(entered, 1);
  }
}

// Enter is refused as a character but still reaches the dialog's default
// button, and Escape its cancel.
TEST(GetNumberField, EnterAndEscapeReachTheDialog) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* field = new VykGetNumber(kDot, &dialog);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  layout->addWidget(field);
  layout->addWidget(ok);
  int accepted = 0, rejected = 0;
  QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
  QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  field->setFocus();
  QTest::keyClicks(field->textField(), QStringLiteral("42"));
  // Return is refused as a character, so the text stays "42", but the dialog's default button
  // still accepts.
  QTest::keyClick(field->textField(), Qt::Key_Return);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(field->Text(), QStringLiteral("42"));
  // accept hid the dialog, so it is shown and activated again.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  field->setFocus();
  QTest::keyClick(field->textField(), Qt::Key_Escape);
  EXPECT_EQ(rejected, 1);
}

TEST(GetNumberField, SeparatorsOverrideForTests) {
  // The override applies to fields built while it is set. It is cleared at once, and this field
  // keeps the comma.
  VykGetNumber::setSeparatorsOverrideForTests(kComma);
  VykGetNumber field;
  VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  EXPECT_EQ(field.separators().decimal, u',');
  field.setValue(1.5);
  EXPECT_EQ(field.Text(), QStringLiteral("1,5"));
}

TEST(GetNumberField, DefaultsOfANewField) {
  VykGetNumber field(kDot);
  EXPECT_EQ(field.DigitsMostSignificant(), 3);
  EXPECT_EQ(field.DigitsDecimal(), 2);
  EXPECT_FALSE(field.AllowNegative());
  EXPECT_EQ(field.Alignment(), 0);
  EXPECT_EQ(field.Appearance(), 1);
  EXPECT_EQ(field.BorderStyle(), 1);
  EXPECT_EQ(field.BackColor(), 2147483653u);
  EXPECT_EQ(field.ForeColor(), 2147483656u);
  EXPECT_TRUE(field.Enabled());
  EXPECT_TRUE(field.Text().isEmpty());
  EXPECT_DOUBLE_EQ(field.Value(), 0);
}

TEST(GetNumberField, ConfiguredFromTheTable) {
  VykGetNumber field(kDot);
  // The table is looked up by form, control name and index.
  ASSERT_TRUE(vyk::configureNumberField(field, u"VykNimbrelForm", u"CloudLimit", 2));
  EXPECT_EQ(field.DigitsMostSignificant(), 3);
  EXPECT_EQ(field.DigitsDecimal(), 0);
  EXPECT_TRUE(field.AllowNegative());
  EXPECT_FALSE(field.Enabled());
  EXPECT_EQ(field.ForeColor(), 8388608u);
  EXPECT_EQ(field.Alignment(), 1);
  EXPECT_EQ(field.Appearance(), 0);
  EXPECT_EQ(field.textField()->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 128));
  EXPECT_TRUE(field.textField()->alignment() & Qt::AlignRight);

  VykGetNumber heat(kDot);
  ASSERT_TRUE(vyk::configureNumberField(heat, u"VykNimbrelForm", u"HeatTemp", 0));
  EXPECT_EQ(heat.textField()->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));

  VykGetNumber untouched(kDot);
  // An index the table lacks, or no index at all, returns false and leaves the defaults in place.
  EXPECT_FALSE(vyk::configureNumberField(untouched, u"VykNimbrelForm", u"CloudLimit", 3));
  EXPECT_FALSE(vyk::configureNumberField(untouched, u"VykNimbrelForm", u"CloudLimit"));
  EXPECT_EQ(untouched.DigitsMostSignificant(), 3);
}

}  // namespace
