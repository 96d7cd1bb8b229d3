#pragma once
// What the role switch and the lock of the running device do to the settings
// panel, as tables of control changes, without any widget. The window looks
// each control up by its name ("Label3(8)", "HeatTemp(0)", …) and applies the
// change in the table's order.

#include <QList>
#include <QString>

namespace vyk {

struct ControlChange {
  enum Kind {
    Visible,  // show (flag true) or hide
    Enabled,  // enable (flag true) or disable
    Caption,  // set the caption to text
    Select,   // select the option
  };
  QString control;
  Kind kind = Visible;
  bool flag = false;
  QString text;

  bool operator==(const ControlChange&) const = default;
};

// The controls the role switch changes, in order: the layout of the MASTER
// role (master true) or of the REMOTE role. In the REMOTE role the relay
// mode is set to "Disabled" and locked; back in the MASTER role it is
// unlocked and keeps its selection.
QList<ControlChange> roleLayoutChanges(bool master);

// The controls locked while the device runs (enable false) and unlocked
// after a stop (enable true), in order. The relay mode, the temperature
// offsets and the anemometer model stay locked in the REMOTE role.
QList<ControlChange> settingsEnabledChanges(bool enable, bool master);

// The window caption of a role: "Vyk_Nimbrel MASTER (v7.03.015)".
QString roleCaption(const QString& deviceMode, int major, int minor, int revision);

}  // namespace vyk
