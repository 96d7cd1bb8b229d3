/*
 * Clears a graph's image box when its on/off box reads 0 and the image box is not already 0.
 */
#include "settings/graph_box_rules.h"

#include "settings/settings_model.h"

namespace vyk {

void applyGraphOffRule(SettingsModel& model, int graph) {
  const GraphSettings& boxes = kGraphSettings[static_cast<std::size_t>(graph)];
  if (model.whole(boxes.generate) == 0 && model.whole(boxes.image) != 0) model.setValue(boxes.image, 0);
}

}  // namespace vyk
