#pragma once
// VykLegend, "Warnings": the status codes that the second status line shows
// in red, each with its meaning. OK and Escape close it.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vyk {

class VykLegend : public QDialog {
  Q_OBJECT
 public:
  explicit VykLegend(QWidget* parent = nullptr);

  QListWidget* List1 = nullptr;
  QPushButton* ButtOK = nullptr;

  // The lines of the list, empty lines between the groups.
  static QStringList legendLines();
};

}  // namespace vyk
