#pragma once
// The settings model and the main window's controls kept equal, both ways,
// and the load and the save of the settings file through the model.
//
// Every row of settings/setting_rows.def names the control (or the variable)
// that shows its setting; the binding reads and writes that control for the
// model. A change of the model goes to its control at once; a user's change
// of a control goes to the model (a numeric field's once its value is whole:
// when the user leaves it or presses Enter). The load runs the steps of
// settings/settings_load.h with the window's own work between them; a window
// whose load failed never saves its settings.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "base/colours.h"
#include "settings/setting_handles.h"
#include "settings/settings_engine.h"
#include "settings/settings_load.h"
#include "window/setting_controls.h"

class QLabel;
class QObject;
class VykGetNumber;

namespace vyk {

class SettingsModel;
class SettingsStore;
class SettingsTargetRegistry;

class SettingsBinding {
 public:
  // What the binding needs of the window beyond its controls.
  struct Host {
    // The first status line.
    std::function<void(const QString& text, qint32 colour)> ShowStatus;
    // Hides the image options when the image library is missing.
    std::function<void()> applyFreeImageOff;
    // The documents folder the load took (a parameter of the save).
    std::function<QString()> documentsFolder;
    // True for a field whose value being typed the window would not let
    // the user leave it with (a threshold out of its order): the save does
    // not enter it. Unset: every typed value is entered.
    std::function<bool(const VykGetNumber& field)> holdsTyped;
  };

  // Binds every row to its control among `places` (whose controls exist)
  // and takes into `model` what the controls show.
  SettingsBinding(SettingPlaces& places, SettingsModel& model, Host host);
  ~SettingsBinding();
  SettingsBinding(const SettingsBinding&) = delete;
  SettingsBinding& operator=(const SettingsBinding&) = delete;

  // The setting that a label's caption or colour (kind Text or Colour) or an
  // alarm box's sound reference (kind Text) shows; nothing for none.
  std::optional<Setting> settingPlaceOf(const QObject* control, SettingKind kind) const;
  // Writes that setting through the model, which shows it on the control;
  // false when the control shows no setting of that kind or the value does
  // not convert.
  bool writeSettingOf(const QObject* control, SettingKind kind, const QVariant& value);
  // What the colour chooser calls with its result for a label: the colour
  // and the description go through the settings where the label shows one,
  // onto the label otherwise.
  std::function<void(ColourRef, const QString*)> labelSettingWriter(QLabel* label);

  // The window's position into the model (the move of a window in its
  // normal state, and the close).
  void takeWindowPosition();

  // ---- The load ------------------------------------------------------------
  // A new load of the settings file into the model (settings/settings_load.h),
  // which forgets an earlier load.
  SettingsLoad& beginLoad();
  // The settings file, once a load has begun.
  bool hasStore() const { return load_ != nullptr; }
  // The window's part of the load's own steps: the unit options with their
  // handlers, a magnitude's Unknown rule with the field that shows its
  // mirror, the unsafe boxes' captions, the alarm boxes' pictures and the
  // image options.
  SettingsLoad::Hooks loadHooks();
  // Reports what the load met and settles whether it completed.
  void finishSettingsLoad();
  // True once every step of the load has run; only then are settings saved.
  bool loadCompleted() const;
  // Problems met while loading (unreadable values, failed steps).
  const QStringList& loadProblems() const;

  // Writes the settings file (nothing before a load began). The window's
  // position is asked of the window (`AskWindow`), or is the one its last
  // move left in the model (`AsLastMoved`: a window on a display that is
  // gone has nothing to tell).
  enum class Position { AskWindow, AsLastMoved };
  void saveSettings(Position position = Position::AskWindow);

 private:
  void settingChanged(int index);
  void controlChanged(Setting setting);
  // Enters what is being typed in any numeric field, but for a value the
  // window holds back (Host::holdsTyped).
  void enterTypedValues();

  SettingPlaces& places_;
  SettingsModel& model_;
  Host host_;
  std::unique_ptr<SettingsLoad> load_;
  std::unique_ptr<SettingsTargetRegistry> targets_;  // each row's control, by target
  QHash<QPair<const QObject*, int>, Setting> controlPlaces_;  // see settingPlaceOf()
  QHash<int, VykGetNumber*> numberFields_;                    // the numeric fields, by setting index
  int settingToControl_ = -1;    // the setting being shown by its control
  int settingFromControl_ = -1;  // the setting being taken from its control
  int changesFromControl_ = 0;   // changes of that setting announced while it is taken
  // The context of the connections between the controls and the model: gone
  // first, so that no control being destroyed reaches the model.
  std::unique_ptr<QObject> connections_;
};

}  // namespace vyk
