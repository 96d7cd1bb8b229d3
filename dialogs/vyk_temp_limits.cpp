/*
 * A small frameless modal dialog that edits the temperature graph's vertical-axis bounds through
 * two references held for its whole life. The constructor builds the two number fields and the
 * buttons, loads the current bounds and centres itself over the main window. ButtOK_Click writes
 * both bounds back only when the minimum is strictly below the maximum, and keeps the dialog open
 * otherwise; ButtCancel_Click rejects without writing.
 */
#include "dialogs/vyk_temp_limits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/helpers.h"
#include "settings/number_field_specs.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"

namespace vyk {

QString VykTempLimForm::refusalText() { return QStringLiteral("Minimum value must be smaller then Maximum value "); }

// The references are bound once here and written only by ButtOK_Click, so the caller's variables
// keep their values on Cancel or refusal.
VykTempLimForm::VykTempLimForm(QWidget* mainWindow, double& graphMax, double& graphMin)
    : QDialog(mainWindow), graphMax_(graphMax), graphMin_(graphMin) {
  setObjectName(QStringLiteral("VykTempLimForm"));
  setWindowTitle(QString());
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setModal(true);
  setBackColourRef(this, 0x808080);

  auto* grid = new QGridLayout(this);
  // Each field takes its limits and format from the number-field specs kept under the
  // temperature-limit window's key and the field's own name.
  auto field = [this](const char* name) {
    auto* f = new VykGetNumber(this);
    f->setObjectName(QString::fromLatin1(name));
    configureNumberField(*f, QString::fromLatin1(kTempLimWindow), QString::fromLatin1(name));
    f->setMinimumWidth(60);
    return f;
  };
  auto caption = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    setLabelText(l, text, 0xFFFFFF);
    return l;
  };
  TempMax = field("TempMax");
  TempMin = field("TempMin");
  grid->addWidget(caption(QStringLiteral("Graph 's Maxium Temperature")), 0, 0);
  grid->addWidget(TempMax, 0, 1);
  grid->addWidget(caption(QStringLiteral("Graph 's Minimum Temperature")), 1, 0);
  grid->addWidget(TempMin, 1, 1);
  ButtOK = new QPushButton(QStringLiteral("OK"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtOK->setDefault(true);
  ButtCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtCancel->setObjectName(QStringLiteral("ButtCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtOK);
  buttons->addWidget(ButtCancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // SetFixedSize makes the dialog exactly as large as its layout, so adjustSize below gives the
  // size used for centring.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  connect(ButtOK, &QPushButton::clicked, this, &VykTempLimForm::ButtOK_Click);
  connect(ButtCancel, &QPushButton::clicked, this, &VykTempLimForm::ButtCancel_Click);

  TempMax->setValue(graphMax_);
  TempMin->setValue(graphMin_);
  adjustSize();
  if (mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    // Centring example: a main frame at left 100 and 800 wide with a dialog 200 wide gives x = 100
    // + (800 − 200) / 2 = 400; the top is found the same way.
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
  }
}

void VykTempLimForm::ButtOK_Click() {
  const double max = TempMax->Value();
  const double min = TempMin->Value();
  // Written as a negated less-than, so equal bounds are refused too, and so is NaN, since any
  // comparison with it is false.
  if (!(min < max)) {
    // The dialog stays open after the message, so the user can correct either value.
    ShowMessageBox(this, refusalText(), kStyleOk, windowTitle(), nullptr);
    return;
  }
  graphMax_ = max;
  graphMin_ = min;
  accept();
}

void VykTempLimForm::ButtCancel_Click() { reject(); }

}  // namespace vyk
