/*
 * Builds the loader's message dialog: two centred, word-wrapping labels stacked above a default
 * "Ok" button whose click accepts the dialog and so closes it.
 */
#include "fwloader/kep_message_form.h"

#include <QVBoxLayout>

namespace vyk::fwloader {

KEPFileLoaderForm3::KEPFileLoaderForm3(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString());
  // CustomizeWindowHint with only the title and close hints asks for a title bar whose sole button
  // is close.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 2; ++i) {
    Label1[i] = new QLabel(this);
    Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    Label1[i]->setAlignment(Qt::AlignCenter);
    Label1[i]->setWordWrap(true);
    Label1[i]->setMinimumWidth(320);
    layout->addWidget(Label1[i]);
  }
  Command1 = new QPushButton(QStringLiteral("Ok"), this);
  Command1->setDefault(true);
  layout->addWidget(Command1, 0, Qt::AlignHCenter);
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vyk::fwloader
