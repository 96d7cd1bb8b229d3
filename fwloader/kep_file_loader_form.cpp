/*
 * The loader window, which writes a firmware image into a unit over a serial port. Shortly after
 * construction Timer3 selects the stored port, which is test-opened and closed again. Start reads
 * the image and opens the port at the reset settings. It then sends "B!", two "O!" and "T!",
 * spaced by resetTimer_, while a VersionReader sets AutoResetUnit from the unit's version reply.
 * Next it reopens the port at the boot settings and arms Timer1 for the startup time-out.
 * VykComm_OnComm feeds a TransferMachine and restarts Timer2 on each answer; finishLoad,
 * cancelLoad and portFailed each end the load by closing the port and clearing transfer_.
 */
#include "fwloader/kep_file_loader_form.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "fwloader/core/loader_fields.h"
#include "platform/settings_tree.h"
#include "platform/steady_clock.h"

namespace vyk::fwloader {

namespace {
const QString kCommunication = QStringLiteral("Communication");
const QString kFormSection = QStringLiteral("KEPFileloaderform1");

// Example: a window at 120 pixels is stored as "1800"; the group separator is left out so that the
// text reads back as one number.
QString twipsText(int pixels) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(pixels * kTwipsPerPixel);
}

// Accepts the user's locale or the C locale; values beyond ±1e7 are refused, which keeps the int
// conversion in range. Example: "1510" gives 1510 / 15 = 100 pixels, truncated toward zero.
std::optional<int> pixelsFromTwips(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  double v = QLocale().toDouble(text->trimmed(), &ok);
  if (!ok) v = QLocale::c().toDouble(text->trimmed(), &ok);
  if (!ok || v < -1e7 || v > 1e7) return std::nullopt;
  return static_cast<int>(v / kTwipsPerPixel);
}
}  // namespace

