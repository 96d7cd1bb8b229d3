/*
 * Builds a frameless dialog with one numeric entry and OK and Cancel buttons. The entry is
 * configured from the number-field specs under this window's name. OK copies the entry's text into
 * EditedLabel when that label still exists and then accepts; Cancel only rejects. With no
 * EditedLabel set, OK just accepts.
 */
#include "dialogs/vyk_elect_const.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "settings/number_field_specs.h"
#include "controls/vyk_get_number.h"

namespace vyk {

VykElectConst::VykElectConst(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QString::fromLatin1(kElectConstWindow));
  auto* grid = new QGridLayout(this);
  NewValue = new VykGetNumber(this);
  NewValue->setObjectName(QStringLiteral("NewValue"));
  // The field's limits are looked up by this window's name and the field's name, "NewValue".
  configureNumberField(*NewValue, QString::fromLatin1(kElectConstWindow), QStringLiteral("NewValue"));
  NewValue->setMinimumWidth(120);
  ButtOK = new QPushButton(QStringLiteral("OK"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtCancel->setObjectName(QStringLiteral("ButtCancel"));
  ButtOK->setDefault(true);
  grid->addWidget(NewValue, 0, 0, 1, 2);
  grid->addWidget(ButtOK, 1, 0);
  grid->addWidget(ButtCancel, 1, 1);
  connect(ButtOK, &QPushButton::clicked, this, &VykElectConst::ButtOK_Click);
  connect(ButtCancel, &QPushButton::clicked, this, &VykElectConst::ButtCancel_Click);
  // Sizes the frameless dialog to its layout before it is first shown.
  adjustSize();
}

VykElectConst::~VykElectConst() = default;

void VykElectConst::ButtOK_Click() {
  // EditedLabel is a QPointer, so a label destroyed in the meantime reads as null and is skipped.
  if (EditedLabel) EditedLabel->setText(NewValue->Text());
  accept();
}

// Escape reaches QDialog::reject too, whichever control holds the focus.
void VykElectConst::ButtCancel_Click() { reject(); }

}  // namespace vyk
