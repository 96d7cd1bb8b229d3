// The loader window on a scripted port: what it refuses before touching the
// port, the controls during the reset, requests that arrive together, the
// end of a load, the time-out field and the stored settings; and the
// progress bar's pixels.

#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "fwloader/kep_file_loader_form.h"
#include "fwloader/progress_bar.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

using namespace vyk;
using namespace vyk::fwloader;

namespace {

// ScriptedPort stands in for the serial port. Each call is recorded as text in calls, every byte
// written is kept in written, and received bytes wait in pending until readAll takes them. Tests
// compare calls with exact sequences, so whatever is recorded here is part of what they check.
class ScriptedPort : public platform::SerialPort {
 public:
  bool opened = false;
  // When set, drain records the port error text and reports failure. This lets a test reach the
  // form's failed-end path after the last bytes.
  bool drainFails = false;
  // Counts every open, including the form's port test at start-up. The fixture clears calls but
  // never resets this count, so tests can still see the start-up open.
  int opens = 0;
  QStringList calls;  // open <settings>, write, drain, close
  QByteArray written;
  // Bytes that have been received but not yet read. readAll hands them over and empties the
  // buffer; discardInput drops them.
  QByteArray pending;

  // Opening always succeeds and records the settings string, such as "open 9600,n,8,1". That lets
  // a test see which speed the form asked for.
  bool open(int, const QString& settings) override {
    ++opens;
    calls << QStringLiteral("open ") + settings;
    return opened = true;
  }
  bool isOpen() const override { return opened; }
  // A close is recorded only if the port was open, so repeated closes do not appear in calls.
  void close() override {
    if (opened) calls << QStringLiteral("close");
    opened = false;
  }
  // After a close the read reports failure, but any pending bytes are still handed over and
  // cleared.
  bool readAll(QByteArray* out) override {
    *out = pending;
    pending.clear();
    return opened;
  }
  bool discardInput() override {
    pending.clear();
    return opened;
  }
  // Optional hook, run after each successful write with that write's bytes. A test can use it to
  // answer a command, as the reset-answer test does for "T!".
  std::function<void(const QByteArray&)> onWrite;
  // A write on a closed port fails without being recorded or stored.
  bool write(const QByteArray& bytes) override {
    if (!opened) return false;
    calls << QStringLiteral("write");
    written += bytes;
    if (onWrite) onWrite(bytes);
    return true;
  }
  // The drain is recorded even when it fails. It succeeds only on an open port while drainFails is
  // unset.
  bool drain() override {
    calls << QStringLiteral("drain");
    if (drainFails) setErrorString(QStringLiteral("/dev/pts/9: Input/output error"));
    return opened && !drainFails;
  }
  // While notification is off, arrived bytes only pile up in pending and no dataReceived is
  // emitted.
  void setReceiveNotification(bool on) override { notify_ = on; }
  // Appends the bytes as if the line had delivered them, then emits dataReceived if notification
  // is on, which lets the form read them.
  void arrive(const QByteArray& bytes) {
    pending += bytes;
    if (notify_) emit dataReceived();
  }
};

// Every call writes to the same fw.kep under the test temp root, so each image replaces the one
// before.
QString writeImage(const QByteArray& bytes) {
  const QString path = test::tempRoot() + QStringLiteral("/fw.kep");
  test::writeFile(path, bytes);
  return path;
}

// Writes one value into the loader's settings tree. It must run before the form is built if the
// form is to read the value; a failed write stops the test.
void store(const char* section, const char* key, const QString& value) {
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  ASSERT_TRUE(tree.setValue(QString::fromLatin1(section), QString::fromLatin1(key), value));
}

// Returns the text of the first visible message box among the form's children, or an empty string
// if none is shown.
QString openMessageBoxText(QWidget& form) {
  const auto boxes = form.findChildren<QMessageBox*>();
  for (QMessageBox* box : boxes)
    if (box->isVisible()) return box->text();
  return QString();
}

// port is declared before form, so the form is destroyed first and never outlives the port it was
// handed.
struct LoaderWindow : ::testing::Test {
  ScriptedPort port;
  std::unique_ptr<KEPFileLoaderForm1> form;

