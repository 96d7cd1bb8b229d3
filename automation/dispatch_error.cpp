/*
 * Builds and formats dispatch errors: a classic run-time number becomes the classic base plus that
 * number, with a stock text when none is given, and text() puts the code as eight upper-case hex
 * digits before the description.
 */
#include "automation/dispatch_error.h"

namespace vyk::automation {

QString DispatchError::classicText(int number) {
  switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 13: return QStringLiteral("Type mismatch");
    case 91: return QStringLiteral("Object variable not set");
    case 380: return QStringLiteral("Invalid property value");
    // Any number outside the seven above gives an empty text, so classic() with no description
    // then carries an empty one.
    default: return {};
  }
}

DispatchError DispatchError::classic(int number, const QString& description) {
  // classic(6) gives 0x800A0006 "Overflow"; a non-empty description replaces the stock text.
  return DispatchError{errc::kClassicBase + static_cast<quint32>(number),
                       description.isEmpty() ? classicText(number) : description};
}

QString DispatchError::text() const {
  return QStringLiteral("0x") + QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0')) +
         QStringLiteral(": ") + description;
}

}  // namespace vyk::automation
