#pragma once
// A graph picture of the main window: shows the last picture the graph
// drawing made, at the fixed graph size, and reports mouse-button releases
// over it.

#include <QFrame>
#include <QImage>

namespace vyk {

class GraphPicture : public QFrame {
  Q_OBJECT
 public:
  explicit GraphPicture(const QString& tag, QWidget* parent = nullptr);
  // "Cloud", "Rain", "Wind", "Day", "Temp", "Humidity" or "Pressure".
  QString tag() const { return tag_; }
  const QImage& image() const { return image_; }
  void setImage(const QImage& image);

 signals:
  void mouseReleased(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString tag_;
  QImage image_;
};

}  // namespace vyk
