#pragma once
// The class CloudSensorII: a ClarityII cloud sensor as observatory software
// written for that interface expects it, answered from the main program's
// automation class. Each object owns one Nimbrel object (NimbrelObject),
// made when the object is made; it starts the device through it once and
// then forwards every read to one member of it, by name, with a fixed
// conversion of the result. It stores nothing else and caches nothing.

#include "automation/dispatch_interface.h"
#include "automation/member_table.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace vyk::clarity {

inline constexpr const char* kNimbrelProgId = "Vyk_Nimbrel.Nimbrel";
inline constexpr const char* kClimadeskProgId = "Vyk_Climadesk.Nimbrel";
// The sibling program's switch: application, section, key.
inline constexpr const char* kSiblingApplication = "Vyk_Climadesk";
inline constexpr const char* kSiblingSection = "Setup";
inline constexpr const char* kSiblingKey = "Emulator";

// What the object reaches outside itself. Tests put fakes here.
struct Environment {
  // CreateObject by ProgID (one reference for the caller).
  std::function<automation::Result<automation::DispatchInterface*>(const QString& progId)> create;
  // The sibling switch as stored; nullopt when it is not stored.
  std::function<std::optional<QString>()> siblingSetting;
  // Shows the creation-failure message (see creationFailureText).
  std::function<void(const QString& text)> reportFailure;
};

// The runtime's CreateObject, the settings tree, the message on standard
// error.
Environment defaultEnvironment();

// The ProgID to create: the sibling's only for the exact text "1".
QString chosenProgId(const std::optional<QString>& siblingSetting);
// "Problem with Vyk_Nimbrel - cannot start." (or Vyk_Climadesk), a line
// break, then the error's code and description.
QString creationFailureText(const QString& progId, const automation::DispatchError& error);
// WindUnits from the text of Vyk_SpeedUnits: "K" 0, "M" 1, "m" 2, "k" 3,
// anything else 4 (exact, letter case counting).
qint32 windUnitCode(const QString& speedUnits);

// Where the creation-failure message goes: a message box needs a widgets
// application, its thread, and a screen a person can see.
enum class ReportWay { MessageBox, StandardError };
ReportWay reportWay(bool widgetsApplication, bool onApplicationThread, const QString& platformName);

class CloudSensorII : public automation::DispatchInterface {
 public:
  // Creates NimbrelObject and starts the device; a failure leaves the
  // object unconnected after the message. One reference for the caller.
  explicit CloudSensorII(const Environment& environment = defaultEnvironment());
  ~CloudSensorII() override;  // releases NimbrelObject
  CloudSensorII(const CloudSensorII&) = delete;
  CloudSensorII& operator=(const CloudSensorII&) = delete;

  quint32 AddRef() override;
  quint32 Release() override;
  automation::Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override;
  automation::Result<automation::Variant> Invoke(qint32 dispid, quint16 flags,
                                                 std::vector<automation::Variant> args) override;

  bool connected() const { return NimbrelObject != nullptr; }

 private:
  // One call of a member of NimbrelObject by name, no arguments; Object
  // variable not set (91) when unconnected.
  automation::Result<automation::Variant> read(const char* name, quint16 flags) const;
  void bindMembers();

  automation::DispatchInterface* NimbrelObject = nullptr;
  automation::MemberDispatcher members_;
  std::atomic<quint32> refs_{1};
};

}  // namespace vyk::clarity
