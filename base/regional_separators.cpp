/*
 * Reads the system locale's separators and falls back to "." and "," when the locale gives
 * anything but one character.
 */
#include "base/regional_separators.h"

#include <QLocale>

namespace vyk {

QString separatorOrDefault(const QString& separator, QChar fallback) {
  return separator.size() == 1 ? separator : QString(fallback);
}

QString GetDecimalSeparator() {
  return separatorOrDefault(QLocale::system().decimalPoint(), u'.');
}

QString GetThousandsSeparator() {
  return separatorOrDefault(QLocale::system().groupSeparator(), u',');
}

}  // namespace vyk
