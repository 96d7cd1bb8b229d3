#include "controls/steady_tab_widget.h"

#include <QEvent>
#include <QTabBar>

namespace vyk {

SteadyTabWidget::Inputs SteadyTabWidget::inputs() const {
  Inputs in;
  in.size = size();
  const QTabBar* bar = tabBar();
  in.hints.reserve(2 * (count() + 1));
  in.hints << bar->sizeHint() << bar->minimumSizeHint();
  for (int i = 0; i < count(); ++i) {
    const QWidget* page = widget(i);
    in.hints << page->sizeHint() << page->minimumSizeHint();
  }
  return in;
}

bool SteadyTabWidget::event(QEvent* e) {
  // A hidden tab widget places nothing now (it does so when shown), so its
  // requests cost nothing and go through.
  if (e->type() == QEvent::LayoutRequest && isVisible()) {
    Inputs now = inputs();
    if (placedWith_ && *placedWith_ == now) return true;
    placedWith_ = std::move(now);
  }
  return QTabWidget::event(e);
}

}  // namespace vyk
