/*
 * Computes the values that command, state and reading members hand to clients from plain inputs:
 * colour text, sky condition, unit codes, check-box state, version and delay text, graph indices
 * and copies, and the condition-panel answers. The functions hold no state beyond constant lookup
 * tables. Failures return as classic dispatch errors inside Result.
 */
#include "automation/member_values.h"

#include "outputs/output_format.h"

namespace vyk::automation {

Result<QString> ColorToHex(qint64 colour) {
  // A negative colour is taken as its 32-bit pattern, so -1 becomes 0xFFFFFFFF and fails the check
  // below.
  const quint64 pattern = colour < 0 ? quint64(quint32(qint32(colour))) : quint64(colour);
  if (pattern > 0xFFFFFFu)
    return DispatchError::classic(
        5, QStringLiteral("Invalid procedure call or argument: the colour %1 is not a colour value 0x00BBGGRR")
               .arg(QString::number(pattern, 16).toUpper()));
  const QString digits = QString::number(pattern, 16).toUpper().rightJustified(6, QLatin1Char('0'));
  // The byte order is swapped: colour 0x0000FF gives digits "0000FF" and the text "#FF0000".
  return QLatin1Char('#') + digits.mid(4, 2) + digits.mid(2, 2) + digits.mid(0, 2);
}

qint32 Condition_Sky(qint32 rainLevel, qint32 cloudLevel) {
  if (rainLevel == 0 || cloudLevel == 0) return 0;
  // Rain 1 with cloud 3 gives 3; rain 2 with cloud 1 gives 4; levels above 3 are not checked.
  return rainLevel == 1 ? cloudLevel : 4;
}

bool Condition_WetF(qint32 rainLevel) { return rainLevel == 2 || rainLevel == 3; }

QString speedUnitRead(const std::array<bool, 4>& selected) {
  static const char* const kCodes[] = {"K", "M", "m", "k"};
  QString text = QStringLiteral(" ");
  // A later selected option overwrites an earlier one, so {true, false, true, false} reads "m".
  for (int i = 0; i < 4; ++i)
    if (selected[size_t(i)]) text = QLatin1String(kCodes[i]);
  return text;
}

std::optional<int> speedUnitOption(const QString& text) {
  if (text == QLatin1String("K")) return 0;
  if (text == QLatin1String("M")) return 1;
  if (text == QLatin1String("m")) return 2;
  if (text == QLatin1String("k")) return 3;
  return std::nullopt;
}

QString temperatureUnitRead(bool celsiusSelected, bool fahrenheitSelected) {
  // Celsius is tested first, so both selected reads "C".
  if (celsiusSelected) return QStringLiteral("C");
  if (fahrenheitSelected) return QStringLiteral("F");
  return {};
}

std::optional<int> temperatureUnitOption(const QString& text) {
  if (text == QLatin1String("C")) return 0;
  if (text == QLatin1String("F")) return 1;
  return std::nullopt;
}

Result<int> checkBoxStateOf(const Variant& value) {
  const Result<qint16> state = value.toI2();
  // A Type mismatch or Overflow from toI2 passes through unchanged before the range check.
  if (!state) return state.error();
  if (*state < 0 || *state > 2)
    return DispatchError::classic(
        380, QStringLiteral("Invalid property value: a check box takes 0, 1 or 2, not %1").arg(*state));
  return int(*state);
}

// (2, 5, 7) gives "2.05.007"; numbers wider than their field are not cut.
QString versionText(int major, int minor, int revision) {
  return QStringLiteral("%1.%2.%3")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

QString versionText() { return versionText(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION); }

QString safeDelayMessage(const QString& safeDelayLabel, const QString& statusLine1, const QString& statusLine2) {
  // Trimming removes spaces only, as the label and status lines are shown.
  auto trimSpaces = [](const QString& s) {
    // Only the space character is trimmed; tabs and other blanks stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
  };
  const QString label = trimSpaces(safeDelayLabel);
  const QString second = trimSpaces(statusLine2);
  // An empty second line gives the label alone, and the first line is then ignored.
  if (second.isEmpty()) return label;
  return label + QStringLiteral(" / Error: ") + trimSpaces(statusLine1) + QStringLiteral(" (") + second +
         QLatin1Char(')');
}

qint32 graphArrayIndex(qint32 graphNo, const std::array<qint32, 4>& indices) {
  // GraphNo 1..4 picks indices 0..3.
  if (graphNo < 1 || graphNo > 4) return 0;
  return indices[size_t(graphNo - 1)];
}

Variant lastReadingValue(std::optional<double> dayNumber, TimeStampKind kind) {
  if (!dayNumber) return Variant();
  return kind == TimeStampKind::Date ? Variant::fromDate(*dayNumber) : Variant::fromR8(*dayNumber);
}

VariantArray graphStoreCopy(int highestColumn, std::span<const GraphStorePoint> points) {
  const int high = std::max(0, highestColumn);
  // Both dimensions start at 0, and a negative highest column clamps to 0, which leaves only
  // column 0. The results of set are ignored, since points outside the columns are skipped before
  // it.
  VariantArray copy(0, 2, 0, high);
  for (const GraphStorePoint& p : points) {
    if (p.column < 1 || p.column > high) continue;
    (void)copy.set(1, p.column, p.time);
    (void)copy.set(2, p.column, Variant::fromR8(p.value));
  }
  return copy;
}

DisplayedKey displayedKey(const QString& ref) {
  static const struct {
    const char* text;
    DisplayedKey key;
  } kKeys[] = {{"cloud", DisplayedKey::Cloud},         {"rain", DisplayedKey::Rain},
               {"wind", DisplayedKey::Wind},           {"gust", DisplayedKey::Gust},
               {"dew", DisplayedKey::Dew},             {"humididty", DisplayedKey::Humidity},
               {"temperature", DisplayedKey::Temperature}, {"brightnesss", DisplayedKey::Brightness}};
  // Lower-casing makes the match case-insensitive, but the table texts must still be matched
  // exactly as they are spelled there.
  const QString lower = ref.toLower();
  for (const auto& k : kKeys)
    if (lower == QLatin1String(k.text)) return k.key;
  return DisplayedKey::Other;
}

Result<QString> Vyk_DataDisplayed(const QString& info, const QString& ref, const DisplayedPanel& panel) {
  enum class Info { Color, Desc, Value };
  Info what;
  // The info text is case-sensitive; any other info gives an empty success without looking at ref.
  if (info == QLatin1String("color")) what = Info::Color;
  else if (info == QLatin1String("desc")) what = Info::Desc;
  else if (info == QLatin1String("value")) what = Info::Value;
  else return QString();

  const QString na = QStringLiteral("n/a");
  // The value comes as a callable, run only for "value", so the temperatureUnit read, which
  // flashes the indicator, happens only for info "value" with ref "cloud".
  auto answer = [&](ColourRef colour, const QString& desc, auto value) -> Result<QString> {
    switch (what) {
      case Info::Color: return ColorToHex(colour);
      case Info::Desc: return desc;
      case Info::Value: return value();
    }
    return QString();
  };
  // For a member that has nothing to show, both "desc" and "value" answer "n/a"; only the colour
  // differs by caller.
  auto notAvailable = [&](ColourRef colour) { return answer(colour, na, [&] { return na; }); };

  switch (displayedKey(ref)) {
    case DisplayedKey::Cloud:
      return answer(panel.cloudColour, panel.cloudCaption, [&] {
        return vyk::formatNumber(panel.cloudValue, QStringLiteral("0.0"), panel.decimal) + QLatin1Char(' ') +
               (panel.temperatureUnit ? panel.temperatureUnit() : QString());
      });
    case DisplayedKey::Rain:
      return answer(panel.rainColour, panel.rainCaption, [&] {
        return vyk::formatNumber(panel.rainValue, QStringLiteral("0"), panel.decimal) + QStringLiteral(" cycles");
      });
    case DisplayedKey::Wind:
      // Without wind, the answer uses the fixed not-available colour instead of the wind bar's
      // colour.
      if (!panel.windPresent) return notAvailable(kDisplayedNotAvailableColour);
      return answer(panel.windColour, panel.windCaption, [&] {
        return vyk::formatNumber(panel.windValue, QStringLiteral("0"), panel.decimal) + QLatin1Char(' ') +
               panel.speedUnitCode;
      });
    case DisplayedKey::Gust:
    case DisplayedKey::Dew:
    case DisplayedKey::Humidity:
    case DisplayedKey::Temperature: return notAvailable(kDisplayedNotAvailableColour);
    case DisplayedKey::Brightness:
      return answer(panel.dayColour, panel.dayCaption, [&] {
        return vyk::formatNumber(panel.dayValue, QStringLiteral("0"), panel.decimal) + QStringLiteral(" K");
      });
    // A ref that matches no key uses the panel's own unknown colour.
    case DisplayedKey::Other: return notAvailable(panel.unknownColour);
  }
  return QString();
}

}  // namespace vyk::automation
