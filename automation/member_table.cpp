/*
 * Looks up, lists and invokes the entries of a static member table. MemberTable only views a span
 * of entries and answers by linear scans over it. MemberDispatcher keeps one handler slot per
 * entry, indexed by the entry's offset in that same span, so slots line up with table order.
 * Invoke picks the entry from the flags, checks the argument count and text lengths, converts
 * arguments to the declared types, then runs the prologue and handler and converts the result.
 * Handlers are bound after construction; an entry left unbound answers NotImplemented.
 */
#include "automation/member_table.h"

#include "automation/text_bounds.h"
#include "automation/type_library.h"

#include <QStringBuilder>

namespace vyk::automation {

namespace {

// Casting to quint32 first makes a negative id print as its 32-bit pattern, so -1 gives
// 0xFFFFFFFF; short values are padded to eight digits.
QString hexId(qint32 id) {
  return QStringLiteral("0x") + QString::number(quint32(id), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

}  // namespace

QString kindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::Method: return QStringLiteral("method");
    case MemberKind::PropertyGet: return QStringLiteral("get");
    case MemberKind::PropertyPut: return QStringLiteral("put");
  }
  // Reached only for a value outside the enumerators, such as an integer cast to the enum.
  return QStringLiteral("?");
}

QString paramTypeName(ParamType type) {
  switch (type) {
    case ParamType::None: return QStringLiteral("void");
    case ParamType::I2: return QStringLiteral("I2");
    case ParamType::I4: return QStringLiteral("I4");
    case ParamType::R8: return QStringLiteral("R8");
    case ParamType::Date: return QStringLiteral("DATE");
    case ParamType::BStr: return QStringLiteral("BSTR");
    case ParamType::Bool: return QStringLiteral("BOOL");
    case ParamType::Variant: return QStringLiteral("VARIANT");
    case ParamType::Dispatch: return QStringLiteral("DISPATCH");
    case ParamType::CloudCond: return QStringLiteral("CloudCond");
    case ParamType::BrightnessCond: return QStringLiteral("BrightnessCond");
    case ParamType::RainCond: return QStringLiteral("RainCond");
    case ParamType::WindCond: return QStringLiteral("WindCond");
    case ParamType::PressureCond: return QStringLiteral("PressureCond");
    case ParamType::SkyCond: return QStringLiteral("SkyCond");
    case ParamType::DayCond: return QStringLiteral("DayCond");
  }
  return QStringLiteral("?");
}

QString flashRuleName(FlashRule rule) {
  switch (rule) {
    case FlashRule::Flash: return QStringLiteral("yes");
    case FlashRule::FlashPeriod: return QStringLiteral("period");
    case FlashRule::NoFlash: return QStringLiteral("no");
    case FlashRule::Through: return QStringLiteral("through");
  }
  return QStringLiteral("?");
}

VarType varTypeOf(ParamType type) {
  switch (type) {
    case ParamType::None: return VarType::Empty;
    case ParamType::I2: return VarType::I2;
    // The condition enumerations travel as 32-bit integers, so they share the I4 carrier.
    case ParamType::I4:
    case ParamType::CloudCond:
    case ParamType::BrightnessCond:
    case ParamType::RainCond:
    case ParamType::WindCond:
    case ParamType::PressureCond:
    case ParamType::SkyCond:
    case ParamType::DayCond: return VarType::I4;
    case ParamType::R8: return VarType::R8;
    case ParamType::Date: return VarType::Date;
    case ParamType::BStr: return VarType::BStr;
    case ParamType::Bool: return VarType::Bool;
    // Variant and None both give Empty; Invoke skips conversion for Variant arguments and results
    // before it would use this.
    case ParamType::Variant: return VarType::Empty;
    case ParamType::Dispatch: return VarType::Dispatch;
  }
  return VarType::Empty;
}

MemberTable::MemberTable(std::span<const MemberEntry> entries) : entries_(entries) {}

std::vector<const MemberEntry*> MemberTable::members() const {
  std::vector<const MemberEntry*> out;
  for (const MemberEntry& e : entries_) {
    // Only a write directly following an entry of the same id is dropped, so a property whose read
    // comes just before its write is listed once, at the read.
    if (!out.empty() && out.back()->dispid == e.dispid && e.kind == MemberKind::PropertyPut) continue;
    out.push_back(&e);
  }
  return out;
}

// The first entry matching both id and kind wins.
const MemberEntry* MemberTable::entry(qint32 dispid, MemberKind kind) const {
  for (const MemberEntry& e : entries_)
    if (e.dispid == dispid && e.kind == kind) return &e;
  return nullptr;
}

std::vector<const MemberEntry*> MemberTable::entriesOf(qint32 dispid) const {
  std::vector<const MemberEntry*> out;
  for (const MemberEntry& e : entries_)
    if (e.dispid == dispid) out.push_back(&e);
  return out;
}

// The read and write of one property share an id, so whichever entry matches first gives the same
// answer.
Result<qint32> MemberTable::dispIdOf(QAnyStringView name) const {
  for (const MemberEntry& e : entries_)
    if (QAnyStringView::compare(QLatin1String(e.name), name, Qt::CaseInsensitive) == 0) return e.dispid;
  return DispatchError{errc::UnknownName, QStringLiteral("Unknown name: %1").arg(name.toString())};
}

Result<std::vector<qint32>> MemberTable::GetIDsOfNames(const QStringList& names) const {
  // An empty list fails rather than answering an empty vector.
  if (names.isEmpty()) return DispatchError{errc::UnknownName, QStringLiteral("Unknown name: (none given)")};
  const Result<qint32> id = dispIdOf(names.front());
  if (!id) return id.error();
  std::vector<qint32> out{*id};
  // Argument names: those of the member's method entry, or of its write.
  const MemberEntry* e = entry(*id, MemberKind::Method);
  if (!e) e = entry(*id, MemberKind::PropertyPut);
  for (qsizetype i = 1; i < names.size(); ++i) {
    qint32 position = -1;
    if (e) {
      const auto args = e->arguments();
      // The loop does not stop at a match, so if two argument names match, the later position is
      // kept.
      for (size_t a = 0; a < args.size(); ++a)
        if (QLatin1String(args[a].name).compare(names[i], Qt::CaseInsensitive) == 0) position = qint32(a);
    }
    if (position < 0)
      return DispatchError{errc::UnknownName,
                           QStringLiteral("Unknown name: %1 is no argument of %2").arg(names[i], names.front())};
    out.push_back(position);
  }
  return out;
}

// An entry Foo, id 1, a read of I4 with no arguments, dumps as "Foo\t0x00000001\tget\tI4\t-\tyes";
// a by-reference optional BSTR argument v reads "v:&BSTR?".
QString MemberTable::dump() const {
  QString out;
  for (const MemberEntry& e : entries_) {
    QStringList args;
    for (const MemberArg& a : e.arguments())
      args << QLatin1String(a.name) % QLatin1Char(':') % (a.byRef ? QStringLiteral("&") : QString()) %
                  paramTypeName(a.type) % (a.optional ? QStringLiteral("?") : QString());
    out += QLatin1String(e.name) % QLatin1Char('\t') %
           hexId(e.dispid) %
           QLatin1Char('\t') % kindName(e.kind) % QLatin1Char('\t') % paramTypeName(e.result) % QLatin1Char('\t') %
           (args.isEmpty() ? QStringLiteral("-") : args.join(QLatin1Char(','))) % QLatin1Char('\t') %
           flashRuleName(e.flash) % QLatin1Char('\n');
  }
  return out;
}

// Every handler slot starts empty, so isBound is false and Invoke answers NotImplemented until
// bind fills a slot.
MemberDispatcher::MemberDispatcher(const MemberTable& table)
    : table_(table), handlers_(table.entries().size()) {}

// The name resolves to an id first; a name whose member has no entry of that kind still returns
// false.
bool MemberDispatcher::bind(QAnyStringView name, MemberKind kind, Handler handler) {
  const Result<qint32> id = table_.dispIdOf(name);
  if (!id) return false;
  return bind(*id, kind, std::move(handler));
}

bool MemberDispatcher::bind(qint32 dispid, MemberKind kind, Handler handler) {
  const MemberEntry* e = table_.entry(dispid, kind);
  if (!e) return false;
  // The slot index is the distance from the span's start to the found entry, valid because entry()
  // returns a pointer into that same span.
  handlers_[static_cast<size_t>(e - table_.entries().data())] = std::move(handler);
  return true;
}

bool MemberDispatcher::isBound(qint32 dispid, MemberKind kind) const {
  const MemberEntry* e = table_.entry(dispid, kind);
  return e && handlers_[static_cast<size_t>(e - table_.entries().data())];
}

void MemberDispatcher::setPrologue(std::function<void(const MemberEntry&)> prologue) {
  prologue_ = std::move(prologue);
}

DispatchError MemberDispatcher::notAvailable(const MemberEntry& entry) {
  return DispatchError{errc::NotImplemented,
                       QStringLiteral("%1 is not available in this version of Vyk_Nimbrel").arg(entry.qName())};
}

Result<Variant> MemberDispatcher::Invoke(qint32 dispid, quint16 flags, Arguments args) const {
  const MemberEntry* e = nullptr;
  // A write flag takes precedence: with 4 set only a write entry is looked for, even if 1 or 2 are
  // set too. Otherwise a method is tried before a read, so flags 3 on an id having both picks the
  // method.
  if (flags & invoke_flags::PropertyPut) {
    e = table_.entry(dispid, MemberKind::PropertyPut);
  } else {
    if (flags & invoke_flags::Method) e = table_.entry(dispid, MemberKind::Method);
    if (!e && (flags & invoke_flags::PropertyGet)) e = table_.entry(dispid, MemberKind::PropertyGet);
  }
  if (!e) {
    const auto all = table_.entriesOf(dispid);
    // The "0x" prefix from hexId is dropped because the text already writes it; an id that exists
    // but lacks the asked kind is reported by its first entry's name.
    const QString what = all.empty() ? QStringLiteral("No member has the dispatch id 0x%1")
                                           .arg(hexId(dispid).mid(2))
                                     : QStringLiteral("%1 cannot be called that way (flags %2)")
                                           .arg(QLatin1String(all.front()->name))
                                           .arg(flags);
    return DispatchError{errc::MemberNotFound, what};
  }

  const auto declared = e->arguments();
  size_t required = 0;
  for (const MemberArg& a : declared)
    if (!a.optional) ++required;
  // With two declared arguments, one of them optional, 1 or 2 are accepted, while 0 or 3 fail; the
  // message states the declared count, not the required one.
  if (args.size() < required || args.size() > declared.size())
    return DispatchError{errc::BadParamCount, QStringLiteral("%1 takes %2 argument(s), %3 given")
                                                  .arg(e->qName())
                                                  .arg(declared.size())
                                                  .arg(args.size())};
  // Each supplied argument passes checkTextLength before padding and conversion; its failure is
  // returned unchanged.
  for (size_t i = 0; i < args.size(); ++i)
    if (const Status fits = checkTextLength(*e, i, args[i]); !fits) return fits.error();
  // Pads missing trailing arguments with default Variants, so handlers can index every declared
  // position.
  args.resize(declared.size());
  for (size_t i = 0; i < declared.size(); ++i) {
    // An Empty optional argument stays Empty; an Empty required argument still goes through
    // conversion.
    if (args[i].isEmpty() && declared[i].optional) continue;
    if (declared[i].type == ParamType::Variant) continue;
    Result<Variant> converted = args[i].convertedArgument(varTypeOf(declared[i].type));
    if (!converted) {
      DispatchError err = converted.error();
      // The code from the conversion is kept; only the description gains the member and argument
      // name in front.
      err.description = QStringLiteral("%1, argument %2: %3")
                            .arg(e->qName(), QLatin1String(declared[i].name), err.description);
      return err;
    }
    args[i] = std::move(converted).value();
  }

  const Handler& handler = handlers_[static_cast<size_t>(e - table_.entries().data())];
  // An unbound entry fails here, after conversion but before the prologue, so the prologue runs
  // only for bound entries whose arguments all converted.
  if (!handler) return notAvailable(*e);
  if (prologue_) prologue_(*e);
  Result<Variant> result = handler(*e, args);
  if (!result) return result;
  // For a member with no result, the handler's value is discarded and Empty is returned.
  if (e->result == ParamType::None) return Variant();
  if (e->result == ParamType::Variant) return result;
  // A result that does not convert to the declared type fails the call, even though the handler
  // has already run.
  return result.value().convertedTo(varTypeOf(e->result));
}

}  // namespace vyk::automation
