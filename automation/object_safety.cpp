/*
 * Works out the object-safety answers from the text of an interface identifier. classifySafetyIid
 * normalises the text and sorts it into one of four cases, and both the query and the change go by
 * that case and the program's SafetyFlags.
 */
#include "automation/object_safety.h"

namespace vyk::automation {

namespace {

constexpr quint32 kSafeForUntrustedCaller = 1;
constexpr quint32 kSafeForUntrustedData = 2;
constexpr quint32 kSupportedOptions = kSafeForUntrustedCaller | kSafeForUntrustedData;

bool sameIid(const QString& normalised, const char* iid) {
  return normalised == QLatin1String(iid);
}

}  // namespace

SafetyInterface classifySafetyIid(const QString& iid) {
  // Trimmed, upper-cased and given any missing brace, so " x", "{X" and "x}" all compare as "{X}".
  QString t = iid.trimmed().toUpper();
  if (t.isEmpty()) return SafetyInterface::None;
  if (!t.startsWith(QLatin1Char('{'))) t.prepend(QLatin1Char('{'));
  if (!t.endsWith(QLatin1Char('}'))) t.append(QLatin1Char('}'));
  if (sameIid(t, kIidDispatch)) return SafetyInterface::Dispatch;
  if (sameIid(t, kIidPersistStorage) || sameIid(t, kIidPersistStream) || sameIid(t, kIidPersistPropertyBag))
    return SafetyInterface::Persist;
  return SafetyInterface::Other;
}

SafetyAnswer safetyOptionsAnswer(const QString& iid, SafetyFlags flags) {
  SafetyAnswer a;
  a.supported = kSupportedOptions;
  switch (classifySafetyIid(iid)) {
    case SafetyInterface::None: break;
    // The enabled field is written only for Dispatch and Persist; None leaves it empty with result
    // 0, and Other gives NoInterface.
    case SafetyInterface::Dispatch: a.enabled = flags.safeForScripting ? kSafeForUntrustedCaller : 0u; break;
    case SafetyInterface::Persist: a.enabled = flags.safeForInitializing ? kSafeForUntrustedData : 0u; break;
    case SafetyInterface::Other: a.result = errc::NoInterface; break;
  }
  return a;
}

quint32 safetyOptionsChange(const QString& iid, quint32 mask, quint32 enabled, SafetyFlags flags) {
  switch (classifySafetyIid(iid)) {
    case SafetyInterface::None: return 0;
    case SafetyInterface::Dispatch:
      // Succeeds only when the bits both masked and enabled are exactly this interface's option
      // and the program allows it; on Dispatch, mask 3 with enabled 1 gives 1 and succeeds,
      // enabled 3 gives 3 and fails.
      return ((mask & enabled) == kSafeForUntrustedCaller && flags.safeForScripting) ? 0u : errc::Fail;
    case SafetyInterface::Persist:
      return ((mask & enabled) == kSafeForUntrustedData && flags.safeForInitializing) ? 0u : errc::Fail;
    case SafetyInterface::Other: return errc::NoInterface;
  }
  return errc::NoInterface;
}

}  // namespace vyk::automation
