#include "settings/graph_box_rules.h"

#include <array>

#include "settings/settings_model.h"

namespace vyk {

const GraphBoxTargets& graphBoxTargets(int graph) {
  static const std::array<GraphBoxTargets, kGraphBoxCount> targets = [] {
    std::array<GraphBoxTargets, kGraphBoxCount> t;
    const char* names[kGraphBoxCount] = {"Cloud", "Rain", "Wind", "Day", "Temp", "Humidity", "Pressure"};
    for (int i = 0; i < kGraphBoxCount; ++i) {
      const QString name = QLatin1String(names[i]);
      t[static_cast<std::size_t>(i)] = {QStringLiteral("Graph%1Generate.Value").arg(name),
                                        QStringLiteral("Graph%1Image.Value").arg(name)};
    }
    return t;
  }();
  return targets[static_cast<std::size_t>(graph)];
}

void applyGraphOffRule(SettingsModel& model, int graph) {
  const GraphBoxTargets& boxes = graphBoxTargets(graph);
  if (model.whole(boxes.generate) == 0 && model.whole(boxes.image) != 0) model.setValue(boxes.image, 0);
}

}  // namespace vyk
