#pragma once
// The object-safety answers of the class: safe for untrusted callers (1)
// when the program says it is safe for scripting, safe for untrusted data
// (2) when it says it is safe for initialising.

#include "automation/dispatch_error.h"
#include "automation/dispatch_interface.h"

#include <QString>

#include <optional>

namespace vyk::automation {

struct SafetyFlags {
  bool safeForScripting = true;
  bool safeForInitializing = true;
};

// The interfaces the answers distinguish.
enum class SafetyInterface { None, Dispatch, Persist, Other };
// An identifier as text; empty (or blank) is None. Letter case and the
// braces are not significant.
SafetyInterface classifySafetyIid(const QString& iid);

struct SafetyAnswer {
  quint32 result = 0;               // 0 success, else NoInterface / Fail
  quint32 supported = 0;            // always 3
  std::optional<quint32> enabled;   // nullopt: not written
  friend bool operator==(const SafetyAnswer&, const SafetyAnswer&) = default;
};

// What GetInterfaceSafetyOptions answers for the interface `iid`.
SafetyAnswer safetyOptionsAnswer(const QString& iid, SafetyFlags flags);
// What SetInterfaceSafetyOptions answers: 0 for success, else NoInterface
// or Fail. Stores nothing.
quint32 safetyOptionsChange(const QString& iid, quint32 mask, quint32 enabled, SafetyFlags flags);

}  // namespace vyk::automation
