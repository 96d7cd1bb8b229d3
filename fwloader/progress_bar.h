#pragma once
// ProgressBar: the loader's own drawn progress bar. It fills a share of its
// width in ForeColor and writes Caption centred over the bar; where the bar
// covers the caption the text is inverted (the bar is painted with the
// "not exclusive-or" pen, so a caption pixel in ForeColor turns white).
//
// Setting a property never repaints; Refresh() paints at once, and so does
// every paint request of the window system.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace vyk::fwloader {

class ProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  QColor BackColor() const { return backColor_; }
  void setBackColor(const QColor& c) { backColor_ = c; }
  QColor ForeColor() const { return foreColor_; }
  void setForeColor(const QColor& c) { foreColor_ = c; }
  int BorderStyle() const { return borderStyle_; }  // 0 none, 1 single line
  void setBorderStyle(int style) { borderStyle_ = style == 1 ? 1 : 0; }
  QString Caption() const { return caption_; }
  void setCaption(const QString& text) { caption_ = text; }
  qint32 Value() const { return value_; }
  void setValue(qint32 v) { value_ = v; }
  qint32 Min() const { return min_; }
  void setMin(qint32 v) { min_ = v; }
  qint32 Max() const { return max_; }
  void setMax(qint32 v) { max_ = v; }

  void Refresh() { repaint(); }

  // The picture as the painting rule makes it from the current properties,
  // the whole control (border included).
  QImage render() const;

  QSize sizeHint() const override { return {200, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor backColor_;
  QColor foreColor_;
  int borderStyle_ = 0;
  QString caption_;
  qint32 value_ = 0;
  qint32 min_ = 0;
  qint32 max_ = 100;
};

}  // namespace vyk::fwloader
