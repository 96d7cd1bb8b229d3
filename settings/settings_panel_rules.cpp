#include "settings/settings_panel_rules.h"
#include <algorithm>

namespace vyk {

bool recordFileNameCharAccepted(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool recordFileNameKeyAccepted(int keyAscii) {
  return keyAscii == 8 || (keyAscii > 0 && keyAscii < 0x10000 && recordFileNameCharAccepted(QChar(keyAscii)));
}

QString recordFileNameFiltered(const QString& text) {
  QString out;
  for (QChar c : text)
    if (recordFileNameCharAccepted(c)) out += c;
  return out;
}

UnsafeBoxValues unsafeBoxesImplied(const UnsafeBoxValues& values) {
  UnsafeBoxValues out = values;
  if (out[1] == 1) out[2] = 1;
  return out;
}

}  // namespace vyk

namespace vyk {

namespace {
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 30;
}  // namespace

QPoint keepOnScreen(QPoint topLeft, QSize size, const QList<QRect>& screens) {
  if (screens.isEmpty()) return topLeft;
  QRect area = screens.first();
  for (const QRect& s : screens)
    if (s.contains(topLeft)) {
      area = s;
      break;
    }
  // The top-left corner, with room for a grip of the title bar, stays
  // inside the area.
  const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - std::min(size.width(), kGripWidth)));
  const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - std::min(size.height(), kGripHeight)));
  return {x, y};
}

}  // namespace vyk
