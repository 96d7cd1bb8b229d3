#pragma once
// The notification-area icon behind a small interface: the real one on a
// QSystemTrayIcon when the desktop has a notification area, a fake in tests.
// Clicks come only from the icon's own signals.

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QObject;

namespace vyk {

class TrayHost {
 public:
  // Mouse events on the icon, as the main window acts on them.
  enum class Click { LeftRelease, DoubleClick, RightRelease };

  virtual ~TrayHost() = default;
  virtual void setIcon(const QIcon& icon) = 0;
  virtual void setToolTip(const QString& tip) = 0;
  // The pop-up menu the icon opens on a right click.
  virtual void setMenu(QMenu* menu) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;

  std::function<void(Click)> clicked;

  // Makes the icon for a window: the real one when a notification area
  // exists, none otherwise. Tests replace it.
  using Factory = std::function<std::unique_ptr<TrayHost>(QObject* owner)>;
  static Factory& factory();
};

}  // namespace vyk
