#pragma once
// KEPFileLoaderForm1: the firmware loader's window. It resets the unit into
// its boot loader (by the reset commands at 9600 baud, or by asking the user
// to press the reset button), then answers the boot loader's requests with
// the bytes of the image at the boot line settings, showing the progress.
//
// Nothing here waits inside an event handler: the reset commands are paced
// by a timer, so a close or a click that arrives meanwhile finds the controls
// disabled and the port in a known state.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "fwloader/core/transfer.h"
#include "fwloader/core/version_reply.h"
#include "fwloader/kep_message_form.h"
#include "fwloader/progress_bar.h"
#include "platform/serial_port.h"

namespace vyk::fwloader {

// The loader's settings: its own application, sections and keys.
inline constexpr const char* kLoaderApplication = "Vyk_KEPFileLoaderAutoRst";
inline constexpr const char* kDefaultBootLineSettings = "56000,n,8,1";
inline constexpr const char* kResetLineSettings = "9600,n,8,1";
inline constexpr int kResetCommandSpacingMs = 200;

class KEPFileLoaderForm1 : public QWidget {
  Q_OBJECT
 public:
  // The port may be given (tests); otherwise the window makes its own.
  explicit KEPFileLoaderForm1(platform::SerialPort* port = nullptr, QWidget* parent = nullptr);
  ~KEPFileLoaderForm1() override;

  QComboBox* ComPort = nullptr;
  QLineEdit* TimeOutInterval = nullptr;
  QLabel* LblSetupComm = nullptr;
  QPushButton* ButtFile = nullptr;
  QLabel* FileName = nullptr;
  QPushButton* ButtLoad = nullptr;
  ProgressBar* ProgressBar1 = nullptr;
  QLabel* StatusBar = nullptr;
  QTimer* Timer1 = nullptr;  // start-up time-out: no handshake
  QTimer* Timer2 = nullptr;  // communication time-out: no request
  QTimer* Timer3 = nullptr;  // the start step, 100 ms after loading
  KEPFileLoaderForm3* Form3 = nullptr;  // the message window

  void ComPort_Click();
  void ButtFile_Click();
  void ButtLoad_Click();
  void VykComm_OnComm();
  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();
  void EnableControls(bool enable);
  // Shows the message window (modal, without blocking); `then` runs when it
  // is closed.
  void ShowMessage(const QString& line1, const QString& line2, std::function<void()> then = {});

  bool portReady() const { return PortReady; }
  bool resetting() const { return resetStep_ >= 0; }
  platform::SerialPort& port() { return *port_; }

  static constexpr QRgb kGreen = qRgb(0, 128, 0);
  static constexpr QRgb kRed = qRgb(255, 0, 0);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void loadSettings();
  void saveSettings();
  void setStatus(const QString& text, QRgb colour);
  void setStatusColour(QRgb colour);
  // Opens the port at the boot line settings and empties its input; on
  // failure shows the port's message and closes it.
  bool OpenPort();
  void portFailed();
  void resetStep();
  void loadArmed();
  void finishLoad();
  void cancelLoad(const QString& text);
  void stopLoadTimers();
  void showSystemMessage(const QString& text);
  int timeoutInterval() const;
  std::optional<int> selectedPort() const;

  std::unique_ptr<platform::SerialPort> ownPort_;
  platform::SerialPort* port_ = nullptr;
  QTimer* resetTimer_ = nullptr;  // paces the reset commands
  int resetStep_ = -1;            // the next reset command; -1 when not resetting

  bool PortReady = false;
  QString BootLineSettings = QString::fromLatin1(kDefaultBootLineSettings);
  double LoadStartTime = 0;
  bool Rebooting = false;
  bool AutoResetUnit = false;
  std::optional<TransferMachine> transfer_;
  std::optional<KepImage> image_;
  VersionReader version_;
};

}  // namespace vyk::fwloader
