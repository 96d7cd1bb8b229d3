// Where each stored setting lives in the main window, the load's own steps
// and the save.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <array>
#include <exception>
#include <type_traits>
#include <utility>
#include <cstdio>

#include "measure/device_link.h"
#include "base/helpers.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/form_state.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/setting_controls.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "station/station_core.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/panels.h"
#include "window/program_state.h"
#include "window/safety_view.h"
#include "window/shell_view.h"

namespace vyk {
namespace {

// The name of a row's place, by which the load and the save reach it.
const QString& targetOf(Setting setting) { return settingRow(setting).key.target; }

// How a row's target reads and writes its control, by the control's type
// (and, for labels and alarm boxes, by the row's kind), and the control's
// signal that tells the model of a user's change. A place without such a
// signal (a caption, a colour, a sound reference, a variable) is written
// through the model by every writer, and the model shows it there.
struct SettingBinder {
  SettingsTargetRegistry& r;
  QObject* context;
  std::function<void(Setting)> changed;
  // The setting of a label's caption or colour and of an alarm box's sound
  // reference, for the dialogs that edit them.
  QHash<QPair<const QObject*, int>, Setting>& places;
  // The numeric entry fields, by setting: what is being typed in one is
  // entered before the settings are saved.
  QHash<int, VykGetNumber*>& fields;

  void bind(Setting setting, SettingsTargetRegistry::Getter get, SettingsTargetRegistry::Setter set) {
    r.bind(targetOf(setting), std::move(get), std::move(set));
  }
  template <typename Sender, typename Signal>
  void watch(Setting setting, Sender* sender, Signal signal) {
    auto on = changed;
    QObject::connect(sender, signal, context, [on, setting] { on(setting); });
  }
  void place(const QObject* control, SettingKind kind, Setting setting) {
    places.insert(qMakePair(control, static_cast<int>(kind)), setting);
  }
};

// A numeric field's value reaches the model when it is whole: written by
// code at once, typed when the user leaves the field or presses Enter. So
// the rules that follow the setting (clamps, couplings, what the station does
// with it) run once, on the value the user meant, and not on "5" and "50" on
// the way to "500".
void bindSetting(SettingBinder& b, Setting setting, SettingKind, VykGetNumber* field) {
  b.bind(setting, [field] { return QVariant(field->Value()); }, [field](const QVariant& v) { field->setValue(v.toDouble()); });
  b.watch(setting, field, &VykGetNumber::valueEntered);
  b.fields.insert(settingIndex(setting), field);
}

// An option button: only the selected one of a group is set on loading.
void bindSetting(SettingBinder& b, Setting setting, SettingKind, QAbstractButton* button) {
  b.bind(setting, [button] { return QVariant(button->isChecked()); },
         [button](const QVariant& v) {
           if (v.toBool()) button->setChecked(true);
         });
  b.watch(setting, button, &QAbstractButton::toggled);
}

void bindSetting(SettingBinder& b, Setting setting, SettingKind, QCheckBox* box) {
  b.bind(setting, [box] { return QVariant(checkBoxValue(box)); }, [box](const QVariant& v) { setCheckBoxValue(box, v.toInt()); });
  b.watch(setting, box, &QCheckBox::stateChanged);
}

// An alarm box: its sound reference (a text key) or its state.
void bindSetting(SettingBinder& b, Setting setting, SettingKind kind, TaggedCheckBox* box) {
  if (kind != SettingKind::Text) return bindSetting(b, setting, kind, static_cast<QCheckBox*>(box));
  b.bind(setting, [box] { return QVariant(box->Tag); }, [box](const QVariant& v) { box->Tag = v.toString(); });
  b.place(box, kind, setting);
}

// A label: its background as a colour reference (0x00BBGGRR) for a colour
// key, its caption otherwise.
void bindSetting(SettingBinder& b, Setting setting, SettingKind kind, QLabel* label) {
  b.place(label, kind, setting);
  if (kind == SettingKind::Colour) {
    b.bind(setting, [label] { return QVariant(backColourRef(label)); }, [label](const QVariant& v) { setBackColourRef(label, v.toInt()); });
    return;
  }
  b.bind(setting, [label] { return QVariant(label->text()); }, [label](const QVariant& v) { label->setText(v.toString()); });
}

void bindSetting(SettingBinder& b, Setting setting, SettingKind, QLineEdit* edit) {
  b.bind(setting, [edit] { return QVariant(edit->text()); }, [edit](const QVariant& v) { edit->setText(v.toString()); });
  b.watch(setting, edit, &QLineEdit::textChanged);
}

// A list's position: a stored position beyond the list selects nothing.
void bindSetting(SettingBinder& b, Setting setting, SettingKind, QComboBox* list) {
  b.bind(setting, [list] { return QVariant(list->currentIndex()); },
         [list](const QVariant& v) { list->setCurrentIndex(v.toInt() < list->count() ? v.toInt() : -1); });
  b.watch(setting, list, &QComboBox::currentIndexChanged);
}

// The window position in window units: 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
void bindSetting(SettingBinder& b, Setting setting, SettingKind, WindowEdgeSetting edge) {
  QWidget* w = &edge.places->positionedWindow();
  if (edge.top) {
    b.bind(setting, [w] { return QVariant(w->y() * kTwipsPerPixel); },
           [w](const QVariant& v) { w->move(w->x(), qRound(v.toInt() / double(kTwipsPerPixel))); });
  } else {
    b.bind(setting, [w] { return QVariant(w->x() * kTwipsPerPixel); },
           [w](const QVariant& v) { w->move(qRound(v.toInt() / double(kTwipsPerPixel)), w->y()); });
  }
}

void bindSetting(SettingBinder& b, Setting setting, SettingKind, TabSetting tab) {
  QTabWidget* tabs = tab.tabs;
  qint32* saved = tab.saved;
  b.bind(setting, [tabs, saved] { return QVariant(tabs->count() > 0 ? tabs->currentIndex() : *saved); },
         [tabs, saved](const QVariant& v) {
           *saved = v.toInt();
           if (*saved >= 0 && *saved < tabs->count()) tabs->setCurrentIndex(*saved);
         });
  b.watch(setting, tabs, &QTabWidget::currentChanged);
}

// The readings counter is the station's; its label shows it. A stored text
// that is no whole number starts the count at 0.
void bindSetting(SettingBinder& b, Setting setting, SettingKind, ReadingCountSetting counter) {
  SettingPlaces* f = counter.places;
  b.bind(
      setting, [f] { return QVariant(QString::number(f->core().station().counters.ReadingCount)); },
      [f](const QVariant& v) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        f->core().station().setReadingCount(ok ? n : 0);
        f->cycleView().showCounters({.readings = true});
      });
}

// A setting that lives in the model alone: nothing to bind.
void bindSetting(SettingBinder&, Setting, SettingKind, ModelOnly) {}

// A plain variable: read and written as is.
template <typename T>
  requires(!std::is_pointer_v<T>)
void bindSetting(SettingBinder& b, Setting setting, SettingKind, T& variable) {
  b.r.bindVariable(targetOf(setting), variable);
}

}  // namespace

