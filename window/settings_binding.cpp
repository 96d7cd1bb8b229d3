// Where each stored setting lives in the main window, the load's own steps
// and the save.

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <array>
#include <exception>
#include <type_traits>
#include <cstdio>

#include "measure/device_link.h"
#include "base/helpers.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/setting_controls.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

// How a row's target reads and writes its control, by the control's type
// (and, for labels and alarm boxes, by the row's kind), and the control's
// signal that tells the model of a user's change. A place without such a
// signal (a caption, a colour, a sound reference, a variable) is written
// through the model by every writer, and the model shows it there.
struct SettingBinder {
  SettingsTargetRegistry& r;
  QObject* context;
  std::function<void(const QString&)> changed;
  // The target of a label's caption or colour and of an alarm box's sound
  // reference, for the dialogs that edit them.
  QHash<QPair<const QObject*, int>, QString>& places;
  // The numeric entry fields, by target: a correction of what the user types
  // waits for the user to leave the field.
  QHash<QString, VykGetNumber*>& fields;
  std::function<void(const QString&)> fieldLeft;

  void bind(const QString& target, SettingsTargetRegistry::Getter get, SettingsTargetRegistry::Setter set) {
    r.bind(target, std::move(get), std::move(set));
  }
  template <typename Sender, typename Signal>
  void watch(const QString& target, Sender* sender, Signal signal) {
    auto on = changed;
    QObject::connect(sender, signal, context, [on, target] { on(target); });
  }
  void place(const QObject* control, SettingKind kind, const QString& target) {
    places.insert(qMakePair(control, static_cast<int>(kind)), target);
  }
};

void bindSetting(SettingBinder& b, const QString& target, SettingKind, VykGetNumber* field) {
  b.bind(target, [field] { return QVariant(field->Value()); }, [field](const QVariant& v) { field->setValue(v.toDouble()); });
  b.watch(target, field, &VykGetNumber::Change);
  b.fields.insert(target, field);
  auto left = b.fieldLeft;
  QObject::connect(field, &VykGetNumber::Validate, b.context, [left, target](bool&) { left(target); });
}

// An option button: only the selected one of a group is set on loading.
void bindSetting(SettingBinder& b, const QString& target, SettingKind, QAbstractButton* button) {
  b.bind(target, [button] { return QVariant(button->isChecked()); },
         [button](const QVariant& v) {
           if (v.toBool()) button->setChecked(true);
         });
  b.watch(target, button, &QAbstractButton::toggled);
}

void bindSetting(SettingBinder& b, const QString& target, SettingKind, QCheckBox* box) {
  b.bind(target, [box] { return QVariant(CheckBoxValue(box)); }, [box](const QVariant& v) { setCheckBoxValue(box, v.toInt()); });
  b.watch(target, box, &QCheckBox::stateChanged);
}

// An alarm box: its sound reference (a text key) or its state.
void bindSetting(SettingBinder& b, const QString& target, SettingKind kind, TaggedCheckBox* box) {
  if (kind != SettingKind::Text) return bindSetting(b, target, kind, static_cast<QCheckBox*>(box));
  b.bind(target, [box] { return QVariant(box->Tag); }, [box](const QVariant& v) { box->Tag = v.toString(); });
  b.place(box, kind, target);
}

// A label: its background as a colour reference (0x00BBGGRR) for a colour
// key, its caption otherwise.
void bindSetting(SettingBinder& b, const QString& target, SettingKind kind, QLabel* label) {
  b.place(label, kind, target);
  if (kind == SettingKind::Colour) {
    b.bind(target, [label] { return QVariant(backColourRef(label)); }, [label](const QVariant& v) { setBackColourRef(label, v.toInt()); });
    return;
  }
  b.bind(target, [label] { return QVariant(label->text()); }, [label](const QVariant& v) { label->setText(v.toString()); });
}

void bindSetting(SettingBinder& b, const QString& target, SettingKind, QLineEdit* edit) {
  b.bind(target, [edit] { return QVariant(edit->text()); }, [edit](const QVariant& v) { edit->setText(v.toString()); });
  b.watch(target, edit, &QLineEdit::textChanged);
}

// A list's position: a stored position beyond the list selects nothing.
void bindSetting(SettingBinder& b, const QString& target, SettingKind, QComboBox* list) {
  b.bind(target, [list] { return QVariant(list->currentIndex()); },
         [list](const QVariant& v) { list->setCurrentIndex(v.toInt() < list->count() ? v.toInt() : -1); });
  b.watch(target, list, &QComboBox::currentIndexChanged);
}

// The window position in window units: 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
void bindSetting(SettingBinder& b, const QString& target, SettingKind, WindowEdgeSetting edge) {
  QWidget* w = edge.form;
  if (edge.top) {
    b.bind(target, [w] { return QVariant(w->y() * kTwipsPerPixel); },
           [w](const QVariant& v) { w->move(w->x(), qRound(v.toInt() / double(kTwipsPerPixel))); });
  } else {
    b.bind(target, [w] { return QVariant(w->x() * kTwipsPerPixel); },
           [w](const QVariant& v) { w->move(qRound(v.toInt() / double(kTwipsPerPixel)), w->y()); });
  }
}

