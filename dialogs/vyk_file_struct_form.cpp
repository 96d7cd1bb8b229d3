/*
 * Shows a DataFileColumnList, built from the caller's column table, as a checkable QListWidget and
 * turns button clicks into list operations. Moves and Reset change the list first, and showRows
 * then repaints every row from it. The user's changes of current row or tick flow the other way,
 * through the two connected lambdas. showing_ blocks that reverse flow while the widget is being
 * repainted. Only OK calls commitTo, so the table changes only then.
 */
#include "dialogs/vyk_file_struct_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace vyk {

VykFileStructForm::VykFileStructForm(DataFileColumnTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      table_(table),
      list_(table) {
  setObjectName(QStringLiteral("VykFileStructForm"));
  setWindowTitle(QStringLiteral("File Structure"));
  setModal(true);

  ListCol = new QListWidget(this);
  ListCol->setObjectName(QStringLiteral("ListCol"));
  ListCol->setSelectionMode(QAbstractItemView::SingleSelection);
  ButtOK = new QPushButton(QStringLiteral("OK"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtOK->setDefault(true);
  Command1 = new QPushButton(QStringLiteral("Cancel"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  ButtArrUp = new QPushButton(this);
  ButtArrUp->setObjectName(QStringLiteral("ButtArrUp"));
  ButtArrUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ButtArrUp->setToolTip(QStringLiteral("Move the column up"));
  ButtArrDown = new QPushButton(this);
  ButtArrDown->setObjectName(QStringLiteral("ButtArrDown"));
  ButtArrDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  ButtArrDown->setToolTip(QStringLiteral("Move the column down"));
  Command2 = new QPushButton(QStringLiteral("Reset"), this);
  Command2->setObjectName(QStringLiteral("Command2"));

  // OK and Cancel at the top, the arrows in the middle, Reset at the bottom;
  // the list on the right.
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ButtOK);
  buttons->addWidget(Command1);
  // Stretch factors 2, 1 and 3 share the spare height. The arrows sit 2/6 of it below Cancel,
  // Reset 1/6 below the arrows, and 3/6 lies under Reset.
  buttons->addStretch(2);
  auto* arrows = new QVBoxLayout;
  arrows->addWidget(ButtArrUp, 0, Qt::AlignHCenter);
  arrows->addWidget(ButtArrDown, 0, Qt::AlignHCenter);
  buttons->addLayout(arrows);
  buttons->addStretch(1);
  buttons->addWidget(Command2);
  buttons->addStretch(3);
  auto* grid = new QGridLayout(this);
  grid->addLayout(buttons, 0, 0);
  grid->addWidget(ListCol, 0, 1);

  setTabOrder(ListCol, ButtOK);
  setTabOrder(ButtOK, Command1);
  setTabOrder(Command1, ButtArrUp);
  setTabOrder(ButtArrUp, ButtArrDown);
  setTabOrder(ButtArrDown, Command2);

  connect(ButtOK, &QPushButton::clicked, this, &VykFileStructForm::ButtOK_Click);
  connect(Command1, &QPushButton::clicked, this, &VykFileStructForm::Command1_Click);
  connect(ButtArrUp, &QPushButton::clicked, this, &VykFileStructForm::ButtArrUp_Click);
  connect(ButtArrDown, &QPushButton::clicked, this, &VykFileStructForm::ButtArrDown_Click);
  connect(Command2, &QPushButton::clicked, this, &VykFileStructForm::Command2_Click);
  connect(ListCol, &QListWidget::currentRowChanged, this, [this](int row) {
    // Changes caused by showRows are ignored, so only the user's changes reach the list.
    if (!showing_) list_.setCurrent(row);
  });
  connect(ListCol, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Passed on for any change to the item, which is why showRows' own text, tick and data updates
    // must be blocked by showing_.
    if (!showing_) list_.setTicked(ListCol->row(item), item->checkState() == Qt::Checked);
  });
  Form_Load();
}

VykFileStructForm::~VykFileStructForm() = default;

void VykFileStructForm::Form_Load() {
  // The new rows have no tick yet: that is not the user's unticking.
  showing_ = true;
  // One empty item per list row; showRows fills these items and never adds any.
  for (int row = 0; row < list_.count(); ++row) {
    auto* item = new QListWidgetItem(ListCol);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  }
  showRows();

  // Wide enough for the rows shown and the default ones beside their ticks,
  // and tall enough for most of the rows.
  const QFontMetrics metrics = ListCol->fontMetrics();
  int widest = 0;
  // Each default name is measured behind the "(24) " prefix, so every default row fits.
  for (int i = 1; i <= kDataFileColumnCount; ++i)
    widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("(24) ") + defaultDataFileColumnName(i)));
  for (int row = 0; row < list_.count(); ++row) widest = std::max(widest, metrics.horizontalAdvance(list_.text(row)));
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Text, then the check indicator with its focus margins, the scroll bar, the frame and 16 spare
  // pixels. For example, 200 + 17 + 16 + 3 + 16 gives 252.
  ListCol->setFixedWidth(widest + indicator + scrollBar + 3 * ListCol->frameWidth() + 16);
  const int rowHeight = std::max(ListCol->sizeHintForRow(0), metrics.height());
  // Sixteen rows, each the larger of the first row's hint and the font height, plus the top and
  // bottom frame.
  ListCol->setFixedHeight(rowHeight * 16 + 2 * ListCol->frameWidth());
  // Fixes the dialog at its layout's size once the list has its fixed size.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();

  if (QWidget* main = parentWidget()) {
    const QRect mainRect = main->frameGeometry();
    // Centres over the parent's frame. An 800-wide frame at x 100 and a 300-wide dialog give x 100
    // + 250 = 350.
    move(mainRect.left() + (mainRect.width() - width()) / 2, mainRect.top() + (mainRect.height() - height()) / 2);
  }
  ListCol->setFocus();
}

void VykFileStructForm::showRows() {
  // Set here too, because the arrow and Reset handlers call showRows directly.
  showing_ = true;
  for (int row = 0; row < list_.count(); ++row) {
    QListWidgetItem* item = ListCol->item(row);
    const DataFileColumnList::Item& column = list_.item(row);
    item->setText(list_.text(row));
    item->setCheckState(column.Enabled ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, column.Code);
  }
  // The widget's current row is taken from the list, not kept by the widget.
  ListCol->setCurrentRow(list_.current());
  showing_ = false;
}

void VykFileStructForm::ButtArrUp_Click() {
  // Nothing is repainted when the list reports no move.
  if (list_.moveUp()) showRows();
}

void VykFileStructForm::ButtArrDown_Click() {
  if (list_.moveDown()) showRows();
}

void VykFileStructForm::Command2_Click() {
  // Reset changes only list_, so Cancel after Reset still leaves the table untouched.
  list_.reset();
  showRows();
}

void VykFileStructForm::ButtOK_Click() {
  // Writes the edited list into the caller's table, the only place where the table changes.
  list_.commitTo(table_);
  accept();
}

void VykFileStructForm::Command1_Click() { reject(); }

void VykFileStructForm::keyPressEvent(QKeyEvent* event) {
  // A plain Escape is swallowed here, so it never reaches QDialog's handling, which would reject
  // the dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace vyk
