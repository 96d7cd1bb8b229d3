/*
 * Implements the swatch colour chooser: swatch labels inside ColorFrame, a highlight frame HL
 * around the selected swatch, a description line, and OK and Cancel. The dialog filters its own
 * children's events. ColorFrame's focus starts and stops HL's blink, and its arrow keys move the
 * selection through moveSwatch. DescText selects all on focus and caps its length. Each swatch
 * selects on a press and commits on a double click. The selection and the mode are static, so a
 * new instance opens on the last choice. Results go to a label, to a ResultWriter, or stay to be
 * read after setUp, and finish clears these targets on every close.
 */
#include "dialogs/vyk_color.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/colour_palette.h"
#include "base/helpers.h"
#include "measure/classification.h"

namespace vyk {

// Static, so every instance shares them and they survive between openings.
int VykColor::mode_ = 0;
int VykColor::selected_ = 0;

namespace {

// Pixels: the swatches, their pitch and the panel's margin.
constexpr int kSwatch = 20;
constexpr int kPitch = 23;
constexpr int kMargin = 6;
// Two margins plus the swatch columns, minus the gap after the last column: c columns give 12 +
// 23c - 3 pixels, for example 196 pixels for 8 columns.
constexpr int kPanelWidth = 2 * kMargin + kSwatchColumns * kPitch - (kPitch - kSwatch);
constexpr int kPanelHeight = 2 * kMargin + kSwatchRows * kPitch - (kPitch - kSwatch);
constexpr int kDescriptionLimit = kLevelNameMaxLength;

// QColor::name gives the #rrggbb form that style sheets accept.
QString styleColour(ColourRef ref) { return colorFromRef(ref).name(); }

}  // namespace

VykColor::VykColor(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("VykColor"));
  setWindowTitle(QString());
  setAutoFillBackground(true);
  setBackColourRef(this, 0x808080);

  ColorFrame = new QFrame(this);
  ColorFrame->setObjectName(QStringLiteral("ColorFrame"));
  ColorFrame->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  // StrongFocus lets the panel take keyboard focus, so the filter sees its arrow keys and focus
  // changes.
  ColorFrame->setFocusPolicy(Qt::StrongFocus);
  ColorFrame->setAutoFillBackground(true);
  setBackColourRef(ColorFrame, 0x808080);
  ColorFrame->installEventFilter(this);

  HL = new QFrame(ColorFrame);
  HL->setObjectName(QStringLiteral("HL"));
  // Clicks pass through HL to the swatch beneath it.
  HL->setAttribute(Qt::WA_TransparentForMouseEvents);
  const auto& colours = swatchColours();
  for (int i = 0; i < kSwatchCount; ++i) {
    auto* swatch = new QLabel(ColorFrame);
    swatch->setObjectName(QStringLiteral("LblColor(%1)").arg(i));
    swatch->setAutoFillBackground(true);
    setBackColourRef(swatch, colours[static_cast<std::size_t>(i)]);
    // Swatches fill column by column. Index i sits in column i / kSwatchRows and row i %
    // kSwatchRows, so with 6 rows index 7 lands in column 1, row 1.
    swatch->setGeometry(kMargin + kPitch * (i / kSwatchRows), kMargin + kPitch * (i % kSwatchRows), kSwatch, kSwatch);
    swatch->installEventFilter(this);
    LblColor[static_cast<std::size_t>(i)] = swatch;
  }
  // Raised after the swatches are created; otherwise these later siblings would be drawn over it.
  HL->raise();