KEPFileLoaderForm1::KEPFileLoaderForm1(platform::SerialPort* port, QWidget* parent) : QWidget(parent), port_(port) {
  // When no port is passed in, the window owns its own port for its whole life.
  if (!port_) {
    ownPort_ = std::make_unique<platform::SerialPort>();
    port_ = ownPort_.get();
  }
  setWindowTitle(loaderTitle(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  buildControls();

  Timer1 = new QTimer(this);
  Timer2 = new QTimer(this);
  Timer3 = new QTimer(this);
  resetTimer_ = new QTimer(this);
  // The spacing of the reset commands and the time-outs are lower bounds:
  // a coarse timer may fire a twentieth of its interval early.
  for (QTimer* t : {Timer1, Timer2, Timer3, resetTimer_}) {
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
  }
  connect(Timer1, &QTimer::timeout, this, &KEPFileLoaderForm1::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &KEPFileLoaderForm1::Timer2_Timer);
  connect(Timer3, &QTimer::timeout, this, &KEPFileLoaderForm1::Timer3_Timer);
  connect(resetTimer_, &QTimer::timeout, this, &KEPFileLoaderForm1::resetStep);
  connect(port_, &platform::SerialPort::dataReceived, this, &KEPFileLoaderForm1::VykComm_OnComm);
  // Losing the port cancels the load only during a reset or a transfer; at other times the loss is
  // ignored.
  connect(port_, &platform::SerialPort::portLost, this, [this](const QString& reason) {
    if (resetting() || transfer_) cancelLoad(QStringLiteral("Loading cancelled: ") + reason);
  });

  Form3 = new KEPFileLoaderForm3(this);
  loadSettings();
  // Until the start step has chosen a port, only the port list is usable.
  EnableControls(false);
  ComPort->setEnabled(true);
  // The port is chosen 100 ms later, from the event loop, so the constructor opens no port itself.
  Timer3->start(100);
}

KEPFileLoaderForm1::~KEPFileLoaderForm1() {
  stopLoadTimers();
  Timer3->stop();
  resetTimer_->stop();
  // Disconnecting before close means no port signal reaches this window from here on.
  disconnect(port_, nullptr, this, nullptr);
  port_->close();
}

void KEPFileLoaderForm1::buildControls() {
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);

  ComPort = new QComboBox(this);
  // The list is fixed at Com1 to Com9, so index i means Com(i+1), and no entry is selected at
  // first.
  for (int i = 1; i <= 9; ++i) ComPort->addItem(QStringLiteral("Com%1").arg(i));
  ComPort->setCurrentIndex(-1);
  TimeOutInterval = new QLineEdit(this);
  TimeOutInterval->setMaximumWidth(70);
  LblSetupComm = new QLabel(this);
  ButtFile = new QPushButton(QStringLiteral("File"), this);
  FileName = new QLabel(this);
  FileName->setMinimumWidth(380);
  // The Ignored policy lets a long path be cut off instead of widening the fixed-size window.
  FileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FileName->setFrameShape(QFrame::StyledPanel);
  ButtLoad = new QPushButton(QStringLiteral("Start"), this);
  ProgressBar1 = new ProgressBar(this);
  ProgressBar1->setFixedHeight(22);
  ProgressBar1->setBorderStyle(1);
  ProgressBar1->hide();
  StatusBar = new QLabel(this);
  StatusBar->setMinimumHeight(StatusBar->fontMetrics().height() + 4);

  grid->addWidget(new QLabel(QStringLiteral("Serial Port"), this), 0, 0);
  grid->addWidget(ComPort, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Timeout"), this), 0, 2, Qt::AlignRight);
  grid->addWidget(TimeOutInterval, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("(ms)"), this), 0, 4);
  grid->addWidget(LblSetupComm, 0, 5);
  grid->addWidget(ButtFile, 1, 0);
  grid->addWidget(FileName, 1, 1, 1, 5);
  grid->addWidget(ButtLoad, 2, 0);
  grid->addWidget(ProgressBar1, 2, 1, 1, 5);
  grid->addWidget(StatusBar, 3, 0, 1, 6);
  grid->setColumnStretch(5, 1);

  // This fires on programmatic setCurrentIndex as well, which is how Timer3 and ComPort_Click run
  // the port step again.
  connect(ComPort, &QComboBox::currentIndexChanged, this, [this] { ComPort_Click(); });
  connect(ButtFile, &QPushButton::clicked, this, &KEPFileLoaderForm1::ButtFile_Click);
  connect(ButtLoad, &QPushButton::clicked, this, &KEPFileLoaderForm1::ButtLoad_Click);
  // Every change is clamped at once, typed, pasted or set.
  connect(TimeOutInterval, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString clamped = clampTimeoutText(text);
    if (clamped != text) TimeOutInterval->setText(clamped);
  });
  // Room for the progress bar whether it shows or not: the window keeps
  // one size.
  setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

void KEPFileLoaderForm1::loadSettings() {
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  // Problems found in the stored settings are only printed to stderr and are never shown in the
  // window.
  for (const QString& problem : tree.problems()) std::fprintf(stderr, "Vyk_KEPFileLoader: %s\n", qPrintable(problem));
  // Missing entries fall back to 10000 ms, the default boot line settings and an empty file name.
  TimeOutInterval->setText(tree.value(kCommunication, QStringLiteral("Timeout")).value_or(QStringLiteral("10000")));
  BootLineSettings =
      tree.value(kCommunication, QStringLiteral("RS232Setup")).value_or(QString::fromLatin1(kDefaultBootLineSettings));
  LblSetupComm->setText(QStringLiteral("(") + BootLineSettings + QStringLiteral(")"));
  FileName->setText(tree.value(kFormSection, QStringLiteral("FileName")).value_or(QString()));
  const auto left = pixelsFromTwips(tree.value(kFormSection, QStringLiteral("FormLeft")));
  const auto top = pixelsFromTwips(tree.value(kFormSection, QStringLiteral("FormTop")));
  // The stored position is used only when both coordinates read back; otherwise the window is
  // centred on the primary screen.
  if (left && top) {
    move(*left, *top);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void KEPFileLoaderForm1::saveSettings() {
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  const bool saved = tree.setValues({
      {kCommunication, QStringLiteral("Timeout"), TimeOutInterval->text()},
      {kCommunication, QStringLiteral("RS232Setup"), BootLineSettings},
      {kFormSection, QStringLiteral("FileName"), FileName->text()},
      {kFormSection, QStringLiteral("FormLeft"), twipsText(x())},
      {kFormSection, QStringLiteral("FormTop"), twipsText(y())},
  });
  // A failed save is only reported on stderr; closing goes on regardless.
  if (!saved) std::fprintf(stderr, "Vyk_KEPFileLoader: the settings were not saved: %s\n", qPrintable(tree.lastError()));
}

void KEPFileLoaderForm1::setStatus(const QString& text, QRgb colour) {
  StatusBar->setText(text);
  setStatusColour(colour);
}

void KEPFileLoaderForm1::setStatusColour(QRgb colour) {
  QPalette p = StatusBar->palette();
  p.setColor(QPalette::WindowText, QColor(colour));
  StatusBar->setPalette(p);
}

// These four are switched together; callers that must keep the port list usable enable ComPort
// again afterwards.
void KEPFileLoaderForm1::EnableControls(bool enable) {
  for (QWidget* w : {static_cast<QWidget*>(ComPort), static_cast<QWidget*>(ButtFile),
                     static_cast<QWidget*>(ButtLoad), static_cast<QWidget*>(TimeOutInterval)})
    w->setEnabled(enable);
}

// The field's text is clamped to 2000..60000 and rounded, so a half-typed entry still gives a
// usable time-out.
int KEPFileLoaderForm1::timeoutInterval() const { return timeoutMilliseconds(TimeOutInterval->text()); }

std::optional<int> KEPFileLoaderForm1::selectedPort() const {
  // An index of −1 means no port is selected; otherwise the number comes from the entry's text,
  // such as "Com3".
  if (ComPort->currentIndex() < 0) return std::nullopt;
  return platform::portNumberFromEntry(ComPort->currentText());
}

void KEPFileLoaderForm1::ShowMessage(const QString& line1, const QString& line2, std::function<void()> then) {
  Form3->Label1[0]->setText(line1);
  Form3->Label1[1]->setText(line2);
  Form3->adjustSize();
  // 120 / 15 = 8 pixels between the message box and the window's bottom edge.
  constexpr int kGapPixels = 120 / kTwipsPerPixel;
  Form3->move(x() + (width() - Form3->width()) / 2, y() + height() - Form3->height() - kGapPixels);
  // Form3 is reused for every message, so the previous callback is removed first and only the
  // latest one runs when it closes.
  disconnect(Form3, &QDialog::finished, this, nullptr);
  if (then) connect(Form3, &QDialog::finished, this, [then] { then(); });
  // open() returns at once, so callers go on while the message shows; the follow-up runs in the
  // callback.
  Form3->open();
}

void KEPFileLoaderForm1::showSystemMessage(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
  // The box deletes itself on close, so repeated messages do not pile up as children.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void KEPFileLoaderForm1::Timer3_Timer() {
  Timer3->stop();
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  bool ok = false;
  // The port is stored as a list index, and the default "0" selects Com1.
  const int index = tree.value(kCommunication, QStringLiteral("Port")).value_or(QStringLiteral("0")).trimmed().toInt(&ok);
  // A stored index that is no number or beyond the list selects no port,
  // like a negative one.
  const int wanted = ok && index >= 0 && index < ComPort->count() ? index : -1;
  // Setting the index it already has emits no change, so the port step is called directly instead.
  if (ComPort->currentIndex() == wanted) {
    ComPort_Click();
  } else {
    ComPort->setCurrentIndex(wanted);  // runs the port choice step
  }
}

void KEPFileLoaderForm1::ComPort_Click() {
  if (ComPort->currentIndex() < 0) {
    PortReady = false;
    EnableControls(false);
    ComPort->setEnabled(true);
    setStatus(QStringLiteral("Communication Port OFF"), kRed);
    return;
  }
  // The open is only a test: the port is closed again at once, and PortReady records that it
  // worked.
  if (OpenPort()) {
    setStatus(QString(), kGreen);
    PortReady = true;
    EnableControls(true);
    port_->close();
  } else {
    // OpenPort has already shown the error; clearing the selection turns the controls off and
    // shows "Communication Port OFF".
    ComPort->setCurrentIndex(-1);  // runs the step above
  }
}

bool KEPFileLoaderForm1::OpenPort() {
  Rebooting = false;
  port_->close();
  const auto number = selectedPort();
  if (!number || !port_->open(*number, BootLineSettings) || !port_->discardInput()) {
    ShowMessage(QStringLiteral("RS232 port ") + ComPort->currentText() + QStringLiteral(" error: "),
                number ? port_->errorString() : QStringLiteral("no port is selected"));
    port_->close();
    return false;
  }
  port_->setReceiveNotification(true);
  return true;
}

void KEPFileLoaderForm1::ButtFile_Click() {
  const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Select KEP File to load"), FileName->text(),
                                                      QStringLiteral("KEP files(*.kep);;ALL Files(*)"));
  if (!chosen.isEmpty()) FileName->setText(chosen);
}

void KEPFileLoaderForm1::ButtLoad_Click() {
  // Repeated presses during a reset or a load, or with no usable port, do nothing.
  if (resetting() || transfer_ || !PortReady) return;  // one load at a time
  const QString path = FileName->text();
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    showSystemMessage(QStringLiteral("KEP files does nor exist"));
    return;
  }
  QString error;
  image_ = readImageFile(path, &error);
  if (!image_) {
    showSystemMessage(QStringLiteral("Error:\r\n") + error);
    return;
  }
  // Each load gets a fresh machine built from a copy of the image, so nothing carries over from an
  // earlier load.
  transfer_.emplace(*image_);

  // Nothing may start a second load, change the port or the time-out while
  // the unit is being reset.
  EnableControls(false);
  setStatus(QStringLiteral("Trying to reboot unit..."), kGreen);
  // While Rebooting is set, received characters go only to the version reader, never to the
  // transfer.
  Rebooting = true;
  AutoResetUnit = false;
  version_ = VersionReader{};
  port_->close();
  const auto number = selectedPort();
  // The reset commands go at the reset line settings, which differ from BootLineSettings used for
  // the transfer.
  if (!number || !port_->open(*number, QString::fromLatin1(kResetLineSettings))) {
    portFailed();
    return;
  }
  port_->setReceiveNotification(true);
  if (!port_->write(QByteArrayLiteral("B!"))) {
    portFailed();
    return;
  }
  // The sequence is "B!" now, then "O!" at steps 1 and 2 and "T!" at step 3, each
  // kResetCommandSpacingMs after the previous one.
  resetStep_ = 1;
  resetTimer_->start(kResetCommandSpacingMs);
}

void KEPFileLoaderForm1::resetStep() {
  const QByteArray command = resetStep_ < 3 ? QByteArrayLiteral("O!") : QByteArrayLiteral("T!");
  if (!port_->write(command)) {
    portFailed();
    return;
  }
  if (resetStep_ < 3) {
    ++resetStep_;
    resetTimer_->start(kResetCommandSpacingMs);
    return;
  }
  // "T!" must reach the unit before the port closes. Then straight to the
  // boot speed: the boot loader may ask soon after the restart. A unit that
  // does not reset itself answers "T!" as a reading; the transfer drops its
  // reply blocks, and its handshake starts the image over whatever came
  // before.
  if (!port_->drain()) {
    portFailed();
    return;
  }
  port_->close();
  // −1 marks that no reset step is pending, as cancelLoad and portFailed also set it.
  resetStep_ = -1;
  Rebooting = false;
  // OpenPort shows its own error; the load is dropped here and the controls come back.
  if (!OpenPort()) {
    transfer_.reset();
    EnableControls(true);
    setStatus(QString(), kGreen);
    return;
  }
  loadArmed();
}

void KEPFileLoaderForm1::portFailed() {
  // The reason is taken first, before the port is closed further down.
  const QString reason = port_->errorString();
  resetTimer_->stop();
  resetStep_ = -1;
  Rebooting = false;
  transfer_.reset();
  port_->close();
  setStatus(QString(), kGreen);
  EnableControls(true);
  ShowMessage(QStringLiteral("RS232 port ") + ComPort->currentText() + QStringLiteral(" error: "), reason);
}

void KEPFileLoaderForm1::loadArmed() {
  // The bar runs from 1 to n − 1 and is driven by the index of half B. For n = 1000 and index 500
  // the caption reads "50%".
  ProgressBar1->setMin(1);
  ProgressBar1->setMax(image_->halfLength() - 1);
  ProgressBar1->setValue(1);
  ProgressBar1->setCaption(QStringLiteral("0%"));
  ProgressBar1->Refresh();
  ProgressBar1->show();
  // Timer1 limits the wait for the handshake; the handshake stops it.
  Timer1->start(timeoutInterval());
  EnableControls(false);
  // AutoResetUnit is set only if a version reply above 5.71 came during the reset.
  setStatus(AutoResetUnit ? QStringLiteral("Unit is resetting...") : QStringLiteral("RESET microprocessor to start loading."),
            kGreen);
}

void KEPFileLoaderForm1::VykComm_OnComm() {
  if (!PortReady) return;
  setStatusColour(kGreen);
  QByteArray input;
  // If reading fails, the whole delivery is skipped.
  if (!port_->readAll(&input)) return;
  // One character at a time, however the port delivered them.
  for (const char c : input) {
    if (Rebooting) {
      const bool before = version_.received();
      version_.feed(c);
      // Only the first version reply sets AutoResetUnit; later ones leave it as it is.
      if (!before && version_.received()) AutoResetUnit = unitResetsItself(version_.code());
      continue;
    }
    // Once the load has ended, the rest of the delivery is dropped.
    if (!transfer_) return;
    const TransferMachine::Step step = transfer_->feed(c);
    if (!step.reply.isEmpty()) port_->write(step.reply);
    // The handshake stops the startup time-out and starts the clock used for the elapsed seconds
    // in the caption.
    if (step.handshake) {
      stopLoadTimers();
      setStatus(QStringLiteral("Loading  ..."), kGreen);
      LoadStartTime = platform::steadyMilliseconds();
      Timer2->start(timeoutInterval());
    }
    // Restarting Timer2 on every answer makes the time-out measure the gap between requests, not
    // the whole load.
    if (step.answered) Timer2->start(timeoutInterval());
    if (step.progress) {
      ProgressBar1->setValue(step.progressIndex);
      ProgressBar1->setCaption(progressText(step.progressIndex, image_->halfLength(),
                                            platform::steadyMilliseconds() - LoadStartTime));
      ProgressBar1->Refresh();
    }
    if (step.finished) {
      finishLoad();
      // finishLoad closes the port, so no further characters of this delivery are handled.
      return;
    }
  }
}

void KEPFileLoaderForm1::finishLoad() {
  stopLoadTimers();
  // The last byte must have left before the port closes; a load whose end
  // did not reach the unit is no finished load.
  const bool drained = port_->drain();
  const QString reason = port_->errorString();
  port_->close();
  transfer_.reset();
  if (!drained) {
    setStatus(QStringLiteral("Loading failed: the last bytes did not reach the unit (") + reason + QStringLiteral(")"),
              kRed);
    EnableControls(true);
    ProgressBar1->hide();
    return;
  }
  setStatus(QStringLiteral("Loading terminated."), kGreen);
  // The controls stay disabled until the user closes the finish message.
  ShowMessage(QStringLiteral("Loading has finished."), QString(), [this] {
    EnableControls(true);
    setStatus(QString(), kGreen);
    ProgressBar1->hide();
  });
}

void KEPFileLoaderForm1::stopLoadTimers() {
  Timer1->stop();
  Timer2->stop();
}

// This is the single way out for time-outs and port loss: it clears the reset and the transfer,
// closes the port and leaves the reason in red.
void KEPFileLoaderForm1::cancelLoad(const QString& text) {
  stopLoadTimers();
  resetTimer_->stop();
  resetStep_ = -1;
  Rebooting = false;
  port_->close();
  transfer_.reset();
  setStatus(text, kRed);
  EnableControls(true);
  ProgressBar1->hide();
}

void KEPFileLoaderForm1::Timer1_Timer() { cancelLoad(QStringLiteral("Loading cancelled due to timeout on Startup.")); }

void KEPFileLoaderForm1::Timer2_Timer() {
  cancelLoad(QStringLiteral("Loading cancelled due to timeout on Communications."));
}

void KEPFileLoaderForm1::closeEvent(QCloseEvent* event) {
  stopLoadTimers();
  Timer3->stop();
  resetTimer_->stop();
  resetStep_ = -1;
  transfer_.reset();
  port_->close();
  // Closing saves the time-out, the line settings, the file name and the window position in twips,
  // whether or not a load was running.
  saveSettings();
  event->accept();
}

}  // namespace vyk::fwloader
