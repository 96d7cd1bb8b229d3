#pragma once
// The user's regional decimal and thousands separators, one character each.
// The numeric entry fields read them once, when they are created.

#include <QChar>
#include <QString>

namespace vyk {

// The separator as given when it is exactly one character, else the fallback
// (a locale may give an empty text or several characters).
QString separatorOrDefault(const QString& separator, QChar fallback);

// The user's decimal separator (QLocale::system()); "." when the locale gives
// none or more than one character.
QString GetDecimalSeparator();

// The user's thousands separator (QLocale::system()); "," when the locale gives
// none or more than one character.
QString GetThousandsSeparator();

}  // namespace vyk
