#include "shell/vyk_nimbrel_bas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/free_image.h"
#include "platform/modal_dialog.h"
#include "shell/app_title.h"
#include "shell/helpers.h"
#include "shell/vyk_nimbrel_form.h"

namespace VykNimbrelBas {
namespace {
vyk::VykNimbrelForm* g_form = nullptr;
std::unique_ptr<QLockFile> g_instanceLock;
int g_signalPipe[2] = {-1, -1};

void onCloseSignal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

vyk::VykNimbrelForm* mainForm() { return g_form; }

bool RequestClose() {
  vyk::VykNimbrelForm* form = g_form;
  if (!form) return false;
  return form->close() || form->closePending();
}

void InstallCloseOnSignals() {
  if (g_signalPipe[0] >= 0) return;  // installed already
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
    std::perror("Vyk_Nimbrel: SIGTERM handling");
    return;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char c;
    [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
    RequestClose();
  });
  struct sigaction sa {};
  sa.sa_handler = onCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

QString FindFileInFolder(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  const QStringList found = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0) return name;
  return {};
}

bool FileInAppFolder(const QString& fileName) {
  return !FindFileInFolder(vyk::platform::programFolder(), fileName).isEmpty();
}

void DeleteFileIfPresent(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) {
    QFile::remove(fileName);
    return;
  }
  const QString found = FindFileInFolder(folder, fileName);
  if (!found.isEmpty()) QFile::remove(vyk::JoinPath(folder, found));
}

void InstallDownloadedUpdater(const QString& folder) {
  const QString downloaded = FindFileInFolder(folder, QStringLiteral("Vyk_Updater_net.exe"));
  if (downloaded.isEmpty()) return;
  const QString installed = FindFileInFolder(folder, QStringLiteral("Vyk_Updater.exe"));
  if (!installed.isEmpty()) {
    DeleteFileIfPresent(folder, QStringLiteral("Vyk_Updater_exe.old"));
    QFile::rename(vyk::JoinPath(folder, installed), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater_exe.old")));
  }
  QFile::rename(vyk::JoinPath(folder, downloaded), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater.exe")));
}

void EnableCloseButton(QWidget* window, bool enable) {
  if (!window || window->testAttribute(Qt::WA_DontShowOnScreen)) return;
  if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enable) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  if (visible) window->show();  // changing the flags hides a shown window
}

bool TakeSingleInstanceLock() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
  const QString name = QStringLiteral("Vyk_Nimbrel-%1.lock").arg(QString::fromLocal8Bit(qgetenv("USER")));
  g_instanceLock = std::make_unique<QLockFile>(vyk::JoinPath(folder, name));
  g_instanceLock->setStaleLockTime(0);  // only a live process holds it
  return g_instanceLock->tryLock(0);
}

QString FreeImageMissingText(const QString& programFolder) {
  return QStringLiteral("FreeImage.dll file must be present in directory") + QLatin1Char('\n') + QLatin1Char('\r') +
         programFolder;
}

bool Main() {
  SafeForScripting = true;
  SafeForInitializing = true;
  SensorTempValid = false;
  RHTempValid = false;
  AmbientValid = false;
  AppTitle = vyk::appTitle();
  if (!TakeSingleInstanceLock()) return false;
  InstallDownloadedUpdater(vyk::platform::programFolder());

  g_form = new vyk::VykNimbrelForm;
  g_form->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  g_form->Form_Load();

  if (FreeImageAvailable && !vyk::platform::FreeImageLibrary::initialise()) {
    std::fprintf(stderr, "Vyk_Nimbrel: FreeImage: %s\n", qPrintable(vyk::platform::FreeImageLibrary::error()));
    QMessageBox box(QMessageBox::Warning, AppTitle, FreeImageMissingText(vyk::platform::programFolder()),
                    QMessageBox::Ok);
    vyk::platform::execModal(box);
  }
  return true;
}

}  // namespace VykNimbrelBas