void bindSetting(SettingBinder& b, const QString& target, SettingKind, TabSetting tab) {
  QTabWidget* tabs = tab.tabs;
  qint32* saved = tab.saved;
  b.bind(target, [tabs, saved] { return QVariant(tabs->count() > 0 ? tabs->currentIndex() : *saved); },
         [tabs, saved](const QVariant& v) {
           *saved = v.toInt();
           if (*saved >= 0 && *saved < tabs->count()) tabs->setCurrentIndex(*saved);
         });
  b.watch(target, tabs, &QTabWidget::currentChanged);
}

// The readings counter is the station's; its label shows it. A stored text
// that is no whole number starts the count at 0.
void bindSetting(SettingBinder& b, const QString& target, SettingKind, ReadingCountSetting counter) {
  VykNimbrelForm* f = counter.form;
  b.bind(
      target, [f] { return QVariant(QString::number(f->station.counters.ReadingCount)); },
      [f](const QVariant& v) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        f->station.setReadingCount(ok ? n : 0);
        f->ShowCounters({.readings = true});
      });
}

// A setting that lives in the model alone: nothing to bind.
void bindSetting(SettingBinder&, const QString&, SettingKind, ModelOnly) {}

// A plain variable: read and written as is.
template <typename T>
  requires(!std::is_pointer_v<T>)
void bindSetting(SettingBinder& b, const QString& target, SettingKind, T& variable) {
  b.r.bindVariable(target, variable);
}

}  // namespace

// Every row's target to the row's control.
SettingsBinding::SettingsBinding(VykNimbrelForm& form, SettingsModel& model, WindowCalls calls)
    : form_(form), model_(model), calls_(std::move(calls)) {
  targets_ = std::make_unique<SettingsTargetRegistry>();
  // The condition of the position keys: written only while the window is
  // neither minimised nor maximised.
  model_.setCondition(kWindowNormalTarget, [&form] { return !form.isMinimized() && !form.isMaximized() && !form.isFullScreen(); });
  connections_ = std::make_unique<QObject>();
  SettingBinder binder{*targets_, connections_.get(), [this](const QString& target) { controlChanged(target); },
                       controlPlaces_, numberFields_, [this](const QString& target) { fieldLeft(target); }};
  VykNimbrelForm& f = form_;
  using enum SettingKind;
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control, members, resetGroup, snapshot) \
  bindSetting(binder, QStringLiteral(target), kind, control);
#include "settings/setting_rows.def"
#undef VYK_SETTING
  // The model starts from what the controls show, as from a load (the units
  // and the role shown are those of the values shown); from here on a change
  // of either goes to the other.
  {
    const SettingsModel::LoadingScope loading(model_);
    for (int i = 0; i < model_.count(); ++i) controlChanged(model_.key(i).target);
  }
  // A numeric field is made with no text: it reads 0 but shows nothing. The
  // model announces only changes, so a setting that stays 0 through the load
  // would never reach its field; each field shows its setting's value now.
  for (auto it = numberFields_.cbegin(); it != numberFields_.cend(); ++it) {
    const int index = model_.indexOf(it.key());
    if (index >= 0 && it.value()->Text().isEmpty()) settingChanged(index);
  }
  QObject::connect(&model_, &SettingsModel::changed, connections_.get(), [this](int i) { settingChanged(i); });
}

SettingsBinding::~SettingsBinding() = default;

void SettingsBinding::settingChanged(int index) {
  if (index == settingFromControl_) {
    ++changesFromControl_;
    return;
  }
  const QString& target = model_.key(index).target;
  const int outer = settingToControl_;
  settingToControl_ = index;
  targets_->setSettingValue(target, model_.value(index));
  settingToControl_ = outer;
  // What the control could take (a list without that position, a field's
  // digits) is the value.
  controlChanged(target);
}

void SettingsBinding::controlChanged(const QString& target) {
  const int index = model_.indexOf(target);
  if (index < 0 || index == settingToControl_) return;
  const QVariant shown = targets_->settingValue(target);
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
  // control shows the corrected value, once the user has left the field for
  // a value being typed.
  if (corrected && !(beingTyped(target) && model_.correctedOnLeavingField(index))) settingChanged(index);
}

bool SettingsBinding::beingTyped(const QString& target) const {
  const VykGetNumber* field = numberFields_.value(target);
  return field && field->textField()->hasFocus();
}

void SettingsBinding::fieldLeft(const QString& target) {
  const int index = model_.indexOf(target);
  if (index < 0 || !model_.correctedOnLeavingField(index)) return;
  const QVariant shown = targets_->settingValue(target);
  if (shown.isValid() && shown.toDouble() != model_.value(index).toDouble()) settingChanged(index);
}

QString SettingsBinding::settingPlaceOf(const QObject* control, SettingKind kind) const {
  return controlPlaces_.value(qMakePair(control, static_cast<int>(kind)));
}

