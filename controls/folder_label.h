#pragma once
// A label that shows a folder's path. Where the path is wider than the label,
// it shows the path's start and its end with an ellipsis between them, so the
// folder's own name stays in sight; text() is always the whole path, and the
// label never asks a layout for more room than a few characters.

#include <QLabel>
#include <QRect>
#include <QString>

namespace vyk {

class FolderLabel : public QLabel {
 public:
  explicit FolderLabel(QWidget* parent = nullptr);

  // The text as the label draws it: the whole path when it fits its room,
  // otherwise the path elided in the middle to fit.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the text goes: the contents, less the margin and, for a framed
  // label, the indent on the side the text is aligned to (as QLabel keeps).
  QRect textRect() const;
};

}  // namespace vyk
