#include "window/form_graph_picture.h"

#include <QMouseEvent>
#include <QPainter>

#include "outputs/graph_draw.h"

namespace vyk {

GraphPicture::GraphPicture(const QString& tag, QWidget* parent) : QFrame(parent), tag_(tag) {
  setObjectName(QStringLiteral("Graph") + tag);
  setFixedSize(graphPictureSize());
}

void GraphPicture::setImage(const QImage& image) {
  image_ = image;
  update();
}

void GraphPicture::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (image_.isNull())
    painter.fillRect(rect(), palette().color(QPalette::Button));
  else
    painter.drawImage(0, 0, image_);
}

void GraphPicture::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event->button());
  QFrame::mouseReleaseEvent(event);
}

}  // namespace vyk
