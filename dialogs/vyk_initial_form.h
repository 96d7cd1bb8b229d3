#pragma once
// VykInitialForm, the first-run setup of a MASTER installation: the serial
// port of the sensor unit (with a test that only opens and closes it) and
// one shared folder for the network data file, the record file, the graph
// images and the data files for other programs.
//
// "Initialize" hands the choices to the window that opened the dialog, which
// takes them and sets its installation state to 1; "Cancel" tells it to set
// the state to 0; closing the window any other way changes nothing. The
// initialisation step that opens the dialog decides what follows.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace vyk {
namespace platform {
class SerialPort;
}

class VykInitialForm : public QDialog {
  Q_OBJECT
 public:
  // What the dialog needs of the window that opens it. A callback left empty
  // is not called.
  struct Host {
    QWidget* window = nullptr;  // the owner; the dialog opens centred over it
    QString sharedFolder;       // the shared folder shown at opening (NetPathMaster)
    // "Initialize": the chosen entry of the port list ("COM1" is 0) and the
    // shared folder.
    std::function<void(int portIndex, const QString& folder)> initialize;
    // "Cancel".
    std::function<void()> cancel;
  };
  // Tests ports with the given serial port (the main window's own).
  VykInitialForm(const Host& host, platform::SerialPort& port);
  ~VykInitialForm() override;

  QComboBox* COMPort = nullptr;       // the main window's port list, "COM1" .. "COM32"
  QLabel* LblLineSettings = nullptr;  // the line settings the port test applies
  QPushButton* ButtCOMMTest = nullptr;
  QLabel* StatMsg = nullptr;
  QPushButton* ButtPATH = nullptr;
  QLabel* LBLPath = nullptr;
  QPushButton* ButtOK = nullptr;      // "Initialize"
  QPushButton* ButtCancel = nullptr;

  QString PortLineSettings;

  void ButtCOMMTest_Click();
  void ButtPATH_Click();
  void ButtOK_Click();
  void ButtCancel_Click();

  // Modal, as a wait that a close of the program ends; the dialog then
  // closes as by its frame and changes nothing.
  int exec() override;

 private:
  void Form_Load();
  bool OpenPort();
  void ClosePort();

  Host host_;
  platform::SerialPort& port_;
};

}  // namespace vyk
