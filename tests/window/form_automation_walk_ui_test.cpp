// Every entry of Nimbrel is served on a loaded window: each property read
// answers and takes its own value back, each function answers, and no entry
// is left without its action.

#include <QDir>

#include "tests/window/nimbrel_settings_fixture.h"
#include "tests/support/test_env.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

namespace {
Variant argumentFor(ParamType type) {
  switch (type) {
    case ParamType::BStr: return Variant::fromBStr(QString());
    case ParamType::Bool: return Variant::fromBool(false);
    case ParamType::R8: return Variant::fromR8(1.0);
    default: return Variant::fromI4(1);
  }
}
}  // namespace

// Both path captions are pointed at a folder made just before, so every entry that reads or writes
// those paths during the walk finds a folder that exists.
TEST_F(NimbrelSettings, EveryEntryIsServedAndEveryReadTakesItsValueBack) {
  const QString folder = vyk::test::tempRoot() + QStringLiteral("/walk");
  ASSERT_TRUE(QDir().mkpath(folder));
  form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), folder);
  form->settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), folder);
  const MemberTable& table = members->table();
  int reads = 0;
  for (const MemberEntry& e : table.entries()) {
    // Every entry of every kind must have an action bound, whether or not it is invoked below; the
    // message names the entry and its kind.
    EXPECT_TRUE(members->isBound(e.dispid, e.kind)) << e.name << " " << qPrintable(kindName(e.kind));
    if (e.kind == MemberKind::PropertyGet) {
      const Result<Variant> read = members->Invoke(e.dispid, invoke_flags::PropertyGet, {});
      ASSERT_TRUE(read.ok()) << e.name << ": " << qPrintable(read.error().text());
      ++reads;
      // A value is written back only where the table also holds a PropertyPut entry under the same
      // dispid; read-only properties are just read.
      if (table.entry(e.dispid, MemberKind::PropertyPut)) {
        const Result<Variant> back = members->Invoke(e.dispid, invoke_flags::PropertyPut, {read.value()});
        EXPECT_TRUE(back.ok()) << e.name << " = " << qPrintable(read.value().debugText()) << ": "
                               << qPrintable(back.ok() ? QString() : back.error().text());
      }
    } else if (e.kind == MemberKind::Method && e.result != ParamType::None) {
      // Methods whose result is None are skipped; the others get one placeholder per declared
      // argument, in declaration order.
      Arguments args;
      for (const MemberArg& a : e.arguments()) args.push_back(argumentFor(a.type));
      const Result<Variant> r = members->Invoke(e.dispid, invoke_flags::Method, args);
      EXPECT_TRUE(r.ok()) << e.name << ": " << qPrintable(r.ok() ? QString() : r.error().text());
    }
  }
  // Every read is asserted, so reaching this line means each PropertyGet entry was read once;
  // adding or removing a property read changes this count.
  EXPECT_EQ(reads, 127);
}

TEST_F(NimbrelSettings, EveryEntryOfTheWindowObjectIsServedAndEveryReadAnswers) {
  // The window object is built over the fixture's form through a lambda that returns it; its
  // entries are only checked for a binding and read, never written back or called.
  const std::unique_ptr<MemberDispatcher> window = makeFormDispatcher([this] { return form.get(); });
  for (const MemberEntry& e : window->table().entries()) {
    EXPECT_TRUE(window->isBound(e.dispid, e.kind)) << e.name << " " << qPrintable(kindName(e.kind));
    if (e.kind != MemberKind::PropertyGet) continue;
    const Result<Variant> read = window->Invoke(e.dispid, invoke_flags::PropertyGet, {});
    EXPECT_TRUE(read.ok()) << e.name << ": " << qPrintable(read.ok() ? QString() : read.error().text());
  }
}
