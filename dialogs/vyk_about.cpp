/*
 * Builds the About dialog's grid of icon, title, version, description and link label, and makes
 * the link label behave like a hyperlink. The dialog filters the link label's events. Entering or
 * moving over the label turns it to the hot colour and leaving turns it back to idle. A
 * left-button release hands the label's text, as a URL, to openLink. The dialog's own
 * mouseMoveEvent also returns the link to idle whenever the pointer moves over the dialog outside
 * the label.
 */
#include "dialogs/vyk_about.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "base/app_title.h"
#include "base/helpers.h"

namespace vyk {
namespace {
constexpr ColourRef kLinkIdle = 0x404040;  // dark grey
constexpr ColourRef kLinkHot = 0x800000;   // dark blue
}  // namespace

QString VykAbout::linkAddress() { return QStringLiteral("https://www.vyk-nimbrel.example/"); }

VykAbout::VykAbout(int major, int minor, int revision, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VykAbout"));
  setWindowTitle(QStringLiteral(" "));
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  // Tracking makes mouseMoveEvent fire without a pressed button, so the link turns idle as soon as
  // the pointer crosses the dialog.
  setMouseTracking(true);
  // openLink is public, so a caller may replace this default before the link is clicked.
  openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  auto* grid = new QGridLayout(this);
  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  // Without a parent the icon label stays empty.
  if (parent) picIcon->setPixmap(parent->windowIcon().pixmap(32, 32));
  lblTitle = new QLabel(QStringLiteral("Vyk_Nimbrel"), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont big = lblTitle->font();
  // The title is 1.5 times the label's default point size, so 9 pt becomes 13.5 pt.
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  lblTitle->setFont(big);
  lblVersion = new QLabel(aboutVersionText(major, minor, revision), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  Label1 = new QLabel(QStringLiteral("Cloud, rain, light and wind watch for observatories."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(linkAddress(), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setCursor(Qt::PointingHandCursor);
  Label2->setMouseTracking(true);
  Label2->installEventFilter(this);
  // Gives the link its idle colour before the dialog is first shown.
  setLinkHot(false);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  grid->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(lblTitle, 0, 1);
  grid->addWidget(lblVersion, 1, 1);
  grid->addWidget(Label1, 2, 1);
  grid->addWidget(Label2, 3, 1);
  grid->addWidget(cmdOK, 4, 1, Qt::AlignRight);
  // SetFixedSize keeps the dialog at its layout's size hint, so it cannot be resized.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

// Rewrites the same text, so only the colour can change. setLabelText skips a palette that is
// already set, which keeps repeated MouseMove events cheap.
void VykAbout::setLinkHot(bool hot) { setLabelText(Label2, Label2->text(), hot ? kLinkHot : kLinkIdle); }

bool VykAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label2) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) setLinkHot(true);
    else if (event->type() == QEvent::Leave) setLinkHot(false);
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // The text is the address from linkAddress(). Returning true consumes the release, so the
      // label does nothing further with it.
      if (openLink) openLink(QUrl(Label2->text()));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void VykAbout::mouseMoveEvent(QMouseEvent* event) {
  setLinkHot(false);
  QDialog::mouseMoveEvent(event);
}

}  // namespace vyk
