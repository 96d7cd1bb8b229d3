// Takes a picture of every page of the main window while it reads from the
// unit its settings name, and saves them as PNG files.
//
// vyk_window_pictures FOLDER [SECONDS]
//   Starts the window as the program does, presses START, lets it read for
//   SECONDS (default 35), then shows each page of the main tab set (and of
//   "Setup") in turn and saves the window as FOLDER/window-<page>.png; the
//   "Setup"/"Graph" page once more scrolled to its image settings
//   (window-setup-graph-images.png). Last, on a session bus, it attaches as
//   an automation client (a Nimbrel object of its own, on a connection of
//   its own) and saves "Sensor" with the client attached
//   (window-client-attached.png), then releases the object.
//   Run it on a real X server (xvfb-run) and a session bus (dbus-run-session)
//   with settings that point the first port at the simulated unit:
//   scripts/window-pictures.sh does all that.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QGroupBox>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <cstdio>

#include "automation/bus_server.h"
#include "window/form_automation.h"
#include "window/program_state.h"
#include "window/vyk_nimbrel_bas.h"

namespace {

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

QString fileNameOf(const QString& caption) { return caption.toLower().remove(QLatin1Char('&')).replace(QLatin1Char(' '), QLatin1Char('-')); }

bool save(QWidget& form, const QString& folder, const QString& name) {
  pump(300);
  const QString path = QDir(folder).filePath(QStringLiteral("window-%1.png").arg(name));
  if (!form.grab().save(path)) {
    std::fprintf(stderr, "vyk_window_pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s (%dx%d)\n", qPrintable(path), form.width(), form.height());
  return true;
}

// Calls a member of the program without blocking: this thread serves it.
QDBusMessage callProgram(QDBusConnection& client, const QString& path, const QString& interface, const QString& member) {
  QDBusPendingCall call = client.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("Vyk_Nimbrel.Nimbrel"), path, interface, member));
  QElapsedTimer t;
  t.start();
  while (!call.isFinished() && t.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return call.isFinished() ? call.reply() : QDBusMessage();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vyk_Nimbrel"));
  QApplication::setOrganizationName(QStringLiteral("Vyk"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: vyk_window_pictures FOLDER [SECONDS]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 35;
  QDir().mkpath(folder);
  vyk::ProgramState program;  // outlives the window: the run ends with the process
  if (!VykNimbrelBas::Main(program)) return 1;
  // The class Nimbrel on the session bus, as the program serves it.
  QString busError;
  vyk::automation::serveNimbrel(QDBusConnection::sessionBus(), [] { return VykNimbrelBas::mainForm(); }, &busError);
  if (!busError.isEmpty()) std::fprintf(stderr, "vyk_window_pictures: %s\n", qPrintable(busError));
  // The window's controls by their names, as a client would find them.
  QWidget* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->findChild<QTabWidget*>(QStringLiteral("SSTab1"))) form = w;
  if (!form) return 1;
  auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
  auto* setup = form->findChild<QTabWidget*>(QStringLiteral("SSTab3"));
  auto* start = form->findChild<QPushButton*>(QStringLiteral("ButtSTART"));
  auto* stop = form->findChild<QPushButton*>(QStringLiteral("ButtStop"));
  pump(1000);  // the initialisation step
  start->click();
  pump(seconds * 1000);
  bool ok = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    const QString page = fileNameOf(tabs->tabText(i));
    if (tabs->widget(i) == setup) {
      for (int k = 0; k < setup->count(); ++k) {
        setup->setCurrentIndex(k);
        ok = save(*form, folder, page + QLatin1Char('-') + fileNameOf(setup->tabText(k))) && ok;
        auto* bar = setup->widget(k)->findChild<QScrollBar*>(QStringLiteral("HScrol(1)"));
        if (bar) {
          bar->setValue(bar->maximum());
          ok = save(*form, folder, page + QLatin1Char('-') + fileNameOf(setup->tabText(k)) + QStringLiteral("-images")) && ok;
          bar->setValue(bar->minimum());
        }
      }
      setup->setCurrentIndex(0);
    } else {
      ok = save(*form, folder, page) && ok;
    }
  }
  tabs->setCurrentIndex(0);
  // An automation client attached, as observatory software attaches.
  QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("vyk_window_pictures"));
  const QDBusMessage made =
      client.isConnected() ? callProgram(client, QStringLiteral("/Nimbrel"), QStringLiteral("Vyk_Nimbrel.ClassFactory"), QStringLiteral("CreateInstance"))
                           : QDBusMessage();
  if (made.type() == QDBusMessage::ReplyMessage) {
    const QString object = made.arguments().value(0).value<QDBusObjectPath>().path();
    auto* group = form->findChild<QGroupBox*>(QStringLiteral("FrameCOM"));
    // Two condition reads a second apart fill the calls and the period.
    for (int i = 0; i < 2; ++i) {
      pump(1000);
      callProgram(client, object, QStringLiteral("Vyk_Nimbrel._Nimbrel"), QStringLiteral("Condition_Cloud"));
    }
    ok = group && group->isVisible() && save(*form, folder, QStringLiteral("client-attached")) && ok;
    callProgram(client, object, QStringLiteral("Vyk_Nimbrel.Dispatch"), QStringLiteral("Release"));
    pump(500);
  } else {
    std::fprintf(stderr, "vyk_window_pictures: no client attached (%s)\n",
                 qPrintable(client.isConnected() ? made.errorMessage() : QStringLiteral("no session bus")));
    ok = false;
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("vyk_window_pictures"));
  stop->click();
  pump(3000);
  VykNimbrelBas::requestClose();
  pump(500);
  return ok ? 0 : 1;
}