  // Saves the image path as the remembered FileName and builds the form on the scripted port. It
  // then waits until the form reports the port ready and clears calls and written, so tests see
  // only what follows; opens still includes the start-up open.
  void open(const QString& image) {
    store("KEPFileloaderform1", "FileName", image);
    form = std::make_unique<KEPFileLoaderForm1>(&port);
    form->show();
    QTRY_VERIFY(form->portReady());
    port.calls.clear();
    port.written.clear();
  }
  // Start, and the reset sequence up to the open port at the boot speed.
  void startAndReset() {
    // Clicks Load and waits until the reset phase is over. Clearing written keeps the reset bytes
    // apart from the boot loader replies that tests check next.
    form->ButtLoad->click();
    QTRY_VERIFY(!form->resetting());
    port.written.clear();
  }
};

// Each refused size must show its exact message box text. The port must not have been touched at
// all, not even opened, and Load must stay enabled for the next try.
TEST_F(LoaderWindow, RefusesImagesThatCannotGoWholeBeforeTouchingThePort) {
  // An empty FileName is stored; each case below sets the field itself.
  open(QString());
  struct Case {
    int size;  // -1: no file
    const char* text;
  };
  const Case cases[] = {
      {-1, "KEP files does nor exist"},
      {0, "Error:\r\n%1: the file has 0 bytes; a firmware image has at least 2 bytes"},
      {1, "Error:\r\n%1: the file has 1 byte; a firmware image has at least 2 bytes"},
      {1001, "Error:\r\n%1: the file has 1001 bytes, an odd number; a firmware image has an even number of bytes"},
      {131072, "Error:\r\n%1: the file has 131072 bytes; a firmware image has at most 131070 bytes"},
  };
  for (const Case& c : cases) {
    // Size -1 uses a path that is never written; any other size writes that many 'x' bytes to
    // fw.kep.
    const QString path = c.size < 0 ? test::tempRoot() + QStringLiteral("/missing.kep") : writeImage(QByteArray(c.size, 'x'));
    form->FileName->setText(path);
    form->ButtLoad->click();
    EXPECT_EQ(openMessageBoxText(*form), QString::fromLatin1(c.text).arg(path)) << c.size;
    EXPECT_TRUE(port.calls.isEmpty()) << c.size << ": " << qPrintable(port.calls.join(QLatin1Char(',')));
    EXPECT_TRUE(form->ButtLoad->isEnabled());
    // The boxes are closed so that the next case's openMessageBoxText can find only its own box.
    for (QMessageBox* box : form->findChildren<QMessageBox*>()) box->close();
  }
}

TEST_F(LoaderWindow, ControlsAreDisabledBeforeTheResetAndASecondStartDoesNothing) {
  open(writeImage(QByteArray(1000, 'k')));
  form->ButtLoad->click();
  // The form enters the reset phase inside the click itself, before any event is processed.
  ASSERT_TRUE(form->resetting());
  for (QWidget* w : {static_cast<QWidget*>(form->ComPort), static_cast<QWidget*>(form->ButtFile),
                     static_cast<QWidget*>(form->ButtLoad), static_cast<QWidget*>(form->TimeOutInterval)})
    EXPECT_FALSE(w->isEnabled());
  // Only the open at 9600 baud and the first write have happened so far. The rest of the reset
  // comes later, which QTRY_VERIFY below waits for.
  EXPECT_EQ(port.calls, QStringList({QStringLiteral("open 9600,n,8,1"), QStringLiteral("write")}));
  // Calling the handler directly bypasses the disabled button. This shows the handler itself
  // ignores a start during the reset.
  form->ButtLoad_Click();  // however it comes
  EXPECT_EQ(port.opens, 2) << "the port test and the reset only";
  QTRY_VERIFY(!form->resetting());
  // The reset sends B!, O!, O! and T!; written holds them joined in order.
  EXPECT_EQ(port.written, QByteArray("B!O!O!T!"));
  // After draining and closing, the port reopens at 56000 baud, the speed the boot loader is then
  // spoken to at.
  EXPECT_EQ(port.calls.mid(port.calls.size() - 4),
            QStringList({QStringLiteral("write"), QStringLiteral("drain"), QStringLiteral("close"),
                         QStringLiteral("open 56000,n,8,1")}))
      << "T! is drained before the port closes";
  // With no version reply, the status asks for a manual reset and Load stays disabled until the
  // load runs.
  EXPECT_EQ(form->StatusBar->text(), QStringLiteral("RESET microprocessor to start loading."));
  EXPECT_FALSE(form->ButtLoad->isEnabled());
}

// A reply of 5.72 means the unit resets itself, so the status says so. 5.71 or an unreadable
// version leaves the manual-reset prompt.
TEST_F(LoaderWindow, TheVersionReplyDuringTheResetChoosesTheText) {
  struct Case {
    const char* reply;
    const char* status;
  };
  const Case cases[] = {
      {"!V         5.72", "Unit is resetting..."},
      {"!V         5.71", "RESET microprocessor to start loading."},
      {"!V        ?ERR?", "RESET microprocessor to start loading."},
  };
  open(writeImage(QByteArray(1000, 'k')));
  for (const Case& c : cases) {
    form->ButtLoad->click();
    // Split as a port may deliver it.
    port.arrive(QByteArray(c.reply).left(4));
    // The remainder is followed by the "!\x11" that ends the block. The form must join both pieces
    // before it reads the version.
    port.arrive(QByteArray(c.reply).mid(4) + "!\x11");
    QTRY_VERIFY(!form->resetting());
    EXPECT_EQ(form->StatusBar->text(), QString::fromLatin1(c.status)) << c.reply;
    form->Timer1_Timer();  // end the wait for the boot loader
  }
}

// The image is bytes 0, 1, …, 255 repeated, giving halves of 500 bytes and a count of 500 =
// 0x01F4. From "c0101", 'c' gives 'd', the first "01" gives 0x01 and 0xF4, and the second gives
// image[0] and image[500], all from one read.
TEST_F(LoaderWindow, RequestsThatArriveTogetherEachGetTheirAnswer) {
  QByteArray image(1000, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i);
  open(writeImage(image));
  startAndReset();
  port.arrive("c0101");
  EXPECT_EQ(port.written, QByteArray("d\x01\xf4") + image.at(0) + image.at(500));
  EXPECT_EQ(form->StatusBar->text(), QStringLiteral("Loading  ..."));
  // Once loading has begun, Timer2 runs and Timer1 is stopped.
  EXPECT_TRUE(form->Timer2->isActive());
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->ProgressBar1->Value(), 0);
  // The caption is the percentage, four blanks and then the elapsed seconds, so only its start can
  // be fixed here.
  EXPECT_TRUE(form->ProgressBar1->Caption().startsWith(QStringLiteral("0%    "))) << qPrintable(form->ProgressBar1->Caption());
}