// Every row's target to the row's control.
SettingsBinding::SettingsBinding(SettingPlaces& places, SettingsModel& model, Host host)
    : places_(places), model_(model), host_(std::move(host)) {
  targets_ = std::make_unique<SettingsTargetRegistry>();
  // The condition of the position keys: written only while the window is
  // neither minimised nor maximised.
  model_.setCondition(kWindowNormalTarget, [w = &places_.positionedWindow()] { return !w->isMinimized() && !w->isMaximized() && !w->isFullScreen(); });
  connections_ = std::make_unique<QObject>();
  SettingBinder binder{*targets_, connections_.get(), [this](Setting setting) { controlChanged(setting); },
                       controlPlaces_, numberFields_};
  SettingPlaces& f = places_;
  using enum SettingKind;
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, modifiers, control, members, resetGroup, snapshot) \
  bindSetting(binder, Setting::handle, kind, control);
#include "settings/setting_rows.def"
#undef VYK_SETTING
  // The model starts from what the controls show, as from a load (the units
  // and the role shown are those of the values shown); from here on a change
  // of either goes to the other.
  {
    const SettingsModel::LoadingScope loading(model_);
    for (int i = 0; i < model_.count(); ++i) controlChanged(settingAt(i));
  }
  // A numeric field is made with no text: it reads 0 but shows nothing. The
  // model announces only changes, so a setting that stays 0 through the load
  // would never reach its field; each field shows its setting's value now.
  for (auto it = numberFields_.cbegin(); it != numberFields_.cend(); ++it)
    if (it.value()->Text().isEmpty()) settingChanged(it.key());
  QObject::connect(&model_, &SettingsModel::changed, connections_.get(), [this](int i) { settingChanged(i); });
}

SettingsBinding::~SettingsBinding() = default;

void SettingsBinding::settingChanged(int index) {
  if (index == settingFromControl_) {
    ++changesFromControl_;
    return;
  }
  const Setting setting = settingAt(index);
  const int outer = settingToControl_;
  settingToControl_ = index;
  targets_->setSettingValue(targetOf(setting), model_.value(index));
  settingToControl_ = outer;
  // What the control could take (a list without that position, a field's
  // digits) is the value.
  controlChanged(setting);
}

void SettingsBinding::controlChanged(Setting setting) {
  const int index = settingIndex(setting);
  if (index == settingToControl_) return;
  const QVariant shown = targets_->settingValue(targetOf(setting));
  if (!shown.isValid()) return;
  const int outer = settingFromControl_;
  const int outerChanges = changesFromControl_;
  settingFromControl_ = index;
  changesFromControl_ = 0;
  model_.setValue(index, shown);
  const bool corrected = changesFromControl_ > 1;
  settingFromControl_ = outer;
  changesFromControl_ = outerChanges;
  // A rule of the model's corrected what the control gave it (a clamp): the
  // control shows the corrected value.
  if (corrected) settingChanged(index);
}