  DescText = new QLineEdit(this);
  DescText->setObjectName(QStringLiteral("DescText"));
  DescText->setGeometry(4, kPanelHeight + 2, kPanelWidth - 8, 24);
  DescText->installEventFilter(this);
  Command1 = new QPushButton(QStringLiteral("OK"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  // The two buttons share the width left after three 8-pixel gaps.
  const int buttonWidth = (kPanelWidth - 3 * 8) / 2;
  Command1->setGeometry(8, kPanelHeight + 32, buttonWidth, 26);
  Command2->setGeometry(16 + buttonWidth, kPanelHeight + 32, buttonWidth, 26);
  Command1->setDefault(true);
  setFixedSize(kPanelWidth, kPanelHeight + 64);
  setTabOrder(ColorFrame, DescText);
  setTabOrder(DescText, Command1);
  setTabOrder(Command1, Command2);

  Timer1.setInterval(250);
  // Each 250 ms tick swaps the border between white and black while ColorFrame has focus.
  connect(&Timer1, &QTimer::timeout, this, [this] {
    blinkWhite_ = !blinkWhite_;
    setHighlightColour(blinkWhite_ ? 0xFFFFFF : 0);
  });
  connect(Command1, &QPushButton::clicked, this, &VykColor::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &VykColor::Command2_Click);

  // mode_ still holds the last opening's mode, which decides whether the description is visible.
  DescText->setVisible(mode_ == 0);
  setHighlightColour(0);
  placeHighlight();
  ColorFrame->setFocus();
}

VykColor::~VykColor() = default;

void VykColor::placeHighlight() {
  // The selected swatch's rectangle grown by 2 pixels on each side, so HL's 2-pixel border
  // surrounds the swatch.
  const QRect s = LblColor[static_cast<std::size_t>(selected_)]->geometry();
  HL->setGeometry(s.adjusted(-2, -2, 2, 2));
}

void VykColor::setHighlightColour(ColourRef colour) {
  HL->setStyleSheet(QStringLiteral("QFrame#HL { border: 2px solid %1; background: transparent; }").arg(styleColour(colour)));
}

void VykColor::selectSwatch(int index) {
  // Out-of-range indices leave the selection unchanged.
  if (index < 0 || index >= kSwatchCount) return;
  selected_ = index;
  placeHighlight();
}

void VykColor::Def_Label(QLabel* label, QFrame* frame) {
  label_ = label;
  frame_ = frame;
  if (!label) return;
  // If the label's colour is not among the swatches, the previous selection stays.
  if (const auto found = findSwatch(backColourRef(label))) selectSwatch(*found);
  DescText->setText(label->text().trimmed());
}

void VykColor::Def_Check(QCheckBox* box) { check_ = box; }

void VykColor::Def_Mode(int mode) {
  mode_ = mode;
  DescText->setVisible(mode == 0);
  if (!label_ || !frame_) return;
  // The mark may stand in a container that holds the label's (a page whose
  // group boxes hold the labels): the label's place is taken in the mark's
  // container, not in its own.
  QRect r = label_->geometry();
  if (QWidget* markParent = frame_->parentWidget(); markParent && markParent != label_->parentWidget())
    r.moveTopLeft(markParent->mapFromGlobal(label_->mapToGlobal(QPoint(0, 0))));
  // Drawn 2 pixels inside the label's edges, in the complement of the label's colour so that it
  // shows against it.
  frame_->setGeometry(r.adjusted(2, 2, -2, -2));
  frame_->setStyleSheet(QStringLiteral("border: 2px solid %1; background: transparent;")
                            .arg(styleColour(complementColour(backColourRef(label_)))));
  frame_->raise();
  frame_->show();
}

// Drops any label, frame or check box left from Def_Label, so OK only records the result for
// resultColour() and resultDescription().
void VykColor::setUp(int mode, ColourRef colour, const QString& description) {
  label_ = nullptr;
  frame_ = nullptr;
  check_ = nullptr;
  if (const auto found = findSwatch(colour)) selectSwatch(*found);
  DescText->setText(description.trimmed());
  mode_ = mode;
  DescText->setVisible(mode == 0);
}

ColourRef VykColor::resultColour() const { return swatchColours()[static_cast<std::size_t>(selected_)]; }

QString VykColor::resultDescription() const { return DescText->text().trimmed(); }

void VykColor::LblColor_Click(int index) { selectSwatch(index); }

// Commits like OK but always writes the description, whatever the mode, and leaves the check box's
// caption alone. exec() then returns Rejected, so accepted() is what reports the commit.
void VykColor::LblColor_DblClick(int index) {
  selectSwatch(index);
  if (label_) {
    const QString description = resultDescription();
    if (writer_) {
      writer_(resultColour(), &description);
    } else {
      setBackColourRef(label_, resultColour());
      label_->setText(description);
    }
  }
  accepted_ = true;
  finish();
  QDialog::done(QDialog::Rejected);
}

void VykColor::Command1_Click() {
  if (frame_) frame_->hide();
  if (label_) {
    const QString description = resultDescription();
    if (writer_) {
      // Outside mode 0 the writer gets a null description, and the description it has stays as it
      // is.
      writer_(resultColour(), mode_ == 0 ? &description : nullptr);
    } else {
      setBackColourRef(label_, resultColour());
      if (mode_ == 0) label_->setText(description);
    }
    // The check box takes the same trimmed description as the label.
    if (mode_ == 0 && check_) check_->setText(description);
  }
  accepted_ = true;
  finish();
  QDialog::done(QDialog::Accepted);
}

void VykColor::Command2_Click() { reject(); }

// Cancel, Escape and the close box all end here, and neither the label nor the writer is touched.
void VykColor::reject() {
  if (frame_) frame_->hide();
  finish();
  QDialog::reject();
}

// Stops the blink and drops the label, frame and check box, so the next Def_Label or setUp starts
// clean; writer_ is kept.
void VykColor::finish() {
  Timer1.stop();
  if (frame_) frame_->hide();
  label_ = nullptr;
  frame_ = nullptr;
  check_ = nullptr;
}

bool VykColor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ColorFrame) {
    // Focus starts the blink on white; losing focus leaves a steady black border.
    if (event->type() == QEvent::FocusIn) {
      blinkWhite_ = true;
      setHighlightColour(0xFFFFFF);
      Timer1.start();
    } else if (event->type() == QEvent::FocusOut) {
      Timer1.stop();
      blinkWhite_ = false;
      setHighlightColour(0);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const std::pair<int, SwatchMove> moves[] = {{Qt::Key_Left, SwatchMove::Left}, {Qt::Key_Right, SwatchMove::Right},
                                                   {Qt::Key_Up, SwatchMove::Up},     {Qt::Key_Down, SwatchMove::Down}};
      for (const auto& [k, move] : moves)
        if (key == k) {
          // Returning true consumes the arrow key, so it moves the selection rather than the
          // focus; selectSwatch ignores an out-of-range result.
          selectSwatch(moveSwatch(selected_, move));
          return true;
        }
    }
    return QDialog::eventFilter(watched, event);
  }
  if (watched == DescText) {
    if (event->type() == QEvent::FocusIn) {
      // Selecting is deferred to the next turn of the event loop, after the line edit's own
      // focus-in handling. The QPointer guards against the edit being destroyed in between.
      QTimer::singleShot(0, DescText, [d = QPointer<QLineEdit>(DescText)] {
        if (d) d->selectAll();
      });
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Only printable characters count, so Backspace, Delete and arrows still work at the limit.
      const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint();
      // A typed character is dropped once the text reaches kDescriptionLimit, unless it would
      // replace selected text.
      if (typed && DescText->text().size() >= kDescriptionLimit && !DescText->hasSelectedText()) return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  for (int i = 0; i < kSwatchCount; ++i) {
    if (watched != LblColor[static_cast<std::size_t>(i)]) continue;
    // Selection happens on the press, so the first click of a double click has already selected
    // the swatch.
    if (event->type() == QEvent::MouseButtonPress) {
      LblColor_Click(i);
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      LblColor_DblClick(i);
      return true;
    }
    break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vyk
