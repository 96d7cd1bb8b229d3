#pragma once
// A tab widget that places its tab bar and pages again only when something
// that placing depends on has changed.
//
// Qt's tab widget answers every layout request from inside its pages by
// placing its tab bar and pages anew and repainting itself whole: frame, tab
// bar and the page in sight. A label whose text changes asks its parents to
// look at their sizes again, so in a window whose readings change every few
// seconds each new reading repainted the whole tab set, and the large fills
// of that repaint woke the painter's helper threads each time. Here such a
// request goes through only when the tab bar's or a page's size hints, or the
// widget's own size, differ from those of the last request that went through;
// otherwise placing again would give the same places, and only the changed
// label repaints. Resizes, new tabs and style changes place as before.

#include <QSize>
#include <QTabWidget>
#include <QVector>
#include <optional>

namespace vyk {

class SteadyTabWidget : public QTabWidget {
 public:
  using QTabWidget::QTabWidget;

 protected:
  bool event(QEvent* e) override;

 private:
  // What the tab widget's placing and its own size hints are made of.
  struct Inputs {
    QSize size;
    QVector<QSize> hints;  // the tab bar's, then each page's: size hint and minimum
    bool operator==(const Inputs&) const = default;
  };
  Inputs inputs() const;

  std::optional<Inputs> placedWith_;
};

}  // namespace vyk
