#pragma once
// How long a text from a client may be. Every text argument of every member
// is checked before the member acts; a longer one is refused with
// 0x800A017C (invalid property value), so no client can make the window
// copy, lay out or write megabytes on its one thread.
//
//   a record file name                          255 characters
//   a folder or a file path                    4096
//   a sound reference (a path and "|repeat")   4103
//   any other text (captions, descriptions,    1024
//     units, Vyk_DataDisplayed's arguments,
//     a text handed where a number is asked)

#include "automation/dispatch_error.h"
#include "automation/member_table.h"
#include "automation/variant.h"

#include <QtGlobal>

namespace vyk::automation {

inline constexpr qsizetype kTextLimit = 1024;
inline constexpr qsizetype kFileNameLimit = 255;
inline constexpr qsizetype kPathLimit = 4096;
inline constexpr qsizetype kSoundReferenceLimit = kPathLimit + 7;  // "|repeat"

// The longest text the argument `index` of `entry` takes.
qsizetype textLimitOf(const MemberEntry& entry, std::size_t index);

// Refuses a text (or a text inside an array) longer than the argument takes;
// Done for anything else.
Status checkTextLength(const MemberEntry& entry, std::size_t index, const Variant& value);

}  // namespace vyk::automation
