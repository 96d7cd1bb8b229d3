/*
 * Builds the reset tool's dialog: a version line, the prompt, one Reset button with its label for
 * each row of resetRows(), and Exit as the default button. Every button calls Command_Click with
 * its index. Index 0 closes the window; every other index looks up its row, runs the reset and
 * shows the outcome in a modal message box. Form_Load runs last in the constructor because its
 * fixed size comes from the size hint of the finished layout.
 */
#include "resettool/reset_form.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "resettool/reset_action.h"
#include "resettool/reset_table.h"

namespace vyk::reset {
namespace {
// 5505 x 3390 twips at 15 twips to the pixel.
constexpr int kWidth = 367;
constexpr int kHeight = 226;
}  // namespace

// With CustomizeWindowHint and only the title and close hints, the window has no minimise or
// maximise button.
ResetForm::ResetForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("ResetForm"));
  setWindowTitle(QString::fromLatin1(kWindowCaption));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 8, 12, 8);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(2);

  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignCenter);
  grid->addWidget(Label2, 0, 0, 1, 2);

  Label1[0] = new QLabel(QString::fromLatin1(kPrompt), this);
  Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
  Label1[0]->setAlignment(Qt::AlignCenter);
  grid->addWidget(Label1[0], 1, 0, 1, 2);

  int line = 2;
  for (const ResetRow& row : resetRows()) {
    const int i = row.index;
    Command[i] = new QPushButton(QString::fromLatin1(kResetCaption), this);
    Command[i]->setObjectName(QStringLiteral("Command%1").arg(i));
    // With autoDefault off, a Reset button that has focus does not take Enter; Enter stays with
    // Exit.
    Command[i]->setAutoDefault(false);
    Label1[i] = new QLabel(row.label, this);
    Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    Label1[i]->setBuddy(Command[i]);
    grid->addWidget(Command[i], line, 0);
    grid->addWidget(Label1[i], line, 1);
    // i is captured by value, so each button passes its own index.
    connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    ++line;
  }

  Command[0] = new QPushButton(QString::fromLatin1(kExitCaption), this);
  Command[0]->setObjectName(QStringLiteral("Command0"));
  Command[0]->setDefault(true);  // Enter presses it
  grid->addWidget(Command[0], line, 0, 1, 2, Qt::AlignHCenter);
  connect(Command[0], &QPushButton::clicked, this, [this] { Command_Click(0); });
  // The label column takes the spare width.
  grid->setColumnStretch(1, 1);

  Form_Load();
}

void ResetForm::Form_Load() {
  Label2->setText(versionCaption(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
  // The size the window has by design, or more when the fonts need it, so
  // that no text is cut off.
  const QSize hint = sizeHint();
  setFixedSize(qMax(kWidth, hint.width()), qMax(kHeight, hint.height()));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the window in the primary screen's free area. For example, a 1920x1040 area at 0,0
    // and a 367x226 window give the position 776,407.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void ResetForm::Command_Click(int index) {
  if (index == 0) {
    close();
    return;
  }
  const ResetRow* row = resetRow(index);
  // An index with no row does nothing.
  if (!row) return;
  const ResetOutcome outcome = runReset(*row);
  // A refusal or a failed write gets the warning icon; a reset that went through gets no icon.
  showResult(outcome.message, !outcome.done);
}

void ResetForm::showResult(const QString& text, bool failed) {
  QMessageBox box(failed ? QMessageBox::Warning : QMessageBox::NoIcon, QString::fromLatin1(kToolName), text,
                  QMessageBox::Ok, this);
  box.exec();
}

}  // namespace vyk::reset
