#pragma once
// KEPFileLoaderForm3: the loader's message window. Two lines of text and an
// "Ok" button that closes it; no caption text.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

namespace vyk::fwloader {

class KEPFileLoaderForm3 : public QDialog {
  Q_OBJECT
 public:
  explicit KEPFileLoaderForm3(QWidget* parent = nullptr);
  std::array<QLabel*, 2> Label1{};
  QPushButton* Command1 = nullptr;
};

}  // namespace vyk::fwloader
