/*
 * Paints the progress bar off-screen. render() builds the whole control as an image from the
 * stored properties, and paintEvent copies that image onto the widget, so render() returns exactly
 * what the screen shows.
 */
#include "fwloader/progress_bar.h"

#include <QFontMetrics>
#include <QPainter>

#include "fwloader/core/progress_geometry.h"

namespace vyk::fwloader {

ProgressBar::ProgressBar(QWidget* parent)
    : QWidget(parent),
      backColor_(palette().color(QPalette::Button)),
      foreColor_(palette().color(QPalette::Highlight)) {
  // render() covers every pixel, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage ProgressBar::render() const {
  // A zero-sized widget still gets a 1×1 image.
  QImage picture(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture.fill(backColor_);
  // A single-line border takes one pixel per side: a 200×20 control leaves a 198×18 inner area.
  const int inset = borderStyle_ == 1 ? 1 : 0;
  const QRect inner = picture.rect().adjusted(inset, inset, -inset, -inset);
  QPainter p(&picture);
  if (borderStyle_ == 1) {
    p.setPen(QColor(Qt::black));
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  }
  if (inner.isEmpty()) return picture;
  p.setClipRect(inner);
  p.translate(inner.topLeft());
  p.fillRect(QRect(0, 0, inner.width(), inner.height()), backColor_);
  if (!caption_.isEmpty()) {
    p.setFont(font());
    p.setPen(foreColor_);
    const int textHeight = QFontMetrics(font()).height();
    const int top = captionTop(inner.height(), textHeight);
    p.drawText(QRect(0, top, inner.width(), inner.height() - top), Qt::AlignHCenter | Qt::AlignTop, caption_);
  }
  // With Max equal to Min there is no bar; the background and the caption stay.
  if (const auto fill = progressFillWidth(inner.width(), value_, min_, max_); fill && *fill > 0) {
    // Where the bar lies over plain background, each pixel becomes NOT(ForeColor XOR BackColor).
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.fillRect(QRect(0, 0, *fill, inner.height()), foreColor_);
  }
  return picture;
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, render());
}

}  // namespace vyk::fwloader
