/*
 * Shows a graph's picture at the fixed graph size. Each paint asks the source, if one is set, for
 * a fresh picture and keeps it; a null picture is painted as a fill in the button colour.
 * Mouse-button releases go out as a signal.
 */
#include "window/form_graph_picture.h"

#include <QMouseEvent>
#include <QPainter>

#include "outputs/graph_draw.h"

namespace vyk {

GraphPicture::GraphPicture(const QString& tag, QWidget* parent) : QFrame(parent), tag_(tag) {
  setObjectName(QStringLiteral("Graph") + tag);
  setFixedSize(graphPictureSize());
}

const QImage& GraphPicture::image() const {
  if (source_) image_ = source_();
  return image_;
}

void GraphPicture::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QImage& shown = image();
  if (shown.isNull())
    painter.fillRect(rect(), palette().color(QPalette::Button));
  else
    painter.drawImage(0, 0, shown);
}

void GraphPicture::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event->button());
  QFrame::mouseReleaseEvent(event);
}

}  // namespace vyk
