#pragma once
// The window of the settings reset tool: a "Reset" button per group of the
// main program's settings, and "Exit".

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace vyk::reset {

class ResetForm : public QDialog {
  Q_OBJECT
 public:
  explicit ResetForm(QWidget* parent = nullptr);

  QLabel* Label2 = nullptr;              // the version line
  std::array<QLabel*, 7> Label1{};       // (0) the prompt, (n) beside Command(n)
  std::array<QPushButton*, 7> Command{}; // (0) "Exit", (1) … (6) "Reset"

  // Command(index) pressed: (0) closes the window, the others reset their
  // group and show the outcome.
  void Command_Click(int index);

 private:
  void Form_Load();
  void showResult(const QString& text, bool failed);
};

}  // namespace vyk::reset
