#pragma once
// A graph picture of the main window: shows the graph's picture, which it
// takes from its source when it is painted (a picture the station put off
// drawing is drawn then), at the fixed graph size, and reports mouse-button
// releases over it.

#include <QFrame>
#include <QImage>
#include <functional>

namespace vyk {

class GraphPicture : public QFrame {
  Q_OBJECT
 public:
  explicit GraphPicture(const QString& tag, QWidget* parent = nullptr);
  // "Cloud", "Rain", "Wind", "Day", "Temp", "Humidity" or "Pressure".
  QString tag() const { return tag_; }
  // The picture shown: the source's now.
  const QImage& image() const;
  void setSource(std::function<QImage()> source) { source_ = std::move(source); }

 signals:
  void mouseReleased(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString tag_;
  std::function<QImage()> source_;
  mutable QImage image_;
};

}  // namespace vyk
