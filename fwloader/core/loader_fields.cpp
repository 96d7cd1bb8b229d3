#include "fwloader/core/loader_fields.h"

#include <cmath>

namespace vyk::fwloader {

namespace {
// A number as the user may type or paste it: in the user's locale or with
// "." as decimal point. Nothing for text that is no finite number.
bool readNumber(const QString& text, double* value) {
  const QString t = text.trimmed();
  bool ok = false;
  double v = QLocale().toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(t, &ok);
  if (!ok || std::isnan(v)) return false;
  *value = v;
  return true;
}
}  // namespace

QString clampTimeoutText(const QString& text) {
  double v = 0;
  const bool number = readNumber(text, &v);
  if (number && v > kTimeoutMaxMs) return QString::number(kTimeoutMaxMs);
  if (!number || v < kTimeoutMinMs) return QString::number(kTimeoutMinMs);
  return text;
}

int timeoutMilliseconds(const QString& text) {
  double v = 0;
  if (!readNumber(clampTimeoutText(text), &v)) return kTimeoutMinMs;
  return static_cast<int>(std::nearbyint(v));
}

QString progressText(int indexB, int halfLength, double elapsedMs, const QLocale& locale) {
  // A formatted number rounds its last digit half away from zero.
  const double share = halfLength > 0 ? double(indexB) * 100.0 / double(halfLength) : 0.0;
  const long long percent = std::llround(share);
  QLocale plain(locale);
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return QString::number(percent) + QStringLiteral("%    ") + plain.toString(elapsedMs / 1000.0, 'f', 3) +
         QStringLiteral("s");
}

QString loaderTitle(int major, int minor, int revision) {
  return QStringLiteral("Autoreset KEP File Loader (v%1.%2.%3)")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

}  // namespace vyk::fwloader
