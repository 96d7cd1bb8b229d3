#pragma once
// A Nimbrel object in the test: members by name (letter case ignored) with
// the value or failure each answers, the calls it received in order, and its
// reference count.

#include "automation/dispatch_interface.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace vyk::test {

class FakeNimbrel : public automation::DispatchInterface {
 public:
  // name -> what the member answers; a name not here is no member.
  std::map<QString, automation::Result<automation::Variant>> answers;
  QStringList calls;  // member names in lower case, in the order invoked
  int refs = 1;
  int releases = 0;

  void answer(const QString& name, automation::Result<automation::Variant> value) {
    answers.insert_or_assign(name.toLower(), std::move(value));
    ids_.insert_or_assign(name.toLower(), static_cast<qint32>(ids_.size()) + 1);
  }
  void remove(const QString& name) {
    answers.erase(name.toLower());
    ids_.erase(name.toLower());
  }
  int callsOf(const QString& name) const { return static_cast<int>(calls.count(name.toLower())); }

  quint32 AddRef() override { return static_cast<quint32>(++refs); }
  quint32 Release() override {
    ++releases;
    return static_cast<quint32>(--refs);  // the test owns the object
  }
  automation::Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override {
    const auto it = ids_.find(names.value(0).toLower());
    if (it == ids_.end())
      return automation::DispatchError{automation::errc::UnknownName, QStringLiteral("Unknown name: ") + names.value(0)};
    return std::vector<qint32>{it->second};
  }
  automation::Result<automation::Variant> Invoke(qint32 dispid, quint16 flags, std::vector<automation::Variant> args) override {
    lastFlags = flags;
    lastArgCount = args.size();
    for (const auto& [name, id] : ids_) {
      if (id != dispid) continue;
      calls << name;
      return answers.at(name);
    }
    return automation::DispatchError{automation::errc::MemberNotFound, QStringLiteral("no such id")};
  }

  quint16 lastFlags = 0;
  size_t lastArgCount = 0;

 private:
  std::map<QString, qint32> ids_;
};

}  // namespace vyk::test
