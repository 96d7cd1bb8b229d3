#include "controls/vyk_get_number.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "base/regional_separators.h"

namespace {

std::optional<vyk::NumberSeparators> g_separatorsOverride;

// Set while a field whose Validate was cancelled takes the focus back, so the
// control that briefly had it does not validate in turn.
bool g_restoringFocus = false;

vyk::NumberSeparators userSeparators() {
  if (g_separatorsOverride) return *g_separatorsOverride;
  return {vyk::GetDecimalSeparator().at(0), vyk::GetThousandsSeparator().at(0)};
}

// Shift state of the key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers modifiers) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= 1;
  if (modifiers & Qt::ControlModifier) mask |= 2;
  if (modifiers & Qt::AltModifier) mask |= 4;
  return mask;
}

// 1 left, 2 right, 4 middle.
int buttonMask(Qt::MouseButtons buttons) {
  int mask = 0;
  if (buttons & Qt::LeftButton) mask |= 1;
  if (buttons & Qt::RightButton) mask |= 2;
  if (buttons & Qt::MiddleButton) mask |= 4;
  return mask;
}

// The virtual key code of a key, as the KeyDown and KeyUp events give it.
int keyCode(const QKeyEvent* e) {
  const int key = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Comma: return keypad ? 110 : 188;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: return 0;
  }
}

// The character a key types, 0 when it types none. Ctrl with a letter gives
// its control character (Ctrl+V 22), as the clipboard and undo keys must pass
// the key filter too.
int characterCode(const QKeyEvent* e) {
  const int key = e->key();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
  if (key == Qt::Key_Backspace) return ctrl ? 127 : 8;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
  if (key == Qt::Key_Escape) return 27;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return 0;
  const QString text = e->text();
  if (text.isEmpty()) return 0;
  return text.at(0).unicode();
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp: the keys with
// which a tab set turns its page.
bool turnsPage(const QKeyEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) return false;
  const int key = e->key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

QColor colourFromReference(quint32 colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

// Txt: the text field that fills the control. It hands its events to the
// control's handlers.
class VykGetNumberText : public QLineEdit {
 public:
  explicit VykGetNumberText(VykGetNumber* owner) : QLineEdit(owner), owner_(owner) {
    // Every character comes through keyPressEvent and the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMouseTracking(true);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    int code = keyCode(e);
    int shift = shiftMask(e->modifiers());
    emit owner_->KeyDown(code, shift);

    const int k = characterCode(e);
    if (k == 0) {  // no character: arrows, Delete, Home, End, …
      // The keys that turn a tab set's page reach the tab set through the
      // field: they are a way out of it.
      if (turnsPage(e) && !owner_->leave()) {
        e->accept();
        return;
      }
      QLineEdit::keyPressEvent(e);
      return;
    }
    const int result = owner_->Txt_KeyPress(k);
    if (result == k) {
      QLineEdit::keyPressEvent(e);
    } else if (result == 0) {
      // Enter: the user is done with the field. Enter and Escape go on to
      // the window (default and cancel buttons), unless the container holds
      // the field.
      if (k == 13 && !owner_->leave()) {
        e->accept();
        return;
      }
      if (k == 13 || k == 27) e->ignore();
      else e->accept();
    } else {  // the container typed another character
      if (result == vyk::kKeyBackspace) backspace();
      else insert(QString(QChar(result)));
      e->accept();
    }
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    if (!e->isAutoRepeat()) {
      int code = keyCode(e);
      int shift = shiftMask(e->modifiers());
      emit owner_->KeyUp(code, shift);
    }
    QLineEdit::keyReleaseEvent(e);
  }

  void mousePressEvent(QMouseEvent* e) override {
    emitMouse(&VykGetNumber::MouseDown, e, buttonMask(e->button()));
    QLineEdit::mousePressEvent(e);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    emitMouse(&VykGetNumber::MouseMove, e, buttonMask(e->buttons()));
    QLineEdit::mouseMoveEvent(e);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    emitMouse(&VykGetNumber::MouseUp, e, buttonMask(e->button()));
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit owner_->Click();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    emit owner_->DblClick();
  }

  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    owner_->watchWaysOut(true);
    owner_->Txt_GotFocus();
  }

  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Only a move to another control counts; a window or menu taking over
    // leaves the focus where it is, and what is being typed stays being
    // typed until the user is back and leaves the field (or the settings
    // are saved).
    const Qt::FocusReason reason = e->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // The control that had the focus for a moment while a held field takes
    // it back.
    if (g_restoringFocus) {
      owner_->watchWaysOut(false);
      return;
    }
    // The ways out the user takes are held before the focus moves (see
    // VykGetNumber::eventFilter); this one moved it already (the program
    // moved it): it comes back when the container holds the field.
    if (!owner_->leave()) {
      g_restoringFocus = true;
      QTimer::singleShot(0, this, [self = QPointer<VykGetNumberText>(this)] {
        if (self) self->setFocus(Qt::OtherFocusReason);
        g_restoringFocus = false;
      });
      return;
    }
    owner_->watchWaysOut(false);
    owner_->Txt_LostFocus();
  }

  // Tab and Shift+Tab: the focus moves on only when the container lets it.
  bool focusNextPrevChild(bool next) override {
    if (!owner_->leave()) return true;
    return QLineEdit::focusNextPrevChild(next);
  }

 private:
  void emitMouse(void (VykGetNumber::*signal)(int&, int&, float&, float&), QMouseEvent* e,
                 int button) {
    int shift = shiftMask(e->modifiers());
    float x = static_cast<float>(e->position().x());
    float y = static_cast<float>(e->position().y());
    emit (owner_->*signal)(button, shift, x, y);
  }

  VykGetNumber* owner_;
};

