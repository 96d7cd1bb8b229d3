#pragma once
// VykTempLimForm, the temperature-limit dialog: the lower and upper bound of
// the temperature graph's vertical axis, in the display temperature unit.
// OK writes both when the minimum is below the maximum and refuses
// otherwise; Cancel and Escape write nothing.
//
//   double max = ..., min = ...;   // the limits the dialog edits
//   VykTempLimForm dialog(form, max, min);
//   platform::execModal(dialog);   // or form.shellView().showTempLimits()

#include <QDialog>

class QPushButton;
class VykGetNumber;

namespace vyk {

class VykTempLimForm : public QDialog {
  Q_OBJECT
 public:
  // Centres itself over mainWindow and edits graphMax and graphMin, which
  // must outlive the dialog.
  VykTempLimForm(QWidget* mainWindow, double& graphMax, double& graphMin);

  VykGetNumber* TempMax = nullptr;
  VykGetNumber* TempMin = nullptr;
  QPushButton* ButtOK = nullptr;
  QPushButton* ButtCancel = nullptr;

  void ButtOK_Click();
  void ButtCancel_Click();

  static QString refusalText();

 private:
  double& graphMax_;
  double& graphMin_;
};

}  // namespace vyk
