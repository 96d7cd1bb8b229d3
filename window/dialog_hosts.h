#pragma once
// What the main window gives the secondary dialogs that report back to it:
// each dialog declares what it needs (its Host), and these fill it from the
// window's state and with the window's own steps. The window's openers and
// the dialogs' tests use them alike.

#include "dialogs/vyk_initial_form.h"
#include "dialogs/vyk_sound_form.h"
#include "dialogs/vyk_temp_factor_graph.h"

namespace vyk {

class SettingsPanelView;
class VykNimbrelForm;

// The first-run setup: the shared folder in use; "Initialize" writes the
// folder into the shared-folder captions and NetPathMaster, the port into the
// "Device" panel's port list (no handler of the window runs) and sets the
// installation state to 1; "Cancel" sets it to 0.
VykInitialForm::Host initialFormHost(VykNimbrelForm& form);

// The sound chooser: AlarmWindowON and LastMusicDir of the window, and the
// redraw of an alarm box's pictures.
VykSoundForm::Host soundChooserHost(VykNimbrelForm& form);

// The sky-correction dialog: CloudTempK1 to CloudTempK7 of the settings
// pages' view (an entry that is missing counts as 0, shown as empty text),
// which shows them back on Accept.
VykTempFactorGraph::Host tempFactorGraphHost(SettingsPanelView& view);

}  // namespace vyk
