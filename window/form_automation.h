#pragma once
// The main window's side of the class Nimbrel: the members act on the core
// objects of the window's station core (automation/core_services.h), and the
// window carries out what is about the window itself (WindowAdaptor): its
// place on the screen, the communication lamp, the users label, the
// decision's display, the alarm pictures, the record options and the
// constant editor. The members themselves live in automation/nimbrel_object.h.

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "automation/core_services.h"
#include "automation/nimbrel_object.h"

class QLabel;

namespace vyk {
class VykNimbrelForm;
}

namespace vyk::automation {

class FormAutomation final : public CoreServices, public WindowAdaptor {
 public:
  explicit FormAutomation(VykNimbrelForm& form);
  ~FormAutomation() override;

  // The program's answers (ProgramState::objectSafety).
  SafetyFlags objectSafety() override;

  // WindowAdaptor
  QObject* context() override;
  bool isVisible() const override;
  QPoint position() const override;
  void moveTo(QPoint topLeft) override;
  void showNormal() override;
  void showMinimized() override;
  void flashComLamp(ColourRef colour, bool showPeriod) override;
  void showUsers(qint32 count, qint32 delta) override;
  void showDecision(const std::optional<UnsafeDisplay>& display) override;
  void showClientHold(bool held, const QString& text) override;
  void showClientHoldEnded() override;
  qint32 messageReply() const override;
  void showAlarmPictures(Setting alarm, bool sound) override;
  void showCloudTempFactors(bool on) override;
  bool modifyFieldWithoutWaiting(const QString& caption, std::function<void(const QString&)> accepted) override;
  bool fieldEditorOpen() const override { return clientFieldEditor_ != nullptr; }

  // The constant editor on a label of the window, modal: its OK writes the
  // entry into the label.
  void ModifyField(QLabel* label);

 private:
  VykNimbrelForm& form_;
  QPointer<QWidget> clientFieldEditor_;  // the constant editor shown for a client
};

using FormGetter = std::function<VykNimbrelForm*()>;

// The services of the window that `form` returns (null: none).
ServicesGetter servicesOf(FormGetter form);

// The members, objects and server of automation/nimbrel_object.h for the
// window that `form` returns.
std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(FormGetter form, quint64 holder = 0);
std::unique_ptr<MemberDispatcher> makeFormDispatcher(FormGetter form);
DispatchInterface* newNimbrelObject(FormGetter form);
BusClassServer* serveNimbrel(const QDBusConnection& connection, FormGetter form, QString* error);

// The program's server on the session bus for the main window (see
// automation/nimbrel_object.h).
BusClassServer* startNimbrelServer(const QString& executable);

}  // namespace vyk::automation
