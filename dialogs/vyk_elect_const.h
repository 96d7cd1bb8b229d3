#pragma once
// VykElectConst, the editor of one label's text as a number: one numeric
// entry (four digits, two decimals, no sign) with "OK" and "Cancel". OK
// writes the entry's text, as shown, into the label; Cancel, Escape and the
// frame's close change nothing.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class VykGetNumber;

namespace vyk {

class VykElectConst : public QDialog {
  Q_OBJECT
 public:
  explicit VykElectConst(QWidget* parent = nullptr);
  ~VykElectConst() override;

  QPointer<QLabel> EditedLabel;
  VykGetNumber* NewValue = nullptr;
  QPushButton* ButtOK = nullptr;
  QPushButton* ButtCancel = nullptr;

  void ButtOK_Click();
  void ButtCancel_Click();
};

}  // namespace vyk
