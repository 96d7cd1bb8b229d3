/*
 * Maps a position in the port list to a name: position i gives "COM" + (i+1), so 0 gives COM1 and
 * 31 gives COM32.
 */
#include "platform/port_list.h"

namespace vyk::platform {

namespace {
constexpr int kPortListLength = 32;
}  // namespace

QStringList portListEntries() {
  QStringList entries;
  for (int i = 0; i < kPortListLength; ++i) entries << portListEntry(i);
  return entries;
}

QString portListEntry(int index) {
  if (index < 0 || index >= kPortListLength) return QString();
  return QStringLiteral("COM") + QString::number(index + 1);
}

}  // namespace vyk::platform
