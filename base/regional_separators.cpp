#include "base/regional_separators.h"

#include <QLocale>

namespace vyk {

QString SeparatorOrDefault(const QString& separator, QChar fallback) {
  return separator.size() == 1 ? separator : QString(fallback);
}

QString GetDecimalSeparator() {
  return SeparatorOrDefault(QLocale::system().decimalPoint(), u'.');
}

QString GetThousandsSeparator() {
  return SeparatorOrDefault(QLocale::system().groupSeparator(), u',');
}

}  // namespace vyk
