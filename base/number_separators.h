#pragma once
// The regional decimal and thousands (digit-grouping) separators, passed to
// every piece of code that reads or writes numbers in the user's format.

#include <QChar>

class QLocale;

namespace vyk {

struct NumberSeparators {
  QChar decimal{u'.'};
  QChar thousands{u','};

  static NumberSeparators of(const QLocale& locale);
  static NumberSeparators point() { return {QLatin1Char('.'), QLatin1Char(',')}; }
  static NumberSeparators comma() { return {QLatin1Char(','), QLatin1Char('.')}; }
};

// Nearest whole number, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2, 511.5 -> 512).
double roundHalfEven(double value);

}  // namespace vyk
