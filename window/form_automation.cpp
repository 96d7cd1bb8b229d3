#include "window/form_automation.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <type_traits>

#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_elect_const.h"
#include "window/cycle_view.h"
#include "window/setting_controls.h"
#include "window/vyk_nimbrel_bas.h"
#include "station/station_core.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/panels.h"
#include "window/program_state.h"
#include "window/safety_view.h"
#include "window/settings_panel_view.h"
#include "window/shell_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk::automation {

FormAutomation::FormAutomation(VykNimbrelForm& form) : CoreServices(form.core(), this), form_(form) {}
FormAutomation::~FormAutomation() = default;

// ---- The window -------------------------------------------------------------------

SafetyFlags FormAutomation::objectSafety() { return form_.program().objectSafety; }

QObject* FormAutomation::context() { return &form_; }
bool FormAutomation::isVisible() const { return form_.isVisible(); }
QPoint FormAutomation::position() const { return form_.pos(); }
void FormAutomation::moveTo(QPoint topLeft) { form_.move(topLeft); }

void FormAutomation::showNormal() {
  form_.showNormal();
  form_.show();
}

void FormAutomation::showMinimized() { form_.showMinimized(); }

void FormAutomation::flashComLamp(ColourRef colour, bool showPeriod) {
  const QString calls = form_.comIndicator().countCall();
  std::optional<QString> period;
  if (showPeriod) period = form_.comIndicator().takePeriod(NowMilliseconds());
  form_.cycleView().paintComLamp(colour, calls, period);
}

// The first user hides Stop and shows the automation frame; the close button
// is refused while any is attached. When the last one leaves, the run frame
// offers again the one button that fits the device: Stop while it runs,
// Start while it is stopped (a client may have started or stopped it).
void FormAutomation::showUsers(qint32 count, qint32 delta) {
  const UsersLook look = UsersLookFor(count, delta);
  if (look == UsersLook::FirstClient) form_.comIndicator().restart(NowMilliseconds());
  form_.cycleView().showUsers(count, look);
  if (look != UsersLook::LabelOnly) VykNimbrelBas::EnableCloseButton(&form_, look == UsersLook::NoClient);
  form_.shellView().UpdateMenus();
}

void FormAutomation::showDecision(const std::optional<UnsafeDisplay>& display) { form_.safetyView().showDecision(display); }

// While a client holds the decision, the unsafe-level and alarm boxes give
// way to the client's label (the safety module empties the remaining delay's
// caption, and the safety view shows it).
void FormAutomation::showClientHold(bool held, const QString& text) {
  form_.settingsPanel().showLocalControl(text);
  form_.safetyView().showUnsafeLevelFrame(!held);
}

void FormAutomation::showClientHoldEnded() { form_.safetyView().showUnsafeLevelFrame(true); }

qint32 FormAutomation::messageReply() const { return form_.exchange().VykMsgReply; }

namespace {
// The alarm box among the rows' controls; nothing for another control.
TaggedCheckBox* alarmBoxOf(TaggedCheckBox* box) { return box; }
template <typename Other>
TaggedCheckBox* alarmBoxOf(const Other&) {
  return nullptr;
}
}  // namespace

void FormAutomation::showAlarmPictures(Setting alarm, bool sound) {
  [[maybe_unused]] SettingPlaces& f = form_;
  TaggedCheckBox* box = nullptr;
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, modifiers, control, members, resetGroup, snapshot) \
  if (!box && alarm == Setting::handle) box = alarmBoxOf(control);
#include "settings/setting_rows.def"
#undef VYK_SETTING
  form_.safetyView().SetAlarmIcons(box, sound);
}

void FormAutomation::showCloudTempFactors(bool on) { form_.CloudTempSet(on); }

namespace {
// The editor on a caption, centred over the window.
void placeElectConst(VykElectConst& editor, const QString& caption, const QRect& main) {
  editor.NewValue->setText(caption);
  editor.move(main.left() + (main.width() - editor.width()) / 2, main.top() + (main.height() - editor.height()) / 2);
}
}  // namespace

void FormAutomation::ModifyField(QLabel* label) {
  VykElectConst editor(&form_);
  editor.EditedLabel = label;
  placeElectConst(editor, label ? label->text() : QString(), form_.frameGeometry());
  form_.settingsPanel().runPanelDialog(editor);
}

bool FormAutomation::modifyFieldWithoutWaiting(const QString& caption, std::function<void(const QString&)> accepted) {
  if (clientFieldEditor_) return false;
  auto* editor = new VykElectConst(&form_);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  placeElectConst(*editor, caption, form_.frameGeometry());
  QObject::connect(editor, &QDialog::accepted, &form_,
                   [editor, accepted = std::move(accepted)] { accepted(editor->NewValue->Text()); });
  QObject::connect(editor, &QDialog::finished, &form_, [this] { clientFieldEditor_ = nullptr; });
  // Modal to the window, but shown without a wait of its own.
  clientFieldEditor_ = editor;
  editor->open();
  return true;
}

// ---- The members for a window -------------------------------------------------------

ServicesGetter servicesOf(FormGetter form) {
  return [form = std::move(form)]() -> NimbrelServices* {
    VykNimbrelForm* f = form();
    return f ? &f->automation() : nullptr;
  };
}

std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(FormGetter form, quint64 holder) {
  return makeNimbrelDispatcher(servicesOf(std::move(form)), holder);
}

std::unique_ptr<MemberDispatcher> makeFormDispatcher(FormGetter form) { return makeFormDispatcher(servicesOf(std::move(form))); }

DispatchInterface* newNimbrelObject(FormGetter form) { return newNimbrelObject(servicesOf(std::move(form))); }

BusClassServer* serveNimbrel(const QDBusConnection& connection, FormGetter form, QString* error) {
  return serveNimbrel(connection, servicesOf(std::move(form)), error);
}

BusClassServer* startNimbrelServer(const QString& executable) {
  return startNimbrelServer(executable, servicesOf([] { return VykNimbrelBas::mainForm(); }));
}

}  // namespace vyk::automation

namespace vyk::automation {
std::shared_ptr<FormAutomation> makeFormAutomation(QMainWindow& form) {
  return std::make_shared<FormAutomation>(static_cast<VykNimbrelForm&>(form));
}
}  // namespace vyk::automation
