/*
 * Tests two functions that answer for an interface identifier under two safety flags:
 * safetyOptionsAnswer gives a result code, a supported mask and an optional enabled mask, and
 * safetyOptionsChange checks a requested mask and enabled value against the same rules and gives a
 * result code. Each test walks a table of cases under SCOPED_TRACE, so a failing row names itself.
 * The flags are passed on each call, so no state carries between cases.
 */
#include <gtest/gtest.h>

#include "automation/object_safety.h"

using namespace vyk::automation;

namespace {

const QString kDispatch = QLatin1String(kIidDispatch);
const QString kStorage = QLatin1String(kIidPersistStorage);
const QString kStream = QLatin1String(kIidPersistStream);
const QString kBag = QLatin1String(kIidPersistPropertyBag);
// An identifier that no rule names, so both functions give kNoInterface for it.
const QString kOther = QStringLiteral("{00000000-0000-0000-C000-000000000046}");
constexpr SafetyFlags kBoth{true, true};
constexpr SafetyFlags kNeither{false, false};
constexpr quint32 kNoInterface = 0x80004002u;
constexpr quint32 kFail = 0x80004005u;

}  // namespace

// Supported is 3 in every row; enabled is 1 for IDispatch when the first flag is set, 2 for the
// three persist identifiers when the second is set, 0 when that flag is off, and absent for no
// identifier or an unknown one; matching ignores case and braces.
TEST(ObjectSafety, GetAnswersEveryRule) {
  const struct {
    const char* what;
    QString iid;
    SafetyFlags flags;
    SafetyAnswer want;
  } cases[] = {
      {"no identifier", QString(), kBoth, {0, 3, std::nullopt}},
      {"no identifier, flags off", QString(), kNeither, {0, 3, std::nullopt}},
      {"IDispatch, scripting safe", kDispatch, kBoth, {0, 3, 1u}},
      {"IDispatch, scripting not safe", kDispatch, {false, true}, {0, 3, 0u}},
      {"IDispatch lower case, no braces", kDispatch.toLower().mid(1, 36), kBoth, {0, 3, 1u}},
      {"IPersistStorage", kStorage, kBoth, {0, 3, 2u}},
      {"IPersistStream", kStream, kBoth, {0, 3, 2u}},
      {"IPersistPropertyBag", kBag, kBoth, {0, 3, 2u}},
      {"IPersistPropertyBag, initialising not safe", kBag, {true, false}, {0, 3, 0u}},
      {"other identifier", kOther, kBoth, {kNoInterface, 3, std::nullopt}},
      {"IObjectSafety itself", QLatin1String(kIidObjectSafety), kBoth, {kNoInterface, 3, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SafetyAnswer got = safetyOptionsAnswer(c.iid, c.flags);
    EXPECT_EQ(got.result, c.want.result);
    EXPECT_EQ(got.supported, c.want.supported);
    EXPECT_EQ(got.enabled, c.want.enabled);
  }
}

// Only bits inside the mask are checked: IPersistStorage with mask 2 and enabled 3 passes, since 3
// & 2 = 2 is its allowed bit, while IDispatch with 3 and 3 fails on bit 2.
TEST(ObjectSafety, SetChecksTheMaskAndStoresNothing) {
  const struct {
    const char* what;
    QString iid;
    quint32 mask, enabled;
    SafetyFlags flags;
    quint32 want;
  } cases[] = {
      {"no identifier", QString(), 7, 7, kNeither, 0},
      {"IDispatch 1 and 1", kDispatch, 1, 1, kBoth, 0},
      {"IDispatch 3 and 1", kDispatch, 3, 1, kBoth, 0},
      {"IDispatch 3 and 3", kDispatch, 3, 3, kBoth, kFail},
      {"IDispatch 1 and 0", kDispatch, 1, 0, kBoth, kFail},
      {"IDispatch, scripting not safe", kDispatch, 1, 1, {false, true}, kFail},
      {"IPersistStream 2 and 2", kStream, 2, 2, kBoth, 0},
      {"IPersistStorage 2 and 3", kStorage, 2, 3, kBoth, 0},
      {"IPersistPropertyBag 1 and 1", kBag, 1, 1, kBoth, kFail},
      {"IPersistPropertyBag, initialising not safe", kBag, 2, 2, {true, false}, kFail},
      {"other identifier", kOther, 1, 1, kBoth, kNoInterface},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(safetyOptionsChange(c.iid, c.mask, c.enabled, c.flags), c.want);
  }
}
