/*
 * Keeps placed windows reachable on screen and runs every modal dialog under a LocalWait.
 * keepWhollyOnScreen estimates the frame and clamps its position to the available screen area.
 * execModal does that first and then runs exec while a LocalWait can end the dialog.
 * chooseFileToOpen builds Qt's own file dialog and runs it through execModal.
 */
#include "platform/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/local_wait.h"

namespace vyk::platform {

void keepWhollyOnScreen(QWidget& window) {
  // Windows that were never moved (no WA_Moved) are left to the platform's placement.
  if (!window.isWindow() || !window.testAttribute(Qt::WA_Moved)) return;
  // The size it is shown with (showing sizes an unsized window the same way).
  if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  QRect frame = window.frameGeometry();
  if (!window.isVisible()) {
    // Its frame margins are known once it is shown: those of its parent (or,
    // for a dialog without one, of the active window or another shown
    // window) stand in.
    const QWidget* like = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
    if (!like || !like->isVisible()) {
      like = nullptr;
      for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
          like = w;
          break;
        }
    }
    // Margins are taken from the other window, e.g. outer left 100 and inner left 108 give 8. A
    // 400×300 window with margins 8, 30, 8, 8 gets a 416×338 frame.
    if (like && like->isVisible() && like != &window) {
      const QRect outer = like->frameGeometry();
      const QRect inner = like->geometry();
      frame.setSize(window.size().grownBy(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                                   outer.right() - inner.right(), outer.bottom() - inner.bottom())));
    }
  }
  // The screen is chosen from the frame centre first, then the parent's screen, then the primary
  // screen.
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen && window.parentWidget()) screen = window.parentWidget()->window()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QPoint at = frame.topLeft();
  // For example, with an area right edge of 1919 and a 416-wide frame ending at 2000, x becomes
  // 1920 − 416 = 1504.
  if (frame.right() > area.right()) at.setX(area.right() + 1 - frame.width());
  if (frame.bottom() > area.bottom()) at.setY(area.bottom() + 1 - frame.height());
  // Applied after the right and bottom shifts, so a frame larger than the area ends with its top
  // left corner inside it.
  at.setX(std::max(at.x(), area.left()));
  at.setY(std::max(at.y(), area.top()));
  if (at != frame.topLeft()) window.move(at);
}

int execModal(QDialog& dialog) {
  if (LocalWait::ending()) return 0;
  keepWhollyOnScreen(dialog);
  // The LocalWait lives for the whole exec; its callback ends the dialog with result 0.
  const LocalWait wait([&dialog] { dialog.done(0); });
  // The qualified call bypasses any exec override in a QDialog subclass.
  return dialog.QDialog::exec();
}

QString chooseFileToOpen(QWidget* owner, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(owner, title, folder, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (execModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // Guards against an accepted dialog that reports no selection.
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace vyk::platform
