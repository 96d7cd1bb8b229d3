// A graph switched off clears its image box in the settings model, whoever
// writes the on/off box, with no window: a write, and the load in its order.

#include <gtest/gtest.h>

#include "platform/settings_tree.h"
#include "settings/graph_box_rules.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"

namespace vyk {
namespace {

TEST(GraphOffRule, TheOnOffBoxDecidesTheImageBoxOfItsOwnGraphOnly) {
  const struct {
    int generate;
    int imageBefore;
    int imageAfter;
  } cases[] = {
      {0, 1, 0},
      {0, 2, 0},  // a greyed image box is cleared too
      {1, 1, 1},
      {2, 1, 1},  // greyed counts as on
      {1, 0, 0},  // switched on again, the image box stays clear
  };
  for (int g = 0; g < kGraphBoxCount; ++g) {
    const GraphSettings& boxes = kGraphSettings[static_cast<std::size_t>(g)];
    const QString& generateTarget = settingRow(boxes.generate).key.target;
    for (const auto& c : cases) {
      SCOPED_TRACE(qPrintable(QStringLiteral("%1 = %2, image %3").arg(generateTarget).arg(c.generate).arg(c.imageBefore)));
      SettingsModel model;
      ASSERT_EQ(model.indexOf(generateTarget), settingIndex(boxes.generate));
      ASSERT_EQ(model.indexOf(settingRow(boxes.image).key.target), settingIndex(boxes.image));
      // A different state first, so that the write is a change.
      ASSERT_TRUE(model.setValue(boxes.generate, c.generate == 1 ? 0 : 1));
      ASSERT_TRUE(model.setValue(boxes.image, c.imageBefore));
      ASSERT_TRUE(model.setValue(boxes.generate, c.generate));
      EXPECT_EQ(model.whole(boxes.image), c.imageAfter);
      for (int other = 0; other < kGraphBoxCount; ++other)
        if (other != g) {
          EXPECT_EQ(model.whole(kGraphSettings[static_cast<std::size_t>(other)].image), 1) << "graph " << other;
        }
    }
  }
}

TEST(GraphOffRule, AnImageBoxTickedWhileItsGraphIsOffStaysTicked) {
  SettingsModel model;
  const GraphSettings& rain = kGraphSettings[1];
  ASSERT_TRUE(model.setValue(rain.generate, 0));
  ASSERT_EQ(model.whole(rain.image), 0);
  ASSERT_TRUE(model.setValue(rain.image, 1));
  EXPECT_EQ(model.whole(rain.image), 1);
  // Written off once more (as a load writes it), the box is cleared again.
  ASSERT_TRUE(model.setSettingValue(settingRow(rain.generate).key.target, 0));
  EXPECT_EQ(model.whole(rain.image), 0);
}

const QString kApplication = QStringLiteral("Vyk_Nimbrel");

class GraphOffRuleInTheLoad : public ::testing::Test {
 protected:
  void SetUp() override { platform::SettingsTree(kApplication).removeApplication(); }
  void TearDown() override { platform::SettingsTree(kApplication).removeApplication(); }
};

// The on/off keys are read before the image keys, and an image key missing
// from the file reads as its default: what the image keys read stands, as a
// user's tick after switching the graph off does.
TEST_F(GraphOffRuleInTheLoad, TheImageKeysReadAfterTheOnOffKeysStand) {
  ASSERT_TRUE(platform::SettingsTree(kApplication)
                  .setValues({{"Window", "GraphRain", "0"},
                              {"Window", "ImageRain", "1"},
                              {"Window", "GraphWind", "0"},
                              {"Window", "ImageWind", "0"},
                              {"Window", "GraphTemp", "0"},
                              {"Window", "GraphDay", "2"},
                              {"Window", "ImageDay", "2"}}));
  SettingsModel model;
  SettingsLoad load(model, std::make_unique<SettingsStore>(NumberSeparators::point()));
  load.run();
  load.finish();
  ASSERT_TRUE(model.flag(kFreeImageAvailableTarget));
  const struct {
    const char* target;
    int value;
  } expected[] = {{"GraphRainImage.Value", 1}, {"GraphWindImage.Value", 0}, {"GraphTempImage.Value", 1},
                  {"GraphDayImage.Value", 2},  {"GraphCloudImage.Value", 1}, {"GraphTempGenerate.Value", 0}};
  for (const auto& e : expected) EXPECT_EQ(model.whole(QString::fromLatin1(e.target)), e.value) << e.target;
}

}  // namespace
}  // namespace vyk
