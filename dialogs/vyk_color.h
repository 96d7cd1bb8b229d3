#pragma once
// VykColor, the colour chooser: 48 fixed colours and, for the condition
// level labels, the level's description.
//
// Two ways to use it:
// - On a label of the caller (its background is the colour, its caption the
//   description): Def_Label, then Def_Check for a level label's unsafe box,
//   then Def_Mode; show it modally. OK writes the colour (and in mode 0 the
//   trimmed description) into the label and the box; Cancel changes
//   nothing. The frame passed to Def_Label marks the label while the chooser
//   is open: it lies in the label's container or in one that holds it, and
//   is drawn just inside the label's edges.
// - Without a label: setUp(mode, colour, description), show it modally, then
//   read accepted(), resultColour() and resultDescription().
// - On a label whose colour and description are kept elsewhere: as the
//   first, with Def_Writer, which OK and a double click call instead of
//   writing the label (the unsafe box's caption is still written here).
// The mode and the selected swatch are kept from one opening to the next.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>

#include "base/colours.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vyk {

class VykColor : public QDialog {
  Q_OBJECT
 public:
  explicit VykColor(QWidget* parent = nullptr);
  ~VykColor() override;

  // The caller's label and the frame that marks it; selects the swatch of the
  // label's colour (when there is one) and takes the trimmed caption.
  void Def_Label(QLabel* label, QFrame* frame);
  void Def_Check(QCheckBox* box);
  // Where the result goes in place of the label: the colour, and the
  // description where the chooser writes one (OK in mode 0, a double click).
  using ResultWriter = std::function<void(ColourRef colour, const QString* description)>;
  void Def_Writer(ResultWriter writer) { writer_ = std::move(writer); }
  // 0: colour and description; any other value: colour only. Marks the
  // label with the frame.
  void Def_Mode(int mode);
  // The same without a label: the start colour and description.
  void setUp(int mode, ColourRef colour, const QString& description = QString());

  bool accepted() const { return accepted_; }
  ColourRef resultColour() const;
  QString resultDescription() const;
  static int mode() { return mode_; }

  // Controls.
  QFrame* ColorFrame = nullptr;
  std::array<QLabel*, 48> LblColor{};
  QFrame* HL = nullptr;
  QLineEdit* DescText = nullptr;
  QPushButton* Command1 = nullptr;  // OK
  QPushButton* Command2 = nullptr;  // Cancel
  QTimer Timer1;

  void selectSwatch(int index);
  void LblColor_Click(int index);
  void LblColor_DblClick(int index);
  void Command1_Click();
  void Command2_Click();

  void reject() override;  // Escape and the frame's close: as Cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeHighlight();
  void setHighlightColour(ColourRef colour);
  void finish();

  QPointer<QLabel> label_;
  QPointer<QFrame> frame_;
  QPointer<QCheckBox> check_;
  ResultWriter writer_;
  bool accepted_ = false;
  bool blinkWhite_ = false;
  static int mode_;
  static int selected_;
};

}  // namespace vyk
