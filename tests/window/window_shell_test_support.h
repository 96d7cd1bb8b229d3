#pragma once
// A notification-area icon that records what the window gives it, put in
// place of the real one for the life of the object.

#include <QIcon>
#include <QMenu>
#include <QString>

#include "window/form_tray.h"

namespace vyk::test {

class FakeTray : public TrayHost {
 public:
  void setIcon(const QIcon& i) override { icon = i; }
  void setToolTip(const QString& t) override { tip = t; }
  void setMenu(QMenu* m) override { menu = m; }
  void show() override { shown = true; }
  void hide() override { shown = false; }

  QIcon icon;
  QString tip;
  QMenu* menu = nullptr;
  bool shown = false;
};

// With `available` false the desktop has no notification area.
class TrayInPlace {
 public:
  explicit TrayInPlace(bool available) : saved_(TrayHost::factory()) {
    TrayHost::factory() = [available](QObject*) -> std::unique_ptr<TrayHost> {
      if (!available) return nullptr;
      return std::make_unique<FakeTray>();
    };
  }
  ~TrayInPlace() { TrayHost::factory() = saved_; }
  TrayInPlace(const TrayInPlace&) = delete;
  TrayInPlace& operator=(const TrayInPlace&) = delete;

 private:
  TrayHost::Factory saved_;
};

}  // namespace vyk::test