void VykGetNumber::setSeparatorsOverrideForTests(std::optional<vyk::NumberSeparators> separators) {
  g_separatorsOverride = separators;
}

VykGetNumber::VykGetNumber(QWidget* parent) : VykGetNumber(userSeparators(), parent) {}

VykGetNumber::VykGetNumber(const vyk::NumberSeparators& separators, QWidget* parent)
    : QWidget(parent), separators_(separators) {
  Txt = new VykGetNumberText(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Txt);
  setFocusProxy(Txt);
  setFocusPolicy(Txt->focusPolicy());
  connect(Txt, &QLineEdit::textChanged, this, [this] { Txt_Change(); });
  connect(Txt, &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    watchWaysOut(true);
  });
  setAlignment(alignment_);
  applyFrame();
}

VykGetNumber::~VykGetNumber() {
  // The container may be going away too: no event reaches it from here on,
  // not even the focus leaving the field as it is deleted.
  blockSignals(true);
  watchWaysOut(false);
  delete Txt;
  Txt = nullptr;
}

QLineEdit* VykGetNumber::textField() const { return Txt; }

void VykGetNumber::setAlignment(int alignment) {
  alignment_ = alignment;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (alignment == 1) horizontal = Qt::AlignRight;
  else if (alignment == 2) horizontal = Qt::AlignHCenter;
  Txt->setAlignment(horizontal | Qt::AlignVCenter);
}

void VykGetNumber::setAppearance(int appearance) {
  appearance_ = appearance;
  applyFrame();
}

void VykGetNumber::setBorderStyle(int style) {
  borderStyle_ = style;
  applyFrame();
}

// Single border: three-dimensional is the style's sunken frame, flat a thin
// line. No border: no frame at all.
void VykGetNumber::applyFrame() {
  if (borderStyle_ == 0) {
    Txt->setStyleSheet(QString());
    Txt->setFrame(false);
  } else if (appearance_ == 0) {
    Txt->setFrame(true);
    Txt->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); }"));
  } else {
    Txt->setStyleSheet(QString());
    Txt->setFrame(true);
  }
}

void VykGetNumber::applyColour(QPalette::ColorRole role, quint32 colour) {
  QPalette palette = Txt->palette();
  const QPalette standard = QApplication::palette(Txt);
  // The disabled look stays the style's.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, role,
                     (colour & 0x80000000u) ? standard.color(group, role) : colourFromReference(colour));
  }
  Txt->setPalette(palette);
}

void VykGetNumber::setBackColor(quint32 colour) {
  backColor_ = colour;
  applyColour(QPalette::Base, colour);
}

void VykGetNumber::setForeColor(quint32 colour) {
  foreColor_ = colour;
  applyColour(QPalette::Text, colour);
}

void VykGetNumber::Refresh() { Txt->update(); }

int VykGetNumber::SelStart() const {
  return static_cast<int>(Txt->hasSelectedText() ? Txt->selectionStart() : Txt->cursorPosition());
}

void VykGetNumber::setSelStart(int start) {
  Txt->deselect();
  Txt->setCursorPosition(std::clamp(start, 0, static_cast<int>(Txt->text().size())));
}

int VykGetNumber::SelLength() const { return static_cast<int>(Txt->selectionLength()); }

QString VykGetNumber::SelText() const { return Txt->selectedText(); }

QString VykGetNumber::Text() const { return Txt->text(); }

void VykGetNumber::setText(const QString& text) {
  Txt->setText(text);
  typed_ = false;
  emit valueEntered();
}

double VykGetNumber::Value() const { return vyk::ParseNumber(Txt->text(), separators_); }

// A value written by code is whole: it is entered at once, and replaces
// whatever was being typed.
void VykGetNumber::setValue(double value) {
  Txt->setText(vyk::valueToText(value, limits_, displayFormat_, separators_));
  typed_ = false;
  emit valueEntered();
}

void VykGetNumber::watchWaysOut(bool on) {
  if (on == watchingWaysOut_) return;
  watchingWaysOut_ = on;
  swallowRelease_ = false;
  passedAtWindow_ = false;
  if (on) qApp->installEventFilter(this);
  else qApp->removeEventFilter(this);
}