// A unit that does not reset itself answers "T!" as a reading, and at 9600
// baud the answer takes some 30 ms to come, when the port already runs at
// the boot speed: no byte of it may be taken for a request of the boot
// loader.
TEST_F(LoaderWindow, TheAnswerToTheResetCommandIsNotTakenForRequests) {
  // Bytes 0..255 repeated, so each half starts with a known value.
  QByteArray image(1000, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i);
  open(writeImage(image));
  bool answered = false;
  // Only the "T!" write is answered, 30 ms later. The answer is a reply block whose digits "1000"
  // hold both '1' and '0', the characters that would be requests if they were read as such.
  port.onWrite = [&](const QByteArray& bytes) {
    if (bytes != "T!") return;
    // With the form as the context object, the single shot is dropped if the form is destroyed
    // first.
    QTimer::singleShot(30, form.get(), [&] {
      port.arrive("!2         1000!\x11             ");
      answered = true;
    });
  };
  form->ButtLoad->click();
  // Waits for both the late answer and the end of the reset, whichever comes last.
  QTRY_VERIFY(answered && !form->resetting());
  EXPECT_EQ(port.written, QByteArray("B!O!O!T!"));
  EXPECT_EQ(form->StatusBar->text(), QStringLiteral("RESET microprocessor to start loading."));
  port.written.clear();
  port.arrive("c0");
  // For 500-byte halves, "c0" gives only 'd' and the count's high byte 0x01; no byte of the stale
  // answer was answered.
  EXPECT_EQ(port.written, QByteArray("d\x01"));
}

