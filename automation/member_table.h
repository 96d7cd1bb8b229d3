#pragma once
// The member table of an automation class: one row per dispatch entry
// (name, dispatch id, kind, argument and result types, by-reference flags,
// flash rule). Name lookup, Invoke, the bus interface and the golden dump
// are all generated from it.

#include "automation/dispatch_error.h"
#include "automation/variant.h"

#include <QString>
#include <QStringList>
#include <QAnyStringView>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace vyk::automation {

// Kinds of entry, with the Invoke flag that reaches each.
enum class MemberKind : quint8 {
  Method = 1,       // a function or a command
  PropertyGet = 2,  // a property's read
  PropertyPut = 4,  // a property's write
};

// Invoke flags (may be combined: 1|2 asks for a method or a read).
namespace invoke_flags {
inline constexpr quint16 Method = 1;
inline constexpr quint16 PropertyGet = 2;
inline constexpr quint16 PropertyPut = 4;
}  // namespace invoke_flags

// Types at the interface. The enumerations travel as 32-bit integers.
enum class ParamType : quint8 {
  None,  // no result (a command, a write)
  I2,
  I4,
  R8,
  Date,
  BStr,
  Bool,
  Variant,
  Dispatch,
  CloudCond,
  BrightnessCond,
  RainCond,
  WindCond,
  PressureCond,
  SkyCond,
  DayCond,  // the daylight levels of the ClarityII library
};

// The communication indicator's flash before the member acts.
enum class FlashRule : quint8 {
  Flash,        // flashes, period flag false
  FlashPeriod,  // flashes, period flag true
  NoFlash,      // does not flash
  Through,      // flashes only through another member it calls
};

struct MemberArg {
  const char* name = nullptr;
  ParamType type = ParamType::None;
  bool byRef = false;
  bool optional = false;
};

// One dispatch entry. A property's read and write are two entries under one
// dispatch id; a write has one argument, the value.
struct MemberEntry {
  const char* name = nullptr;
  qint32 dispid = 0;
  MemberKind kind = MemberKind::Method;
  ParamType result = ParamType::None;
  quint8 argCount = 0;
  std::array<MemberArg, 2> args{};
  FlashRule flash = FlashRule::Flash;

  std::span<const MemberArg> arguments() const { return {args.data(), argCount}; }
  QString qName() const { return QString::fromLatin1(name); }
  bool isProperty() const { return kind != MemberKind::Method; }
};

// Names of the kinds, types and flash rules as the golden dump writes them:
// "method", "get", "put"; "I4", "R8", "BSTR", "BOOL", "VARIANT", "DISPATCH",
// "CloudCond", ..., "void"; "yes", "period", "no", "through".
QString kindName(MemberKind kind);
QString paramTypeName(ParamType type);
QString flashRuleName(FlashRule rule);
// The automation type that carries a parameter type (enumerations: I4;
// None: Empty; Variant: Empty, meaning any).
VarType varTypeOf(ParamType type);

class MemberTable {
 public:
  explicit MemberTable(std::span<const MemberEntry> entries);

  // The table of the class Nimbrel, interface _Nimbrel: 184 members in 306
  // entries, in interface order.
  static const MemberTable& nimbrel();

  std::span<const MemberEntry> entries() const { return entries_; }
  // Members in order (a property once, at its first entry).
  std::vector<const MemberEntry*> members() const;

  // The entry of that id and kind; nullptr when there is none.
  const MemberEntry* entry(qint32 dispid, MemberKind kind) const;
  // Every entry of that id (a property's read and write).
  std::vector<const MemberEntry*> entriesOf(qint32 dispid) const;

  // A member's dispatch id by its name, letter case ignored; UnknownName
  // (0x80020006) for a name that is not a member.
  Result<qint32> dispIdOf(QAnyStringView name) const;

  // The first name is the member, any further names are names of its
  // arguments (answered with their positions 0, 1, ...). An unknown name
  // fails the whole call with UnknownName; the description names it.
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) const;

  // One line per entry: name, id (0x%08X), kind, result type, arguments
  // (name:type, "&" before the type for by reference, "?" after it for
  // optional), flash rule; fields separated by a tab. The golden dump.
  QString dump() const;

 private:
  std::span<const MemberEntry> entries_;
};

using Arguments = std::vector<Variant>;
// A member's action. Arguments arrive already converted to the entry's
// declared types (an optional argument left out is Empty); a write's value
// is args[0]. The result is converted to the declared result type.
using Handler = std::function<Result<Variant>(const MemberEntry& entry, Arguments& args)>;

// Invoke by dispatch id onto handlers bound per entry. Entries without a
// handler fail with NotImplemented and the text "<name> is not available in
// this version of Vyk_Nimbrel".
class MemberDispatcher {
 public:
  explicit MemberDispatcher(const MemberTable& table = MemberTable::nimbrel());

  const MemberTable& table() const { return table_; }

  // Bind the action of one entry (found by name, letter case ignored, and
  // kind, or by id and kind). Returns false when the table has no such
  // entry, so a typo shows at start, not at the client.
  bool bind(QAnyStringView name, MemberKind kind, Handler handler);
  bool bind(qint32 dispid, MemberKind kind, Handler handler);
  bool isBound(qint32 dispid, MemberKind kind) const;

  // Runs before every bound action, after the arguments were converted
  // (the flash of the common member pattern reads entry.flash here).
  void setPrologue(std::function<void(const MemberEntry&)> prologue);

  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) const { return table_.GetIDsOfNames(names); }

  // flags: invoke_flags, combinable. Unknown id or kind: MemberNotFound.
  // Too few or too many arguments: BadParamCount. An argument that does not
  // convert to its declared type: TypeMismatch or Overflow (a number that is
  // not finite, for a numeric type), before the action runs. Arguments are in
  // declaration order; by-reference arguments are never written back.
  Result<Variant> Invoke(qint32 dispid, quint16 flags, Arguments args) const;

  // The failure of an entry that has no handler.
  static DispatchError notAvailable(const MemberEntry& entry);

 private:
  const MemberTable& table_;
  std::vector<Handler> handlers_;  // one per table entry, same order
  std::function<void(const MemberEntry&)> prologue_;
};

}  // namespace vyk::automation
