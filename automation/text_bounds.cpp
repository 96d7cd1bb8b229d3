/*
 * Finds the text limit of one argument from its declared type and the member's name. It measures a
 * value against that limit before the member acts, looking into every cell of nested arrays.
 */
#include "automation/text_bounds.h"

#include <QLatin1String>

namespace vyk::automation {

namespace {

bool named(const MemberEntry& e, const char* name) {
  // Case-insensitive, so an entry named "filename" gets the same limit as "FileName".
  return QLatin1String(e.name).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool startsWith(const MemberEntry& e, const char* prefix) {
  return QLatin1String(e.name).startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

qsizetype longestText(const Variant& value) {
  if (value.type() == VarType::BStr) return value.bstr().size();
  if (value.type() != VarType::VariantArray) return 0;
  qsizetype longest = 0;
  for (const std::vector<Variant>& row : value.array().rows())
    for (const Variant& cell : row) longest = std::max(longest, longestText(cell));
  return longest;
}

}  // namespace

qsizetype textLimitOf(const MemberEntry& entry, std::size_t index) {
  const auto args = entry.arguments();
  // An index past the declared arguments, or an argument that is not text, still gets the general
  // limit, because a text can be handed where a number is asked.
  if (index >= args.size() || args[index].type != ParamType::BStr) return kTextLimit;
  if (named(entry, "FileName")) return kFileNameLimit;
  if (named(entry, "filePath") || named(entry, "GraphImagePath")) return kPathLimit;
  if (named(entry, "Vyk_AlarmStart") || startsWith(entry, "Sound")) return kSoundReferenceLimit;
  return kTextLimit;
}

Status checkTextLength(const MemberEntry& entry, std::size_t index, const Variant& value) {
  // The longest single text counts, not the sum: an array of many short texts passes.
  const qsizetype length = longestText(value);
  const qsizetype limit = textLimitOf(entry, index);
  if (length <= limit) return Done{};
  const auto args = entry.arguments();
  // An argument past the declared list is named by its 1-based position, so index 2 becomes "3".
  const QString argument = index < args.size() ? QLatin1String(args[index].name) : QStringLiteral("%1").arg(index + 1);
  return DispatchError::classic(380, QStringLiteral("Invalid property value: %1, argument %2: a text of at most %3 "
                                                    "characters, not %4")
                                         .arg(entry.qName(), argument)
                                         .arg(limit)
                                         .arg(length));
}

}  // namespace vyk::automation