TEST_F(LoaderWindow, TheLastByteIsDrainedBeforeTheEndIsReported) {
  // "ABCD" splits into halves "AB" and "CD" with a count of 2. "c01" sends 'd', 0 and 2.
  open(writeImage(QByteArray("ABCD")));
  startAndReset();
  port.arrive("c01");
  port.calls.clear();
  port.arrive("0101");
  // Each reply byte is its own write: A, C, B, D. The drain and close follow the last of them,
  // before the end is shown.
  EXPECT_EQ(port.calls, QStringList({QStringLiteral("write"), QStringLiteral("write"), QStringLiteral("write"),
                                     QStringLiteral("write"), QStringLiteral("drain"), QStringLiteral("close")}));
  EXPECT_TRUE(form->Form3->isVisible());
  EXPECT_EQ(form->Form3->Label1[0]->text(), QStringLiteral("Loading has finished."));
  EXPECT_FALSE(form->Timer2->isActive());
  // Form3 is dismissed first, or the check below that it is hidden would fail regardless of the
  // drain.
  form->Form3->Command1->click();

  // When the line does not take the last bytes, there is no success message.
  startAndReset();
  // Set only now, so the reset's own drain has already succeeded and only the final drain fails.
  port.drainFails = true;
  port.arrive("c010101");
  EXPECT_FALSE(form->Form3->isVisible());
  // The port's error string is quoted in parentheses after the fixed text.
  EXPECT_EQ(form->StatusBar->text(),
            QStringLiteral("Loading failed: the last bytes did not reach the unit (/dev/pts/9: Input/output error)"));
  EXPECT_TRUE(form->ButtLoad->isEnabled());
  EXPECT_FALSE(port.isOpen());
}

// A stored time-out of 500 is below the minimum and shows as 2000. A stored Port of -1 leaves no
// port selected, so nothing is opened and Load is disabled.
TEST_F(LoaderWindow, TimeoutFieldClampsEveryKeystrokeAndIsSavedAtClose) {
  store("Communication", "Timeout", QStringLiteral("500"));
  store("Communication", "Port", QStringLiteral("-1"));
  form = std::make_unique<KEPFileLoaderForm1>(&port);
  form->show();
  QTRY_COMPARE(form->StatusBar->text(), QStringLiteral("Communication Port OFF"));
  EXPECT_TRUE(form->ComPort->isEnabled());
  EXPECT_FALSE(form->ButtLoad->isEnabled());
  EXPECT_EQ(form->ComPort->currentIndex(), -1);
  EXPECT_EQ(form->TimeOutInterval->text(), QStringLiteral("2000"));
  EXPECT_EQ(port.opens, 0);

  // Choosing a port enables the time-out field, so keystrokes can reach it.
  form->ComPort->setCurrentIndex(0);
  ASSERT_TRUE(form->TimeOutInterval->isEnabled());
  form->TimeOutInterval->setText(QStringLiteral("10000"));
  form->TimeOutInterval->selectAll();
  // Typing over the selected 10000 leaves "5", which is clamped to 2000 at once.
  QTest::keyClicks(form->TimeOutInterval, QStringLiteral("5"));
  EXPECT_EQ(form->TimeOutInterval->text(), QStringLiteral("2000"));
  form->TimeOutInterval->selectAll();
  // 70000 is above the maximum and becomes 60000.
  form->TimeOutInterval->insert(QStringLiteral("70000"));  // as a paste
  EXPECT_EQ(form->TimeOutInterval->text(), QStringLiteral("60000"));

  form->close();
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  EXPECT_EQ(tree.value(QStringLiteral("Communication"), QStringLiteral("Timeout")), QStringLiteral("60000"));
  // The boot speed settings are written at close together with the time-out.
  EXPECT_EQ(tree.value(QStringLiteral("Communication"), QStringLiteral("RS232Setup")), QStringLiteral("56000,n,8,1"));
  EXPECT_EQ(tree.value(QStringLiteral("Communication"), QStringLiteral("Port")), QStringLiteral("-1")) << "never written";
  EXPECT_TRUE(tree.value(QStringLiteral("KEPFileloaderform1"), QStringLiteral("FormLeft")).has_value());
}

// Closing in mid-load stops both timers and closes the port. What is saved is the FileName field's
// text at close, not the path being loaded.
TEST_F(LoaderWindow, ClosingDuringALoadStopsTheTimeoutsAndSaves) {
  open(writeImage(QByteArray(1000, 'k')));
  startAndReset();
  port.arrive("c0");
  ASSERT_TRUE(form->Timer2->isActive());
  form->FileName->setText(QStringLiteral("/images/other.kep"));
  form->close();
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(form->Timer2->isActive());
  EXPECT_FALSE(port.isOpen());
  platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
  EXPECT_EQ(tree.value(QStringLiteral("KEPFileloaderform1"), QStringLiteral("FileName")),
            QStringLiteral("/images/other.kep"));
}