// While the field holds its window's focus, every way out of it that does not
// move the focus with the keys first passes here before it acts: a mouse
// button pressed anywhere else in the window (another control, a tab, the
// menu bar, a label that opens a dialog, the page's background) and a
// shortcut (a menu's key, a button's). Each is the user being done with the
// field: the container checks it (Validate) and what was typed is entered.
// A container that holds the field stops the way out before it acts: a press
// held back reaches nothing, nor does its release, and a shortcut held back
// does not fire. A press is taken where it reaches the window, before the
// window gives the focus to the control clicked and hands the press to it;
// one handed to a control directly (past the window) is taken there.
bool VykGetNumber::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      QWidget* top = window();
      const bool atWindow = watched == top->windowHandle();
      QWidget* target = nullptr;
      if (atWindow) {
        // The control under the pointer.
        target = top->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (!target) target = top;
      } else if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == top) {
        target = static_cast<QWidget*>(watched);
      }
      if (!target || target == this || isAncestorOf(target)) break;
      if (type == QEvent::MouseButtonRelease) {
        if (!swallowRelease_) break;
        swallowRelease_ = false;
        event->accept();
        return true;
      }
      if (atWindow) {
        // A press of its own: what an earlier one left to do is over.
        swallowRelease_ = false;
        passedAtWindow_ = false;
      } else if (std::exchange(passedAtWindow_, false)) {
        break;  // checked where it reached the window
      } else if (g_restoringFocus) {
        // Refused already: the focus this press gave the control it hit
        // is on its way back.
        swallowRelease_ = true;
        event->accept();
        return true;
      }
      if (!leave()) {
        swallowRelease_ = true;
        event->accept();
        return true;
      }
      passedAtWindow_ = atWindow;
      break;
    }
    case QEvent::Shortcut:
      if (Txt && Txt->hasFocus() && !leave()) {
        event->accept();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

bool VykGetNumber::leave() {
  // Asked again while the container's answer is still being given (its
  // message box is open): the field stays.
  if (leaving_) return false;
  leaving_ = true;
  const bool mayGo = Txt_Validate();
  leaving_ = false;
  if (!mayGo) return false;
  enterTyped();
  return true;
}

void VykGetNumber::enterTyped() {
  // A field the user typed into shows the value it holds in its own form,
  // as a written value shows: "09" as 9, "2." as 2, "1.50" as 1.5, a lone
  // "-" as 0. An empty field holds 0 and shows it. A text written by the
  // program otherwise stays as written, and enters nothing new.
  const bool typed = std::exchange(typed_, false);
  const QString text = Txt->text();
  if (!typed && !text.isEmpty()) return;
  const QString own = vyk::valueToText(Value(), limits_, QString(), separators_);
  if (own != text) Txt->setText(own);
  emit valueEntered();
}

// On every change of the text, typed or assigned: raise Change, cut the text
// to the digit limits, put the caret back and raise Change again. The cut's
// own assignment comes back here and only raises Change.
void VykGetNumber::Txt_Change() {
  emit Change();
  if (inChange_) return;
  inChange_ = true;
  const int caret = static_cast<int>(Txt->cursorPosition());
  const QString text = Txt->text();
  const QString cut = vyk::cutNumberText(text, limits_, separators_);
  if (cut != text) Txt->setText(cut);
  inChange_ = false;
  if (cut != text) Txt->setCursorPosition(std::min(caret, static_cast<int>(cut.size())));
  emit Change();
}

int VykGetNumber::Txt_KeyPress(int keyAscii) {
  int code = vyk::filterNumberKey(keyAscii, Txt->text(), SelStart(), SelLength(), limits_,
                                  separators_);
  emit KeyPress(code);
  return code;
}

// What was typed before the window lost the focus is still being typed.
void VykGetNumber::Txt_GotFocus() { Txt->selectAll(); }

bool VykGetNumber::Txt_Validate() {
  bool cancel = false;
  emit Validate(cancel);
  return !cancel;
}

// The typed value was entered as the focus left (enterTyped); a display
// format, when one is set, shows the value in its form.
void VykGetNumber::Txt_LostFocus() {
  if (!displayFormat_.trimmed().isEmpty()) Txt->setText(vyk::formatByPattern(Value(), displayFormat_, separators_));
}

namespace vyk {

void applyNumberFieldSpec(VykGetNumber& field, const NumberFieldSpec& spec) {
  field.setDigitsMostSignificant(spec.digitsMostSignificant);
  field.setDigitsDecimal(spec.digitsDecimal);
  field.setAllowNegative(spec.allowNegative);
  field.setEnabled(spec.enabled);
  field.setForeColor(spec.foreColor);
  field.setAlignment(spec.alignment);
  field.setAppearance(spec.appearance);
}

bool configureNumberField(VykGetNumber& field, QStringView window, QStringView control, int index) {
  const NumberFieldSpec* spec = FindNumberFieldSpec(window, control, index);
  if (!spec) return false;
  applyNumberFieldSpec(field, *spec);
  return true;
}

}  // namespace vyk
