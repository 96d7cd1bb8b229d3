#pragma once
// A loaded window (offscreen) with the members of Nimbrel bound to it, and a
// runner for tables of write → read cases of the setting members.

#include <gtest/gtest.h>

#include "window/form_automation.h"
#include "tests/support/main_window.h"
#include "tests/support/loaded_window.h"

namespace vyk::automation::test {

inline constexpr quint32 kOverflow = 0x800A0006u;
inline constexpr quint32 kInvalidValue = 0x800A017Cu;  // 380

inline Variant I(qint32 v) { return Variant::fromI4(v); }
inline Variant S(const char* v) { return Variant::fromBStr(QString::fromUtf8(v)); }
inline Variant B(bool v) { return Variant::fromBool(v); }

// Write `value` to `write`, then read `read` (with `readArgs`) and expect
// `expected`. With `failure` set, the write must fail with that code after
// its flash, and the read shows what was there before.
struct WriteRead {
  const char* write;
  Variant value;
  const char* read;
  Variant expected;
  quint32 failure = 0;
  std::vector<Variant> readArgs = {};
};

class NimbrelSettings : public testing::Test {
 protected:
  void SetUp() override {
    form = vyk::test::loadedWindow();
    members = makeNimbrelDispatcher([this] { return form.get(); });
  }

  Result<Variant> invoke(const char* name, quint16 flags, std::vector<Variant> args = {}) {
    const auto id = members->table().dispIdOf(QString::fromLatin1(name));
    EXPECT_TRUE(id.ok()) << name;
    if (!id) return id.error();
    return members->Invoke(id.value(), flags, std::move(args));
  }
  Variant get(const char* name, std::vector<Variant> args = {}) {
    const auto r = invoke(name, invoke_flags::Method | invoke_flags::PropertyGet, std::move(args));
    EXPECT_TRUE(r.ok()) << name << ": " << qPrintable(r.ok() ? QString() : r.error().text());
    return r ? r.value() : Variant();
  }
  Result<Variant> put(const char* name, Variant v) { return invoke(name, invoke_flags::PropertyPut, {std::move(v)}); }

  void runTable(std::span<const WriteRead> cases) {
    for (const WriteRead& c : cases) {
      const QString what = QStringLiteral("%1 = %2, read %3").arg(QLatin1String(c.write), c.value.debugText(),
                                                                   QLatin1String(c.read));
      const qint32 flashesBefore = form->comIndicator().ComCallCount;
      const Result<Variant> w = put(c.write, c.value);
      if (c.failure) {
        ASSERT_FALSE(w.ok()) << qPrintable(what);
        EXPECT_EQ(w.error().code, c.failure) << qPrintable(what) << ": " << qPrintable(w.error().text());
        EXPECT_EQ(form->comIndicator().ComCallCount, flashesBefore + 1) << qPrintable(what) << ": flash before the failure";
      } else {
        EXPECT_TRUE(w.ok()) << qPrintable(what) << ": " << qPrintable(w.ok() ? QString() : w.error().text());
      }
      EXPECT_EQ(get(c.read, c.readArgs), c.expected) << qPrintable(what) << " gave " << qPrintable(get(c.read, c.readArgs).debugText());
    }
  }

  std::unique_ptr<VykNimbrelForm> form;
  std::unique_ptr<MemberDispatcher> members;
};

}  // namespace vyk::automation::test