// The progress bar's picture: white background, blue bar.
struct Bar {
  ProgressBar bar;
  // A 200 by 20 size matches the geometry cases. Fixed colours let pixels be compared with the
  // exact Qt::blue and Qt::white values.
  Bar(qint32 min, qint32 max, qint32 value, const QString& caption = {}) {
    bar.resize(200, 20);
    bar.setBackColor(Qt::white);
    bar.setForeColor(Qt::blue);
    bar.setMin(min);
    bar.setMax(max);
    bar.setValue(value);
    bar.setCaption(caption);
  }
  // Filled columns of row 0, where no caption is.
  int filled() const {
    const QImage img = bar.render();
    int n = 0;
    // Only pixels that are exactly blue count, so any blended edge pixel is not counted as filled.
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, 0) == QColor(Qt::blue).rgb();
    return n;
  }
};

// The fill is value/(Max−Min) of the width, cut to the edge. 50/100 of 200 gives 100 columns, and
// 499/498 of 200 is cut to 200.
TEST(ProgressBarPixels, FillsItsShareOfTheWidth) {
  struct Case {
    qint32 min, max, value;
    int filled;
  };
  const Case cases[] = {
      {0, 100, 50, 100},  // half: columns 0..99
      {1, 499, 0, 0},     // none
      {1, 499, 499, 200}, // full (499/498 of the width, cut)
      {7, 7, 3, 0},       // Max = Min: no bar, and no crash
  };
  for (const Case& c : cases) {
    Bar b(c.min, c.max, c.value);
    EXPECT_EQ(b.filled(), c.filled) << c.value;
    // For a partial bar, the edge is checked on row 10 too: the last filled column is blue and the
    // next one is white.
    if (c.filled > 0 && c.filled < 200) {
      const QImage img = b.bar.render();
      EXPECT_EQ(img.pixel(c.filled - 1, 10), QColor(Qt::blue).rgb());
      EXPECT_EQ(img.pixel(c.filled, 10), QColor(Qt::white).rgb());
    }
  }
}

// Compares a captioned bar with and without a fill, pixel count by pixel count, half by half.
TEST(ProgressBarPixels, TheCaptionTurnsWhiteUnderTheBar) {
  const QString caption(QStringLiteral("MMMMMMMMMMMMMMMM"));
  // Pixels of columns [from, to) that are (or, with `is` false, are not) the colour.
  auto count = [](const QImage& img, int from, int to, QRgb colour, bool is = true) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = from; x < to; ++x) n += (img.pixel(x, y) == colour) == is;
    return n;
  };
  const QRgb blue = QColor(Qt::blue).rgb(), white = QColor(Qt::white).rgb();
  // Without a bar (Max = Min): blue text on white.
  const QImage plain = Bar(5, 5, 3, caption).bar.render();
  // Non-white pixels in the left half of the plain picture are the caption's text there. The
  // checks on both halves make sure the caption spans the middle.
  const int textLeft = count(plain, 0, 100, white, false);
  EXPECT_GT(textLeft, 20);
  EXPECT_GT(count(plain, 100, 200, white, false), 20);
  // Half a bar: under it every text pixel is inverted (blue text turns
  // white) on blue; beside it the picture is as without a bar.
  const QImage half = Bar(0, 100, 50, caption).bar.render();
  // Under the bar, the pixels that are not blue are exactly as many as the text pixels were.
  EXPECT_EQ(count(half, 0, 100, blue, false), textLeft);
  // Every text pixel that was exactly blue becomes exactly white under the bar.
  EXPECT_EQ(count(half, 0, 100, white), count(plain, 0, 100, blue));
  EXPECT_GT(count(half, 0, 100, white), 0);
  // The right half, beyond the bar, matches the plain picture pixel for pixel.
  EXPECT_EQ(half.copy(100, 0, 100, 20), plain.copy(100, 0, 100, 20));

  // Setting a value does not repaint by itself; Refresh does.
  Bar b(0, 100, 0);
  // The bar is shown so that grab paints the live widget rather than a fresh render.
  b.bar.show();
  const QImage before = b.bar.grab().toImage();
  b.bar.setValue(100);
  EXPECT_EQ(b.bar.Value(), 100);
  b.bar.Refresh();
  EXPECT_NE(b.bar.grab().toImage(), before);
}

}  // namespace
