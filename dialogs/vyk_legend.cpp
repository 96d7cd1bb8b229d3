/*
 * Builds the "Warnings" legend: a fixed-size tool dialog with a red, non-selectable list of status
 * codes and one OK button that accepts. legendLines is static and builds a new list on each call;
 * the constructor calls it twice, once to fill the list and once to measure the widest line.
 */
#include "dialogs/vyk_legend.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/helpers.h"

namespace vyk {

// Eighteen entries, grouped by the code's letter, with each empty string standing as a blank
// separator line.
QStringList VykLegend::legendLines() {
  return {QStringLiteral("c51 - CCDAutopilot Data File - open/write error"),
          QString(),
          QStringLiteral("d11 - USER Data File Path does not exist"),
          QStringLiteral("d12 - USER Data File Path could not be created"),
          QStringLiteral("d13 - USER Data cannot be written to data file"),
          QString(),
          QStringLiteral("f51 - UNSAFE script file does not exist"),
          QStringLiteral("f52 - SAFE script file does not exist"),
          QString(),
          QStringLiteral("i21 - Image File Path does not exist"),
          QStringLiteral("i22 - Image File Path could not be created"),
          QStringLiteral("i23 - Image Files cannot be created"),
          QStringLiteral("i24 - Image Files FreeImage problem"),
          QString(),
          QStringLiteral("r31 - COMM Data File - open/read error"),
          QString(),
          QStringLiteral("w41 - COMM Data File - open/write error"),
          QStringLiteral("w42 - COMM Data too old")};
}

VykLegend::VykLegend(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VykLegend"));
  setWindowTitle(QStringLiteral("Warnings"));
  // A tool window with the fixed-size hint; the SetFixedSize constraint below is what actually
  // keeps its size.
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->addItems(legendLines());
  QPalette p = List1->palette();
  p.setColor(QPalette::Text, colorFromRef(kColourRed));
  List1->setPalette(p);
  // The list is only for reading: it takes no selection and no focus, so the focus stays on OK and
  // Enter presses it.
  List1->setSelectionMode(QAbstractItemView::NoSelection);
  List1->setFocusPolicy(Qt::NoFocus);
  const QFontMetrics fm(List1->font());
  int width = 0;
  for (const QString& line : legendLines()) width = std::max(width, fm.horizontalAdvance(line));
  // The width is the widest line plus both frame edges plus 24 spare pixels. The height assumes
  // every row, blank ones included, is as tall as row 0; at 16 pixels a row this is 16 × 18 + 2 ×
  // frame + 4.
  List1->setMinimumSize(width + 2 * List1->frameWidth() + 24,
                        List1->sizeHintForRow(0) * List1->count() + 2 * List1->frameWidth() + 4);
  layout->addWidget(List1);
  ButtOK = new QPushButton(QStringLiteral("OK"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtOK->setDefault(true);
  connect(ButtOK, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ButtOK, 0, Qt::AlignHCenter);
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vyk
