#pragma once
// The on/off box of a graph and its image box, as settings: a graph switched
// off (state 0) writes no image, so its image box is cleared. A graph on
// again (1, or greyed 2) leaves the image box as it is; the user ticks it
// again. The model applies the rule whoever writes the on/off box (a click,
// the load in its order, an automation client), so a later write of the image
// box, such as the load of its own key, stands.
//
// A graph's two boxes are kGraphSettings[graph].generate and .image
// (settings/setting_handles.h), graphs in the order cloud, rain, wind,
// light, temperature, humidity, pressure.

#include "settings/setting_handles.h"

namespace vyk {

class SettingsModel;

inline constexpr int kGraphBoxCount = static_cast<int>(kGraphSettings.size());

// The image box of a graph as the rule leaves it after its on/off box (the
// model applies it at every write of an on/off box).
void applyGraphOffRule(SettingsModel& model, int graph);

}  // namespace vyk
