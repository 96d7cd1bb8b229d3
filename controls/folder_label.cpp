/*
 * Paints the label itself instead of leaving it to QLabel. textRect mirrors QLabel's margin and
 * indent rules, shownText elides the path in the middle to that rect's width, and paintEvent draws
 * the frame and then that text through the style. minimumSizeHint caps the width at a short sample
 * path, so a long path never forces a wide layout.
 */
#include "controls/folder_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace vyk {

FolderLabel::FolderLabel(QWidget* parent) : QLabel(parent) {
  // A path is never markup, whatever characters it holds.
  setTextFormat(Qt::PlainText);
}

QRect FolderLabel::textRect() const {
  QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int m = indent();
  // A negative indent means automatic: on a framed label, it is half an 'x' less the margin, e.g.
  // 4 px with an 8 px 'x' and no margin. It applies only on a left- or right-aligned side.
  if (m < 0 && frameWidth() > 0) m = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
  if (m > 0) {
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft) r.setLeft(r.left() + m);
    if (align & Qt::AlignRight) r.setRight(r.right() - m);
  }
  return r;
}

QString FolderLabel::shownText() const {
  // Uses the same rect as paintEvent, so this is exactly the text drawn.
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

QSize FolderLabel::minimumSizeHint() const {
  QSize hint = QLabel::minimumSizeHint();
  const QFontMetrics fm = fontMetrics();
  // The width of a short sample path plus the frame, the margins and one 'x'; the smaller of this
  // and QLabel's own hint wins.
  const int few = fm.horizontalAdvance(QStringLiteral("/…/xxxxxx")) + 2 * frameWidth() + 2 * margin() +
                  fm.horizontalAdvance(QLatin1Char('x'));
  hint.setWidth(qMin(hint.width(), few));
  return hint;
}

void FolderLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

}  // namespace vyk