bool SettingsBinding::writeSettingOf(const QObject* control, SettingKind kind, const QVariant& value) {
  const QString target = settingPlaceOf(control, kind);
  return !target.isEmpty() && model_.setValue(target, value);
}

std::function<void(ColourRef, const QString*)> SettingsBinding::labelSettingWriter(QLabel* label) {
  return [this, label = QPointer<QLabel>(label)](ColourRef colour, const QString* description) {
    if (!label) return;
    if (!writeSettingOf(label, SettingKind::Colour, colour)) setBackColourRef(label, colour);
    if (description && !writeSettingOf(label, SettingKind::Text, *description)) label->setText(*description);
  };
}

void SettingsBinding::takeWindowPosition() {
  controlChanged(QStringLiteral("Left"));
  controlChanged(QStringLiteral("Top"));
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
  if (!load_->problems().isEmpty() && calls_.showStatus)
    calls_.showStatus(QStringLiteral("Some settings could not be read: defaults used"), kColourRed);
}

SettingsLoad::Hooks SettingsBinding::loadHooks() {
  SettingsLoad::Hooks h;
  // Each unit's keys are read with its options silent; then its handler runs
  // once, for the stored selection.
  h.temperatureUnit = [this](const std::function<int()>& loadKeys) {
    int selected = 0;
    {
      const QSignalBlocker b0(form_.setupDevice->UnitsTemp[0]), b1(form_.setupDevice->UnitsTemp[1]);
      selected = loadKeys();
    }
    form_.settingsPanel().UnitsTemp_Click(selected);
  };
  h.speedUnit = [this](const std::function<int()>& loadKeys) {
    int selected = 0;
    {
      const QSignalBlocker b0(form_.setupDevice->UnitsSpeed[0]), b1(form_.setupDevice->UnitsSpeed[1]),
          b2(form_.setupDevice->UnitsSpeed[2]), b3(form_.setupDevice->UnitsSpeed[3]);
      selected = loadKeys();
    }
    form_.settingsPanel().UnitsSpeed_Click(selected);
  };
  h.fixedLimit2 = [this](int m, double value) {
    const std::array<NumberTriple*, 6> limitFields = {&form_.limits->CloudLimit, &form_.limits->RainLimit,
                                                      &form_.limits->WindLimit,  &form_.limits->DayLimit,
                                                      &form_.limits->HumidityLimit, &form_.limits->PressureLimit};
    (*limitFields[m])[2]->setValue(value);
  };
  // The unsafe boxes' captions show the level names.
  h.afterLevelNames = [this](int m) {
    const std::array<LabelTriple*, 6> levelLabels = {&form_.limits->ColorCloud, &form_.limits->ColorRain,
                                                     &form_.limits->ColorWind,  &form_.limits->ColorDay,
                                                     &form_.limits->ColorHumidity, &form_.limits->ColorPressure};
    const std::array<CheckTriple*, 6> unsafeBoxes = {&form_.unsafe->CheckCloud, &form_.unsafe->CheckRain,
                                                     &form_.unsafe->CheckWind,  &form_.unsafe->CheckDay,
                                                     &form_.unsafe->CheckHumidity, &form_.unsafe->CheckPressure};
    for (int i = 0; i < 3; ++i)
      (*unsafeBoxes[m])[i]->setText(model_.text(settingPlaceOf((*levelLabels[m])[i], SettingKind::Text)));
  };
  // An alarm box with a sound shows the alarm pictures.
  h.afterSounds = [this](int m) {
    const std::array<AlarmTriple*, 6> alarmBoxes = {&form_.setupAlarm->AlarmCloud, &form_.setupAlarm->AlarmRain,
                                                    &form_.setupAlarm->AlarmWind,  &form_.setupAlarm->AlarmDay,
                                                    &form_.setupAlarm->AlarmHumidity, &form_.setupAlarm->AlarmPressure};
    for (TaggedCheckBox* box : *alarmBoxes[m])
      if (!box->Tag.isEmpty()) form_.SetAlarmIcons(box, true);
  };
  h.imagesOff = [this] {
    if (calls_.applyFreeImageOff) calls_.applyFreeImageOff();
  };
  return h;
}

void SettingsBinding::saveSettings(Position position) {
  if (!load_) return;
  // The window's position as it closes: a window moved while hidden has
  // had no move event yet.
  if (position == Position::AskWindow && !form_.isMinimized() && !form_.isMaximized() && !form_.isFullScreen())
    takeWindowPosition();
  // The station's own state that is kept from one run to the next (the
  // unit's constants and serial number, the readings counter) changes with
  // the device, not through the model: the model takes it now. (The
  // installation state the station writes through to the model itself.)
  for (int i = 0; i < model_.count(); ++i)
    if (model_.key(i).flags & SettingKey::HeldByStation) controlChanged(model_.key(i).target);
  SettingsEngine engine(load_->store(), model_);
  engine.setParameter(kDocumentsFolderParameter, form_.MyDocumentsPath);
  if (!engine.save(settingTables()))
    std::fprintf(stderr, "Vyk_Nimbrel: settings not saved: %s\n", qPrintable(load_->store().lastError()));
}

}  // namespace vyk