void SettingsBinding::enterTypedValues() {
  for (VykGetNumber* field : std::as_const(numberFields_))
    if (field->typing() && !(host_.holdsTyped && host_.holdsTyped(*field))) field->enterTyped();
}

std::optional<Setting> SettingsBinding::settingPlaceOf(const QObject* control, SettingKind kind) const {
  const auto place = controlPlaces_.constFind(qMakePair(control, static_cast<int>(kind)));
  if (place == controlPlaces_.constEnd()) return std::nullopt;
  return *place;
}

bool SettingsBinding::writeSettingOf(const QObject* control, SettingKind kind, const QVariant& value) {
  const std::optional<Setting> setting = settingPlaceOf(control, kind);
  return setting && model_.setValue(*setting, value);
}

std::function<void(ColourRef, const QString*)> SettingsBinding::labelSettingWriter(QLabel* label) {
  return [this, label = QPointer<QLabel>(label)](ColourRef colour, const QString* description) {
    if (!label) return;
    if (!writeSettingOf(label, SettingKind::Colour, colour)) setBackColourRef(label, colour);
    if (description && !writeSettingOf(label, SettingKind::Text, *description)) label->setText(*description);
  };
}

void SettingsBinding::takeWindowPosition() {
  controlChanged(Setting::Left);
  controlChanged(Setting::Top);
}

// ---- The load's steps --------------------------------------------------------

SettingsLoad& SettingsBinding::beginLoad() {
  load_ = std::make_unique<SettingsLoad>(model_);
  return *load_;
}

bool SettingsBinding::loadCompleted() const { return load_ && load_->completed(); }

const QStringList& SettingsBinding::loadProblems() const {
  static const QStringList none;
  return load_ ? load_->problems() : none;
}

void SettingsBinding::finishSettingsLoad() {
  load_->finish();
  if (!load_->problems().isEmpty() && host_.ShowStatus)
    host_.ShowStatus(QStringLiteral("Some settings could not be read: defaults used"), kColourRed);
}

SettingsLoad::Hooks SettingsBinding::loadHooks() {
  SettingsLoad::Hooks h;
  // Each unit's keys are read with its options silent; then its handler runs
  // once, for the stored selection.
  h.temperatureUnit = [this](const std::function<int()>& loadKeys) {
    int selected = 0;
    places_.settingsPanel().withUnitOptionsQuiet(SettingsPanelView::UnitOptions::Temperature,
                                                 [&] { selected = loadKeys(); });
    places_.settingsPanel().UnitsTemp_Click(selected);
  };
  h.speedUnit = [this](const std::function<int()>& loadKeys) {
    int selected = 0;
    places_.settingsPanel().withUnitOptionsQuiet(SettingsPanelView::UnitOptions::Speed, [&] { selected = loadKeys(); });
    places_.settingsPanel().UnitsSpeed_Click(selected);
  };
  h.fixedLimit2 = [this](int m, double value) { places_.settingsPanel().showFixedLimit2(m, value); };
  // The unsafe boxes' captions show the level names.
  h.afterLevelNames = [this](int m) { places_.settingsPanel().showUnsafeBoxCaptions(m); };
  // An alarm box with a sound shows the alarm pictures.
  h.afterSounds = [this](int m) { places_.safetyView().showSoundPictures(m); };
  h.imagesOff = [this] {
    if (host_.applyFreeImageOff) host_.applyFreeImageOff();
  };
  return h;
}

void SettingsBinding::saveSettings(Position position) {
  if (!load_) return;
  // A value still being typed (the program closed by the system, the focus
  // never left the field) is the user's: it is entered, with its rules, and
  // saved; but not a threshold out of its order, which the user could not
  // have left the field with: the value before it is saved.
  enterTypedValues();
  // The window's position as it closes: a window moved while hidden has
  // had no move event yet.
  if (position == Position::AskWindow && !places_.positionedWindow().isMinimized() && !places_.positionedWindow().isMaximized() &&
      !places_.positionedWindow().isFullScreen())
    takeWindowPosition();
  // The station's own state that is kept from one run to the next (the
  // unit's constants and serial number, the readings counter) changes with
  // the device, not through the model: the model takes it now. (The
  // installation state the station writes through to the model itself.)
  for (int i = 0; i < model_.count(); ++i)
    if (model_.key(i).flags & SettingKey::HeldByStation) controlChanged(settingAt(i));
  SettingsEngine engine(load_->store(), model_);
  engine.setParameter(kDocumentsFolderParameter, host_.documentsFolder ? host_.documentsFolder() : QString());
  if (!engine.save(settingTables()))
    std::fprintf(stderr, "Vyk_Nimbrel: settings not saved: %s\n", qPrintable(load_->store().lastError()));
}

}  // namespace vyk
