#include "fwloader/core/version_reply.h"

namespace vyk::fwloader {

namespace {
constexpr qsizetype kBlockSize = 15;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

int versionCode(const QString& versionText) {
  const QString t = versionText.trimmed();
  if (t.size() < 3 || !isDigit(t.at(0))) return 0;
  const QString minor = t.mid(2, 2);
  for (QChar c : minor)
    if (!isDigit(c)) return 0;
  return t.at(0).digitValue() * 100 + minor.toInt();
}

void VersionReader::feed(char received) {
  if (received_) return;
  // Every block starts with "!" and no value text holds one: a "!" starts a
  // block afresh, and what came before it is noise (the rest of an earlier
  // answer, or a block that lost characters).
  if (received == '!') pending_.clear();
  else if (pending_.isEmpty()) return;
  pending_.append(received);
  if (pending_.size() < kBlockSize) return;
  if (pending_.at(1) == 'V') {
    received_ = true;
    text_ = QString::fromLatin1(pending_.mid(2)).trimmed();
    code_ = versionCode(text_);
  }
  pending_.clear();
}

}  // namespace vyk::fwloader
