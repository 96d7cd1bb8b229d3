// The screen keeps in the station what the station keeps of its display (the
// status lines, the heater's line, the reading bars) before the view shows
// it, and keeps it just the same without a view.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "base/colours.h"
#include "base/helpers.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QLatin1String(" | ")).toStdString(); }

using namespace vyk;

namespace {

// What the station keeps of the display a case writes.
using KeptText = std::function<QString(const Station&)>;

// A view that notes, at each call that reaches it, what the station keeps
// at that moment.
struct KeptWhenShown : StationView {
  const Station& station;
  KeptText kept;
  QStringList seen;
  explicit KeptWhenShown(const Station& st) : station(st) {}
  void note() { seen << kept(station); }
  void ShowStatus(const QString&, qint32) override { note(); }
  void ShowStatus2(const QString&, qint32) override { note(); }
  void ShowHeatingMessage(const QString&, qint32) override { note(); }
  void RenderMeasure(const MeasureView&) override { note(); }
  void ClearReadingsDisplay() override { note(); }
};

QString barText(const Station& st) {
  const BarLook& bar = st.bar(SafetyMagnitude::Cloud);
  return bar == BarLook{} ? QStringLiteral("blank") : bar.caption + u'/' + QString::number(bar.colour);
}

MeasureView cloudyBar() {
  MeasureView v;
  BarView bar;
  bar.caption[2] = QStringLiteral("Cloudy");
  bar.colour = BarColour::Level2;
  v.BarCloud = bar;
  return v;
}

struct ScreenCase {
  const char* name;
  std::function<void(StationScreen&)> show;
  KeptText kept;
  // What the view sees kept at each of its calls; the last is what the
  // station keeps afterwards.
  std::function<QStringList(const SettingsModel&)> seen;
};

const ScreenCase kCases[] = {
    {"StatusLine1", [](StationScreen& s) { s.ShowStatus(QStringLiteral("Port busy"), kColourRed); },
     [](const Station& st) { return st.shown().StatusBar; },
     [](const SettingsModel&) { return QStringList{statusLineText(QStringLiteral("Port busy"))}; }},
    {"StatusLine2", [](StationScreen& s) { s.ShowStatus2(QStringLiteral("e21 "), kColourRed); },
     [](const Station& st) { return st.shown().StatusBar2; },
     [](const SettingsModel&) { return QStringList{QStringLiteral("e21 ")}; }},
    {"HeaterLine", [](StationScreen& s) { s.ShowHeatingMessage(QStringLiteral("Heater at 30%"), kColourGreen); },
     [](const Station& st) { return st.heaterStatus().text + u'/' + QString::number(st.heaterStatus().colour); },
     [](const SettingsModel&) {
       return QStringList{heatingLineText(QStringLiteral("Heater at 30%")) + u'/' + QString::number(kColourGreen)};
     }},
    {"ReadingBarThenBlank",
     [](StationScreen& s) {
       s.RenderMeasure(cloudyBar());
       s.ClearReadingsDisplay();
     },
     barText,
     [](const SettingsModel& m) {
       const qint32 level2 = levelLook(m, SafetyMagnitude::Cloud).colours[1];
       return QStringList{QStringLiteral("Cloudy/") + QString::number(level2), QStringLiteral("blank")};
     }},
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenKeeps : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenKeeps, BeforeTheViewShowsAndWithoutOne) {
  const ScreenCase& c = GetParam();
  const SettingsModel model;
  for (const bool withView : {true, false}) {
    SCOPED_TRACE(withView ? "with a view" : "headless");
    Station station;
    StationScreen screen(station, model);
    KeptWhenShown view(station);
    view.kept = c.kept;
    if (withView) screen.setView(&view);
    c.show(screen);
    const QStringList expected = c.seen(model);
    EXPECT_EQ(view.seen, withView ? expected : QStringList{});
    EXPECT_EQ(c.kept(station), expected.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenKeeps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
