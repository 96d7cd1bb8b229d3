#pragma once
// VykGetNumber: the numeric entry field that holds most numeric settings.
//
// One single-line text field, Txt, fills the control. It takes digits,
// Backspace, the user's decimal separator when decimals are allowed and a
// leading minus where negatives are allowed; every change of the text, typed
// or written through Text or Value, is cut to the digit limits (never
// rounded). Value reads the text as a number.
//
// Events of the field reach the container as signals named after them.
// Change is raised at least twice per change: before and after the cut (and
// once more when the cut changes the text). Validate is raised when the user
// is done with the field (see leave()): when the focus is about to move to
// another control, a click lands elsewhere in its window (a control, a tab,
// the menu bar, a label), a shortcut is pressed, or Enter. The handler
// checks the value the field shows (Value); setting cancel keeps the focus
// in the field and stops the way out before it acts: the click reaches
// nothing, the page does not turn, the menu does not open, the shortcut
// does not fire, and what was typed is not entered. Once the focus has left,
// a text the user typed shows the field's value in its own form (what
// writing Value would show), an empty text shows 0 (the value it holds),
// and any text the display format, when one is set.
//
// valueEntered says that the field holds a whole value: at once for a value
// written through Value or Text, and for a value being typed only when the
// user is done with it and Validate let it go. Typing "500" passes through
// "5" and "50", which are no values of their own; what acts on the field's
// value (clamps, couplings, the settings, stored data) listens to
// valueEntered, never to Change.

#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <optional>

#include "settings/number_field_specs.h"
#include "base/vyk_get_number_logic.h"

class VykGetNumberText;

class VykGetNumber : public QWidget {
  Q_OBJECT

 public:
  // Colour references: red + 256 * green + 65536 * blue, or a system colour
  // with the top bit set.
  static constexpr quint32 kSystemWindowBackground = 0x80000005u;  // 2147483653
  static constexpr quint32 kSystemWindowText = 0x80000008u;        // 2147483656

  // Reads the user's separators once (or the test override, when set).
  explicit VykGetNumber(QWidget* parent = nullptr);
  VykGetNumber(const vyk::NumberSeparators& separators, QWidget* parent = nullptr);
  ~VykGetNumber() override;

  // The separators this instance works with. Tests may set them.
  vyk::NumberSeparators separators() const { return separators_; }
  void setSeparators(const vyk::NumberSeparators& separators) { separators_ = separators; }
  // For tests that build whole windows: separators every new instance takes
  // instead of the user's; nullopt returns to the user's.
  static void setSeparatorsOverrideForTests(std::optional<vyk::NumberSeparators> separators);

  // 0 left, 1 right, 2 centre.
  int Alignment() const { return alignment_; }
  void setAlignment(int alignment);

  bool AllowNegative() const { return limits_.allowNegative; }
  void setAllowNegative(bool allow) { limits_.allowNegative = allow; }

  // 0 flat, 1 three-dimensional.
  int Appearance() const { return appearance_; }
  void setAppearance(int appearance);

  quint32 BackColor() const { return backColor_; }
  void setBackColor(quint32 colour);

  // 0 none, 1 single.
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int style);

  int DigitsDecimal() const { return limits_.digitsDecimal; }
  void setDigitsDecimal(int digits) { limits_.digitsDecimal = digits; }

  int DigitsMostSignificant() const { return limits_.digitsMostSignificant; }
  void setDigitsMostSignificant(int digits) { limits_.digitsMostSignificant = digits; }

  vyk::NumberLimits limits() const { return limits_; }

  void setDisplayFormat(const QString& pattern) { displayFormat_ = pattern; }

  // The control's own enabled state; set it with QWidget::setEnabled.
  bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

  quint32 ForeColor() const { return foreColor_; }
  void setForeColor(quint32 colour);

  void Refresh();

  int SelLength() const;
  int SelStart() const;
  void setSelStart(int start);
  QString SelText() const;

  QString Text() const;
  void setText(const QString& text);  // the cut applies, as when typing

  double Value() const;
  void setValue(double value);

  // The user has typed into the field since its value was last entered.
  bool typing() const { return typed_; }
  // Takes what the user typed as the field's value, now, unchecked: the
  // text shows the value in its own form (empty as 0) and valueEntered is
  // raised. Nothing happens when nothing was typed and the text is not empty.
  void enterTyped();
  // The user is done with the field (the ways above, or the window's close):
  // Validate runs on the value it shows; when the container lets the field
  // go, what was typed is entered (enterTyped) and the answer is true. False
  // when the container holds it: nothing is entered and the focus stays.
  bool leave();

  // The text field inside, for layout and tests.
  QLineEdit* textField() const;

 signals:
  void Change();
  void Click();
  void DblClick();
  void KeyDown(int& keyCode, int& shift);
  void KeyPress(int& keyAscii);
  void KeyUp(int& keyCode, int& shift);
  void MouseDown(int& button, int& shift, float& x, float& y);
  void MouseMove(int& button, int& shift, float& x, float& y);
  void MouseUp(int& button, int& shift, float& x, float& y);
  void Validate(bool& cancel);
  // The field holds a whole value (see the top of this file).
  void valueEntered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class VykGetNumberText;

  // Watches the ways out of the field that reach other controls first
  // (eventFilter), while the field holds its window's focus.
  void watchWaysOut(bool on);

  void Txt_Change();
  // The key filter and KeyPress; returns the final character code (0 refused).
  int Txt_KeyPress(int keyAscii);
  void Txt_GotFocus();
  // Runs Validate; true when the focus may leave.
  bool Txt_Validate();
  void Txt_LostFocus();
  void applyFrame();
  void applyColour(QPalette::ColorRole role, quint32 colour);

  VykGetNumberText* Txt = nullptr;
  vyk::NumberSeparators separators_;
  vyk::NumberLimits limits_;
  QString displayFormat_;
  int alignment_ = 0;
  int appearance_ = 1;
  int borderStyle_ = 1;
  quint32 backColor_ = kSystemWindowBackground;
  quint32 foreColor_ = kSystemWindowText;
  bool inChange_ = false;  // the change handler's own rewrite re-enters it
  bool typed_ = false;     // the user changed the text since its value was last entered
  bool watchingWaysOut_ = false;   // see watchWaysOut()
  bool leaving_ = false;           // Validate is running for leave()
  bool swallowRelease_ = false;    // a press was held back: its release too
  bool passedAtWindow_ = false;    // a press let through at the window, on its way to a control
};

namespace vyk {

// Sets the field's digit limits, sign rule, enabled state, text colour,
// alignment and appearance from the entry.
void applyNumberFieldSpec(VykGetNumber& field, const NumberFieldSpec& spec);

// Looks the entry up and applies it; false (field untouched) when there is none.
bool configureNumberField(VykGetNumber& field, QStringView window, QStringView control,
                          int index = -1);

}  // namespace vyk
