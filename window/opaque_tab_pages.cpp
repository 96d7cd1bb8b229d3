#include "window/opaque_tab_pages.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <array>
#include <optional>

namespace vyk {
namespace {

using PaneColours = std::array<QColor, QPalette::NColorGroups>;

// The colour the style fills the pane of `tabs` with, per colour group;
// nothing when it is not one flat, opaque colour.
std::optional<PaneColours> paneColours(QTabWidget* tabs) {
  PaneColours colours;
  for (int g = 0; g < QPalette::NColorGroups; ++g) {
    const auto group = static_cast<QPalette::ColorGroup>(g);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.palette.setCurrentColorGroup(group);
    option.state.setFlag(QStyle::State_Enabled, group != QPalette::Disabled);
    option.state.setFlag(QStyle::State_Active, group == QPalette::Active);
    option.rect = QRect(0, 0, 64, 64);
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      tabs->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, tabs);
    }
    const QColor colour = image.pixelColor(32, 32);
    if (colour.alpha() != 255) return std::nullopt;
    for (const QPoint p : {QPoint(12, 12), QPoint(51, 12), QPoint(12, 51), QPoint(51, 51)})
      if (image.pixelColor(p) != colour) return std::nullopt;
    colours[static_cast<size_t>(g)] = colour;
  }
  return colours;
}

// Watches the tab widget for a new style or palette and paints its pages'
// backgrounds.
class PageBackgrounds : public QObject {
 public:
  explicit PageBackgrounds(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
    tabs->installEventFilter(this);
    for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->installEventFilter(this);
    refresh();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == tabs_) {
      if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) refresh();
      return false;
    }
    if (event->type() == QEvent::Paint && colours_ && tabs_) {
      auto* page = static_cast<QWidget*>(watched);
      // The page's own paint event follows and draws on this; the painter is
      // clipped to the region being repainted.
      QPainter painter(page);
      painter.fillRect(page->rect(), (*colours_)[static_cast<size_t>(tabs_->palette().currentColorGroup())]);
    }
    return false;
  }

 private:
  void refresh() {
    colours_ = paneColours(tabs_);
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setAttribute(Qt::WA_OpaquePaintEvent, colours_.has_value());
  }

  QPointer<QTabWidget> tabs_;
  std::optional<PaneColours> colours_;
};

}  // namespace

void paintTabPagesThemselves(QTabWidget* tabs) {
  if (tabs) new PageBackgrounds(tabs);
}

}  // namespace vyk
