/*
 * Checks the automation member table and the dispatcher built on it. The table is compared with a
 * fixture file, then with its counts and dispatch-id layout, then with case-insensitive name and
 * argument lookup. MemberDispatcher::Invoke is driven through flag, count, conversion, length and
 * prologue cases. Each dispatcher test binds handlers by name and kind before it calls Invoke with
 * ids taken from the shared table, so a member must be bound before it can act. Every refusal is
 * checked to leave the handler, and the prologue, unrun.
 */
#include <gtest/gtest.h>

#include "automation/member_table.h"

#include <QFile>

#include <set>

using namespace vyk::automation;

namespace {

// Every test reads the one table that MemberTable::nimbrel() returns, by reference.
const MemberTable& table() { return MemberTable::nimbrel(); }

// Calls value() without checking ok(), so it is only for names the test expects to resolve;
// NameLookupIgnoresCase checks ok() itself.
qint32 idOf(const char* name) { return table().dispIdOf(QLatin1String(name)).value(); }

}  // namespace

// The table against a fixture transcribed separately, line by line.
TEST(MemberTable, MatchesTheTranscribedFixture) {
  // VYK_TEST_FIXTURES_DIR is joined to the literal by the preprocessor, so it must expand to a
  // quoted path.
  QFile f(QStringLiteral(VYK_TEST_FIXTURES_DIR "/automation/nimbrel_members.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
  // Text mode turns CRLF into LF on read, and SkipEmptyParts drops blank lines, so a trailing
  // newline in either text adds no entry.
  const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList got = table().dump().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Only the shared prefix is compared, so each differing line is reported with its 1-based entry
  // number; the size check after the loop reports extra or missing lines.
  for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
    EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "entry " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

// Entries count each get, put and method separately, while members() lists one per name.
TEST(MemberTable, ShapeOfTheInterface) {
  const auto members = table().members();
  int methods = 0, properties = 0, readOnly = 0;
  std::set<QString> names;
  for (const MemberEntry* m : members) {
    // Names are lowercased into a set, so two names differing only in case would leave fewer than
    // 184.
    names.insert(m->qName().toLower());
    if (m->kind == MemberKind::Method) {
      ++methods;
    } else {
      ++properties;
      // A property is read-only when entry() finds no PropertyPut under its dispid.
      if (!table().entry(m->dispid, MemberKind::PropertyPut)) ++readOnly;
    }
  }
  // Worked: 57 methods + 127 property gets + 122 puts (127 minus the 5 read-only) = 306.
  EXPECT_EQ(table().entries().size(), 306u);
  EXPECT_EQ(members.size(), 184u);
  EXPECT_EQ(methods, 57);
  EXPECT_EQ(properties, 127);
  EXPECT_EQ(readOnly, 5);
  EXPECT_EQ(names.size(), 184u) << "names must differ in more than letter case";

  // Properties count down from 0x6803007E to 0x68030000 in member order,
  // methods up from 0x60030081 to 0x600300B8, then 0x600300BA.
  qint32 nextProperty = 0x6803007E, nextMethod = 0x60030081;
  for (const MemberEntry* m : members) {
    if (m->kind == MemberKind::Method) {
      // 0x600300B9 is skipped: 0x81 to 0xB8 gives 56 ids, and 0xBA is the 57th; the last Invoke in
      // InvokeResolvesKindCountsAndConvertsArguments confirms B9 is no member.
      if (nextMethod == 0x600300B9) nextMethod = 0x600300BA;
      EXPECT_EQ(m->dispid, nextMethod++) << m->name;
    } else {
      EXPECT_EQ(m->dispid, nextProperty--) << m->name;
    }
  }
  // The counter ends one below 0x68030000 only if exactly 127 properties were walked, 0x7E down to
  // 0.
  EXPECT_EQ(nextProperty, 0x68030000 - 1);
  EXPECT_EQ(nextMethod, 0x600300BB);
}

// Case aside, letters must match exactly: "ThreshBrightnessLigth" resolves while
// "ThreshBrightnessLight" fails, and so do a prefix, a trailing space and the empty string.
TEST(MemberTable, NameLookupIgnoresCase) {
  const struct {
    const char* name;
    quint32 id;
  } cases[] = {
      {"Vyk_SafeDelayValue", 0x6803007E}, {"vyk_safedelayvalue", 0x6803007E}, {"VYK_USECLIMADESK", 0x60030081},
      {"Vyk_UseClimadesk", 0x60030081},   {"Vyk_DataDisplayed", 0x600300BA},  {"vYK_dATAdISPLAYED", 0x600300BA},
      {"ThreshBrightnessLigth", 0x68030070}, {"filepath", 0x68030020},        {"GraphCreateImageTemp", 0x68030000},
  };
  for (const auto& c : cases) {
    const Result<qint32> id = table().dispIdOf(QLatin1String(c.name));
    ASSERT_TRUE(id.ok()) << c.name;
    EXPECT_EQ(quint32(*id), c.id) << c.name;
  }
  for (const char* unknown : {"ThreshBrightnessLight", "Vyk_SafeDelay", "", "Vyk_SafeDelayValue "}) {
    const Result<qint32> id = table().dispIdOf(QLatin1String(unknown));
    ASSERT_FALSE(id.ok()) << unknown;
    EXPECT_EQ(id.error().code, 0x80020006u);
  }
}

// The first name is a member and the rest are that member's argument names, answered with their
// positions; one unknown argument ("label") fails the whole call.
TEST(MemberTable, GetIDsOfNamesAnswersArgumentPositions) {
  const auto ids = table().GetIDsOfNames({QStringLiteral("vyk_localcontrol"), QStringLiteral("SLABEL"),
                                          QStringLiteral("vData")});
  ASSERT_TRUE(ids.ok());
  // Worked: vyk_localcontrol gives 0x6003008C, its argument SLABEL position 1 and vData position
  // 0, all matched regardless of case.
  EXPECT_EQ(*ids, (std::vector<qint32>{0x6003008C, 1, 0}));
  const auto bad = table().GetIDsOfNames({QStringLiteral("Vyk_LocalControl"), QStringLiteral("label")});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, errc::UnknownName);
  EXPECT_EQ(table().GetIDsOfNames({QStringLiteral("NoSuchMember")}).error().code, errc::UnknownName);
}

namespace {

struct InvokeCase {
  const char* what;
  const char* member;
  quint16 flags;
  Arguments args;
  // Holds an expected error code, so every failing row names the exact code Invoke must give.
  quint32 failure;  // 0: the bound handler runs
};

}  // namespace

TEST(MemberDispatcher, InvokeResolvesKindCountsAndConvertsArguments) {
  MemberDispatcher d;
  std::vector<QString> calls;
  Arguments seen;
  // One handler is bound to several members; it logs "name:kind" and keeps the arguments it
  // received after conversion.
  auto record = [&](const MemberEntry& e, Arguments& args) -> Result<Variant> {
    calls.push_back(e.qName() + QLatin1Char(':') + kindName(e.kind));
    seen = args;
    return Variant::fromR8(2.5);  // converted to the declared result type
  };
  for (const char* name : {"Vyk_GraphArrayFirstElem", "Vyk_LocalControl", "GetGraphCycle", "Safe"})
    ASSERT_TRUE(d.bind(QLatin1String(name), MemberKind::Method, record)) << name;
  ASSERT_TRUE(d.bind(QLatin1String("ReadCycle"), MemberKind::PropertyGet, record));
  ASSERT_TRUE(d.bind(QLatin1String("ReadCycle"), MemberKind::PropertyPut, record));
  // bind refuses a kind the member lacks (Safe has no PropertyGet) and an unknown name.
  EXPECT_FALSE(d.bind(QLatin1String("Safe"), MemberKind::PropertyGet, record));
  EXPECT_FALSE(d.bind(QLatin1String("NoSuchMember"), MemberKind::Method, record));

  using namespace invoke_flags;
  // Method|PropertyGet resolves to whichever kind the member has; a single flag must match the
  // entry's kind, and a write needs exactly one value.
  const InvokeCase cases[] = {
      {"method", "Vyk_GraphArrayFirstElem", Method, {Variant::fromR8(1.5)}, 0},
      {"method or read, a method", "Safe", Method | PropertyGet, {}, 0},
      {"method or read, a property", "ReadCycle", Method | PropertyGet, {}, 0},
      {"read", "ReadCycle", PropertyGet, {}, 0},
      {"write", "ReadCycle", PropertyPut, {Variant::fromI4(30)}, 0},
      {"optional argument left out", "GetGraphCycle", Method, {}, 0},
      {"optional argument given", "GetGraphCycle", Method, {Variant::fromI4(7)}, 0},
      {"a read is no method", "ReadCycle", Method, {}, errc::MemberNotFound},
      {"a method has no write", "Safe", PropertyPut, {Variant::fromBool(true)}, errc::MemberNotFound},
      {"too few", "Vyk_LocalControl", Method, {Variant::fromBool(true)}, errc::BadParamCount},
      {"too many", "Safe", Method, {Variant::fromI4(1)}, errc::BadParamCount},
      {"write without value", "ReadCycle", PropertyPut, {}, errc::BadParamCount},
      {"text for a number", "Vyk_GraphArrayFirstElem", Method, {Variant::fromBStr(QStringLiteral("one"))},
       errc::TypeMismatch},
      {"number too big", "ReadCycle", PropertyPut, {Variant::fromR8(1e12)}, errc::Overflow},
      {"not bound", "AlarmClear", PropertyGet, {}, errc::NotImplemented},
  };
  for (const InvokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so a failing row proves its own Invoke ran no handler.
    calls.clear();
    const Result<Variant> r = d.Invoke(idOf(c.member), c.flags, c.args);
    if (c.failure == 0) {
      ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
      ASSERT_EQ(calls.size(), 1u);
      // startsWith, because each log line is "name:kind".
      EXPECT_TRUE(calls[0].startsWith(QLatin1String(c.member)));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, c.failure) << r.error().text().toStdString();
      EXPECT_TRUE(calls.empty()) << "the action must not run";
    }
  }
  EXPECT_EQ(d.Invoke(0x600300B9, Method, {}).error().code, errc::MemberNotFound);
}

// Shows that conversion to declared types happens both ways: arguments before the handler and
// results after it.
TEST(MemberDispatcher, ArgumentsAndResultsTakeTheDeclaredTypes) {
  MemberDispatcher d;
  Arguments seen;
  auto echo = [&](const MemberEntry&, Arguments& args) -> Result<Variant> {
    seen = args;
    return args.empty() ? Variant::fromR8(2.5) : args[0];
  };
  ASSERT_TRUE(d.bind(QLatin1String("Vyk_LocalControl"), MemberKind::Method, echo));
  ASSERT_TRUE(d.bind(QLatin1String("SwitchStatus"), MemberKind::Method, echo));
  ASSERT_TRUE(d.bind(QLatin1String("GetGraphFreq"), MemberKind::Method, echo));

  ASSERT_TRUE(d.Invoke(0x6003008C, invoke_flags::Method, {Variant::fromI4(1), Variant::fromI4(12)}).ok());
  // Vyk_LocalControl declares Bool then BStr, so I4 1 arrives as true and I4 12 as "12".
  EXPECT_EQ(seen, (Arguments{Variant::fromBool(true), Variant::fromBStr(QStringLiteral("12"))}));
  // A method without a result answers Empty; a double result of an I4
  // member is rounded half to even.
  EXPECT_TRUE(d.Invoke(0x6003008C, invoke_flags::Method, {Variant::fromBool(false), Variant()}).value().isEmpty());
  // echo returns 2.5 here; the member's declared I4 result turns it into 2, not 3.
  EXPECT_EQ(d.Invoke(0x600300B2, invoke_flags::Method, {}).value(), Variant::fromI4(2));
  // An optional argument left out arrives as Empty.
  ASSERT_TRUE(d.Invoke(0x600300B6, invoke_flags::Method, {}).ok());
  // The omitted optional argument is filled in as one Empty, not dropped from the list.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].isEmpty());
}

// Texts from clients are bounded: a caption or description up to 1024
// characters, a record file name 255, a folder 4096, a sound reference a
// path and "|repeat". A longer text is refused before the member acts (and
// before the flash), whatever the member does with it.
TEST(MemberDispatcher, OverlongTextsAreRefusedBeforeTheActionRuns) {
  MemberDispatcher d;
  int acted = 0, flashed = 0;
  // The prologue counts flashes, which must stay zero whenever a length is refused.
  d.setPrologue([&](const MemberEntry&) { ++flashed; });
  auto act = [&](const MemberEntry&, Arguments&) -> Result<Variant> {
    ++acted;
    return Variant();
  };
  const struct {
    const char* member;
    MemberKind kind;
    int textArgument;  // position of the text among the arguments
    // The longest accepted length; one more character must be refused.
    qsizetype longest;
  } cases[] = {
      {"DescriptionClear", MemberKind::PropertyPut, 0, 1024},
      {"DescWindVWindy", MemberKind::PropertyPut, 0, 1024},
      {"Vyk_LocalControl", MemberKind::Method, 1, 1024},
      {"UnitSpeed", MemberKind::PropertyPut, 0, 1024},
      {"Vyk_DataDisplayed", MemberKind::Method, 0, 1024},
      {"FileName", MemberKind::PropertyPut, 0, 255},
      {"filePath", MemberKind::PropertyPut, 0, 4096},
      {"GraphImagePath", MemberKind::PropertyPut, 0, 4096},
      {"SoundClear", MemberKind::PropertyPut, 0, 4096 + 7},
      {"Vyk_AlarmStart", MemberKind::Method, 0, 4096 + 7},
      // A text where a number is asked for is bounded too.
      {"ReadCycle", MemberKind::PropertyPut, 0, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    ASSERT_TRUE(d.bind(QLatin1String(c.member), c.kind, act));
    const MemberEntry* e = MemberTable::nimbrel().entry(idOf(c.member), c.kind);
    ASSERT_NE(e, nullptr);
    const quint16 flags = c.kind == MemberKind::Method ? invoke_flags::Method : invoke_flags::PropertyPut;
    // Builds a full argument list: the text at textArgument, false for Bool parameters, "x" for
    // the rest, so only the length under test can fail.
    auto argsWith = [&](const QString& text) {
      Arguments args;
      for (std::size_t i = 0; i < e->arguments().size(); ++i)
        args.push_back(int(i) == c.textArgument                      ? Variant::fromBStr(text)
                       : e->arguments()[i].type == ParamType::Bool ? Variant::fromBool(false)
                                                                     : Variant::fromBStr(QStringLiteral("x")));
      return args;
    };
    // The longest accepted text reaches the action (a number member then
    // fails at the conversion, after the length passed).
    acted = flashed = 0;
    const Result<Variant> fits = d.Invoke(e->dispid, flags, argsWith(QString(c.longest, QLatin1Char('7'))));
    // A BStr text must reach the action; for a numeric parameter such as ReadCycle the text fails
    // conversion after the length check, so only InvalidPropertyValue is ruled out.
    if (e->arguments()[std::size_t(c.textArgument)].type == ParamType::BStr) {
      EXPECT_TRUE(fits.ok()) << fits.error().text().toStdString();
      EXPECT_EQ(acted, 1);
    } else {
      // A success maps to 0 so that error() is read only on a failed Result.
      EXPECT_NE(fits.ok() ? 0u : fits.error().code, errc::InvalidPropertyValue);
    }
    acted = flashed = 0;
    // One past the limit and 8 << 20 = 8,388,608 characters; both must fail with a description
    // that names the limit, for example "1024".
    for (const qsizetype length : {c.longest + 1, qsizetype(8) << 20}) {
      const Result<Variant> refused = d.Invoke(e->dispid, flags, argsWith(QString(length, QLatin1Char('7'))));
      ASSERT_FALSE(refused.ok()) << length;
      EXPECT_EQ(refused.error().code, errc::InvalidPropertyValue) << refused.error().text().toStdString();
      EXPECT_TRUE(refused.error().description.contains(QString::number(c.longest)))
          << refused.error().text().toStdString();
    }
    EXPECT_EQ(acted, 0) << "the action must not run";
    EXPECT_EQ(flashed, 0) << "nor the flash";
  }
}

TEST(MemberDispatcher, PrologueRunsBeforeTheActionOnly) {
  MemberDispatcher d;
  QStringList order;
  // flashRuleName gives the entry's flash rule; for Condition_Sky it is "period".
  d.setPrologue([&](const MemberEntry& e) { order << QStringLiteral("flash ") + flashRuleName(e.flash); });
  ASSERT_TRUE(d.bind(QLatin1String("Condition_Sky"), MemberKind::Method, [&](const MemberEntry&, Arguments&) {
    order << QStringLiteral("act");
    return Result<Variant>(Variant::fromI4(4));
  }));
  EXPECT_EQ(d.Invoke(0x600300A3, invoke_flags::Method, {}).value(), Variant::fromI4(4));
  EXPECT_EQ(order, (QStringList{QStringLiteral("flash period"), QStringLiteral("act")}));
  order.clear();
  // A surplus argument is refused before the prologue runs.
  EXPECT_FALSE(d.Invoke(0x600300A3, invoke_flags::Method, {Variant::fromI4(1)}).ok());
  // An entry with no bound handler fails, and the prologue still does not run.
  EXPECT_FALSE(d.Invoke(0x6803004A, invoke_flags::PropertyGet, {}).ok());
  EXPECT_TRUE(order.isEmpty());
}

TEST(MemberDispatcher, UnboundEntrySaysWhatIsMissing) {
  // Nothing is bound; the error text combines the hex code with the name the table holds for
  // 0x68030045.
  const MemberDispatcher d;
  const Result<Variant> r = d.Invoke(0x68030045, invoke_flags::PropertyPut, {Variant::fromI4(1)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            QStringLiteral("0x80004001: AlarmRain is not available in this version of Vyk_Nimbrel"));
}
