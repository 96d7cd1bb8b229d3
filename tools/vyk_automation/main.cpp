// vyk_automation: creates an automation class by its ProgID and calls its
// members by name, late bound (name lookup, then Invoke).

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "automation/bus_create_object.h"
#include "automation/member_table.h"

using namespace vyk::automation;

namespace {

// Creates one automation object from the ProgID in the first argument, then makes each further
// argument a call on it, or each non-blank line of standard input when the only call is "-".
// runCall splits a call into a member name, invoke flags and arguments, parsing each value with
// parseValue. It then looks the name up, invokes it and prints the result through valueText. Calls
// keep running after one fails, and the exit status records whether any call failed.
const char* kHelp =
    "Usage: vyk_automation PROGID CALL...\n"
    "       vyk_automation PROGID -\n"
    "\n"
    "Creates one object of the automation class PROGID and makes each CALL on it\n"
    "in turn, printing one line per result. A class registered in the settings\n"
    "of \"Vyk_Automation\" is loaded in process; any other ProgID is asked for on\n"
    "the session bus (Vyk_Nimbrel.Nimbrel starts the program when it is not\n"
    "running).\n"
    "\n"
    "CALL is one of\n"
    "  Member               read a property, or call a method without arguments\n"
    "  Member=VALUE         write a property\n"
    "  Member(ARG,ARG,...)  call a method with arguments\n"
    "Member names ignore letter case. A VALUE or ARG is True or False, a number\n"
    "(\".\" for decimals), or text; put text in double quotes to keep it text\n"
    "(\"12\") or to keep commas and blanks in it.\n"
    "With \"-\" the calls are read from standard input, one per line, until it\n"
    "ends; the object lives until then.\n"
    "\n"
    "Examples:\n"
    "  vyk_automation Vyk_Nimbrel.Nimbrel Safe\n"
    "  vyk_automation Vyk_Nimbrel.Nimbrel ThreshTempClear=-6\n"
    "  vyk_automation Vyk_Nimbrel.Nimbrel 'Vyk_DataDisplayed(value,cloud)'\n"
    "\n"
    "Exit status: 0 when every call succeeded, 1 when one failed (its code and\n"
    "description go to standard error), 2 for a usage error.\n";

// Tries, in order, quoted text, True or False in any letter case, a 32-bit integer, a double, and
// finally plain text. So "12" gives I4 12, "1.5" gives R8 1.5, and "\"12\"" gives the text 12. The
// text is trimmed first, so the quotes must be the outermost characters after the blanks are
// removed.
Variant parseValue(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
    return Variant::fromBStr(text.mid(1, text.size() - 2));
  if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return Variant::fromBool(true);
  if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return Variant::fromBool(false);
  bool ok = false;
  const int i = text.toInt(&ok);
  if (ok) return Variant::fromI4(i);
  const double d = text.toDouble(&ok);
  if (ok) return Variant::fromR8(d);
  return Variant::fromBStr(text);
}

// Splits "a, \"b,c\", d" at the commas outside quotes.
QStringList splitArguments(const QString& text) {
  // The quote characters stay in the pieces, so parseValue can still tell quoted text apart. Empty
  // text gives an empty list, so "M()" passes no arguments, while "a," gives "a" and an empty
  // piece.
  QStringList out;
  QString current;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (c == QLatin1Char(',') && !quoted) {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.trimmed().isEmpty() || !out.isEmpty()) out << current;
  return out;
}

// Turns a result into printed text. Dates print as their double with 15 significant digits; an
// array prints one line per row, with cells separated by tabs and each cell turned to text in the
// same way.
QString valueText(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return {};
    case VarType::Bool: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::BStr: return v.bstr();
    case VarType::I2: return QString::number(v.i2());
    case VarType::I4: return QString::number(v.i4());
    case VarType::R8:
    case VarType::Date: return QString::number(v.r8(), 'g', 15);
    case VarType::Dispatch: return v.dispatch().path;
    case VarType::VariantArray: {
      QStringList lines;
      for (const auto& row : v.array().rows()) {
        QStringList cells;
        for (const Variant& cell : row) cells << valueText(cell);
        lines << cells.join(QLatin1Char('\t'));
      }
      return lines.join(QLatin1Char('\n'));
    }
  }
  // Reached only for a type the switch does not list, which prints as an empty line.
  return {};
}

// One call; prints its result. False when it failed.
bool runCall(DispatchInterface& object, const QString& call) {
  QString name = call.trimmed();
  // A bare name is sent as both a method call and a property read, so the object can treat it as
  // either.
  quint16 flags = invoke_flags::Method | invoke_flags::PropertyGet;
  std::vector<Variant> args;
  const int eq = name.indexOf(QLatin1Char('='));
  const int paren = name.indexOf(QLatin1Char('('));
  // An "=" before any "(" makes a property write: "A=f(x)" writes the text f(x), while "M(a=b)" is
  // a call. eq > 0 means a leading "=" is never taken as a write.
  if (eq > 0 && (paren < 0 || eq < paren)) {
    args.push_back(parseValue(name.mid(eq + 1)));
    name = name.left(eq).trimmed();
    flags = invoke_flags::PropertyPut;
  } else if (paren > 0 && name.endsWith(QLatin1Char(')'))) {
    // The mid takes the text between the parentheses: for "M(1,2)", size 6 and paren 1 give mid(2,
    // 3), which is "1,2".
    for (const QString& a : splitArguments(name.mid(paren + 1, name.size() - paren - 2))) args.push_back(parseValue(a));
    name = name.left(paren).trimmed();
  }
  // One name is looked up, and only the first id returned is used.
  const auto ids = object.GetIDsOfNames({name});
  if (!ids) {
    std::fprintf(stderr, "vyk_automation: %s: %s\n", qPrintable(name), qPrintable(ids.error().text()));
    return false;
  }
  const Result<Variant> r = object.Invoke(ids.value().front(), flags, std::move(args));
  if (!r) {
    std::fprintf(stderr, "vyk_automation: %s: %s\n", qPrintable(name), qPrintable(r.error().text()));
    return false;
  }
  // A property write prints nothing; every other call prints one line, which is empty for an Empty
  // result.
  if (flags != invoke_flags::PropertyPut) std::printf("%s\n", valueText(r.value()).toLocal8Bit().constData());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() < 2) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  const Result<DispatchInterface*> made = CreateObject(args[0]);
  if (!made) {
    std::fprintf(stderr, "vyk_automation: %s\n", qPrintable(made.error().text()));
    return 1;
  }
  DispatchInterface* object = made.value();
  bool ok = true;
  // "-" reads standard input only when it is the sole call; among other calls it is sent as a
  // member name.
  if (args.size() == 2 && args[1] == QStringLiteral("-")) {
    std::string line;
    while (std::getline(std::cin, line)) {
      const QString call = QString::fromLocal8Bit(line.c_str()).trimmed();
      // runCall comes first in the expression, so a failed call does not skip the calls after it.
      if (!call.isEmpty()) ok = runCall(*object, call) && ok;
    }
  } else {
    for (const QString& call : args.mid(1)) ok = runCall(*object, call) && ok;
  }
  object->Release();
  return ok ? 0 : 1;
}
