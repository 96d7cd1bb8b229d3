// The graph members of Nimbrel on a loaded window: write → read through the
// graph setting controls and their handlers, the temperature limits, and the
// store copies handed to clients.

#include <cmath>

#include "automation/member_values.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "tests/window/nimbrel_settings_fixture.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

TEST_F(NimbrelSettings, GraphMembersWriteThroughTheirControls) {
  const WriteRead cases[] = {
      // The capacity handler clamps before the field keeps four digits; the
      // two names are one setting.
      {"GraphNoOfPoints", I(5), "GraphNoOfPoints", I(20)},
      {"GraphNoOfPoints", I(5000), "GraphPoints", I(2000)},
      {"GraphPoints", I(20000), "GraphNoOfPoints", I(2000)},
      {"GraphPoints", I(300), "GraphNoOfPoints", I(300)},
      {"GraphFrequency", I(0), "GraphFrequency", I(1)},
      {"GraphFrequency", I(250), "GetGraphFreq", I(25)},  // its two leading digits
      {"GraphFrequency", I(12), "GraphFrequency", I(12)},
      // Box states 0, 1, 2; anything else fails after the flash and keeps the state.
      {"GraphGenerateCloud", I(2), "GraphGenerateCloud", I(2)},
      {"GraphGenerateCloud", I(3), "GraphGenerateCloud", I(2), kInvalidValue},
      {"GraphGenerateCloud", I(-1), "GraphGenerateCloud", I(2), kInvalidValue},
      {"GraphGenerateCloud", I(70000), "GraphGenerateCloud", I(2), kOverflow},
      // Switching a graph off unticks its image box; the image box may be
      // ticked again while the graph is off.
      {"GraphGenerateRain", I(1), "GraphGenerateRain", I(1)},
      {"GraphCreateImageRain", I(1), "GraphCreateImageRain", I(1)},
      {"GraphGenerateRain", I(0), "GraphCreateImageRain", I(0)},
      {"GraphCreateImageRain", I(1), "GraphCreateImageRain", I(1)},
      // Colours: 0..0xFFFFFF, stored as written; anything else is refused.
      {"GraphLabelColorCloud", I(255), "GraphLabelColorCloud", I(255)},
      {"GraphLabelColorCloud", I(0x1000000), "GraphLabelColorCloud", I(255), kInvalidValue},
      {"GraphBackColorTemp", I(0x00FF00), "GraphBackColorTemp", I(0x00FF00)},
      {"GraphBackColorTemp", I(-1), "GraphBackColorTemp", I(0x00FF00), kInvalidValue},
      // Limits are stored as written, reversed or not; the methods read them
      // and leave their argument alone.
      {"GraphMaxTempTemp", I(10), "GraphTemperatureMax", I(10), 0, {I(7)}},
      {"GraphMinTempTemp", I(20), "GraphTemperatureMin", I(20), 0, {I(7)}},
      // The image folder is not checked, but an empty one is refused.
      {"GraphImagePath", S("/no/such/folder"), "GraphImagePath", S("/no/such/folder")},
      {"GraphImagePath", S(""), "GraphImagePath", S("/no/such/folder"), kInvalidValue},
  };
  runTable(cases);
  EXPECT_FALSE(form->graphsView().setupGraph().GraphRainImage->isEnabled());  // the off handler ran
  EXPECT_EQ(backColourRef(form->graphsView().setupGraph().GraphColorCloud[0]), 255u);
  EXPECT_EQ(form->settingsModel().number(QStringLiteral("GraphTempMax")), 10.0);
}

TEST_F(NimbrelSettings, LimitReadsRoundHalvesToEven) {
  const struct {
    double limit;
    qint32 read;
  } cases[] = {{91.4, 91}, {2.5, 2}, {3.5, 4}, {-5.5, -6}};
  for (const auto& c : cases) {
    form->settingsModel().setValue(QStringLiteral("GraphTempMin"), c.limit);
    EXPECT_EQ(get("GraphMinTempTemp"), I(c.read)) << c.limit;
  }
}

TEST_F(NimbrelSettings, CycleAndIntervalReadsTakeAnyArgumentAndDoNotFlash) {
  form->settingsPanel().setupDevice().RefreshPeriod->setValue(30);
  form->graphsView().setupGraph().GraphFreq->setValue(4);
  const qint32 flashes = form->comIndicator().ComCallCount;
  EXPECT_EQ(get("GetGraphCycle", {I(7)}), I(30));
  EXPECT_EQ(get("GetGraphCycle", {Variant()}), I(30));
  EXPECT_EQ(get("GetGraphFreq", {Variant()}), I(4));
  EXPECT_EQ(form->comIndicator().ComCallCount, flashes);
}

TEST_F(NimbrelSettings, StoreCopiesHoldThePointsUntilTheCapacityChanges) {
  ASSERT_TRUE(put("GraphNoOfPoints", I(20)).ok());
  GraphStore& cloud = form->core().station().graphStore(GraphKind::Cloud);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cloud.append(20, 46000.0 + i, -10.0 - i));
  auto copy = [this] { return get("Vyk_GraphArrayCloud").array(); };
  const VariantArray before = copy();
  EXPECT_EQ(before.highColumn(), 20);
  EXPECT_EQ(before.at(2, cloud.last()).value(), Variant::fromR8(-12.0));
  EXPECT_EQ(get("Vyk_GraphArrayLastElem", {I(1)}), I(cloud.last()));
  EXPECT_EQ(get("Vyk_GraphArrayFirstElem", {I(1)}), I(cloud.first()));

  ASSERT_TRUE(put("GraphPoints", I(20)).ok());  // the same capacity keeps the points
  EXPECT_EQ(copy(), before);
  ASSERT_TRUE(put("GraphPoints", I(21)).ok());  // another empties every store
  EXPECT_EQ(copy().highColumn(), 0);
  EXPECT_EQ(get("Vyk_GraphArrayLastElem", {I(1)}), I(0));
}
