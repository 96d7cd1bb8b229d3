#pragma once
// The main window with the headers of everything a test reaches through it:
// the station core, the settings model and binding, the program's state, the
// views and the panels they own, and the controls on them.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "window/form_graph_picture.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/panels.h"
#include "window/program_state.h"
#include "window/safety_view.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/shell_view.h"
#include "window/vyk_nimbrel_form.h"
