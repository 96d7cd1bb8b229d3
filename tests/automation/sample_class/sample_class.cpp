// A small in-process automation class for the tests of the loader path:
// ProgID "Vyk_Test.Echo", a method Echo(text) -> text and a property Count
// (read and write). It exports the four entry points a class library has.

#include <atomic>

#include "automation/bus_create_object.h"
#include "automation/member_table.h"

using namespace vyk::automation;

namespace {

// DllGetClassObject compares its first argument with this text; any other class id gets 0x80040111
// and no object.
constexpr const char* kClassId = "{6A3F0C1E-2B7D-4E59-9C1A-0F5E2D4B7A11}";
// Counts live Echo objects only: each constructor raises it and each destructor lowers it.
// DllCanUnloadNow reports 0 only when it is zero, so live factories never hold the library.
std::atomic<int> g_objects{0};

// Echo has its own dispatch id, while the two Count entries share 0x68030000 and are told apart by
// their MemberKind; each Echo builds its MemberTable from these three entries.
const MemberEntry kEntries[] = {
    {"Echo", 0x60030001, MemberKind::Method, ParamType::BStr, 1, {{{"text", ParamType::BStr}}}, FlashRule::NoFlash},
    {"Count", 0x68030000, MemberKind::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Count", 0x68030000, MemberKind::PropertyPut, ParamType::None, 1, {{{"value", ParamType::I4}}}, FlashRule::NoFlash},
};

class Echo : public DispatchInterface {
 public:
  // members_ is built over table_, which works because table_ is declared before members_ and so
  // is constructed first.
  Echo() : table_(kEntries), members_(table_) {
    ++g_objects;
    members_.bind(QStringLiteral("Echo"), MemberKind::Method,
                  [](const MemberEntry&, Arguments& a) -> Result<Variant> { return Variant::fromBStr(a[0].bstr()); });
    members_.bind(QStringLiteral("Count"), MemberKind::PropertyGet,
                  [this](const MemberEntry&, Arguments&) -> Result<Variant> { return Variant::fromI4(count_); });
    // The put handler stores the first argument as an I4 and answers with an Empty Variant.
    members_.bind(QStringLiteral("Count"), MemberKind::PropertyPut, [this](const MemberEntry&, Arguments& a) -> Result<Variant> {
      count_ = a[0].i4();
      return Variant();
    });
  }
  ~Echo() override { --g_objects; }
  quint32 AddRef() override { return ++refs_; }
  // refs_ starts at 1, so the reference the creator holds is the first one; the Release that
  // brings it to zero deletes the object, and the returned count must not be followed by any use
  // of it.
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override { return members_.GetIDsOfNames(names); }
  Result<Variant> Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) override {
    return members_.Invoke(dispid, flags, std::move(args));
  }

 private:
  MemberTable table_;
  MemberDispatcher members_;
  qint32 count_ = 0;
  std::atomic<quint32> refs_{1};
};

class Factory : public ClassFactoryInterface {
 public:
  quint32 AddRef() override { return ++refs_; }
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Each call makes a new Echo that already holds one reference for the caller.
  Result<DispatchInterface*> CreateInstance() override { return static_cast<DispatchInterface*>(new Echo); }

 private:
  std::atomic<quint32> refs_{1};
};

}  // namespace

// *object is cleared before the checks, so every failure after the null test leaves it null. A
// null out pointer gives Fail, another class id gives 0x80040111, and an interface other than
// kIidClassFactory gives NoInterface. Otherwise the result is a new Factory holding one reference.
extern "C" __attribute__((visibility("default"))) quint32 DllGetClassObject(const char* clsid, const char* iid, void** object) {
  if (!object) return errc::Fail;
  *object = nullptr;
  if (QLatin1String(clsid) != QLatin1String(kClassId)) return 0x80040111u;  // class not available
  if (QLatin1String(iid) != QLatin1String(kIidClassFactory)) return errc::NoInterface;
  *object = static_cast<ClassFactoryInterface*>(new Factory);
  return 0;
}
extern "C" __attribute__((visibility("default"))) quint32 DllCanUnloadNow() { return g_objects == 0 ? 0 : 1; }
// Registering and unregistering do nothing and report success.
extern "C" __attribute__((visibility("default"))) quint32 DllRegisterServer() { return 0; }
extern "C" __attribute__((visibility("default"))) quint32 DllUnregisterServer() { return 0; }
