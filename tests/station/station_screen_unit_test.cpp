// The screen keeps in the station what the station keeps of its display (the
// status lines, the heater's line, the reading bars) before the painter
// paints it, and keeps it just the same without one; the painter paints what
// is kept.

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

// A painter that notes, at each call that reaches it, what the station keeps
// at that moment, and that a line it paints is the line kept.
struct KeptWhenShown : StationPainter {
  const Station& station;
  KeptText kept;
  QStringList seen;
  explicit KeptWhenShown(const Station& st) : station(st) {}
  void note() { seen << kept(station); }
  void paintStatus(const QString& text, qint32) override {
    EXPECT_EQ(text, station.shown().StatusBar);
    note();
  }
  void paintStatus2(const QString& text, qint32) override {
    EXPECT_EQ(text, station.shown().StatusBar2);
    note();
  }
  void paintHeaterLine(const QString& text, qint32) override {
    EXPECT_EQ(text, station.heaterStatus().text);
    note();
  }
  void paintMeasure(const MeasureView&) override { note(); }
  void paintReadingsCleared() override { note(); }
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
    {"StatusLine1CutAt60", [](StationScreen& s) { s.ShowStatus(QString(75, u'x'), kColourRed); },
     [](const Station& st) { return st.shown().StatusBar; },
     [](const SettingsModel&) { return QStringList{QString(60, u'x')}; }},
    {"StatusLine2", [](StationScreen& s) { s.ShowStatus2(QStringLiteral("e21 "), kColourRed); },
     [](const Station& st) { return st.shown().StatusBar2; },
     [](const SettingsModel&) { return QStringList{QStringLiteral("e21 ")}; }},
    // An output code goes after what the line shows, once.
    {"OutputCodesAfterTheLine",
     [](StationScreen& s) {
       s.ShowStatus2(QStringLiteral("d11"), kColourRed);
       s.addStatusCode(QStringLiteral("c51"));
       s.addStatusCode(QStringLiteral("c51"));
     },
     [](const Station& st) { return st.shown().StatusBar2; },
     [](const SettingsModel&) {
       return QStringList{QStringLiteral("d11"), QStringLiteral("d11 c51"), QStringLiteral("d11 c51")};
     }},
    {"OutputCodeAfterAScriptCode",
     [](StationScreen& s) {
       s.ShowStatus2(QStringLiteral("f51 "), kColourRed);
       s.addStatusCode(QStringLiteral("d13"));
     },
     [](const Station& st) { return st.shown().StatusBar2; },
     [](const SettingsModel&) { return QStringList{QStringLiteral("f51 "), QStringLiteral("f51 d13")}; }},
    // A blank line gives way to the code.
    {"OutputCodeOnABlankLine",
     [](StationScreen& s) {
       s.ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
       s.addStatusCode(QStringLiteral("w41"));
     },
     [](const Station& st) { return st.shown().StatusBar2; },
     [](const SettingsModel&) { return QStringList{QStringLiteral(" "), QStringLiteral("w41")}; }},
    {"HeaterLine", [](StationScreen& s) { s.ShowHeatingMessage(QStringLiteral("Heater at 30%"), kColourGreen); },
     [](const Station& st) { return st.heaterStatus().text + u'/' + QString::number(st.heaterStatus().colour); },
     [](const SettingsModel&) {
       return QStringList{heatingLineText(QStringLiteral("Heater at 30%")) + u'/' + QString::number(kColourGreen)};
     }},
    // A REMOTE shows its MASTER's line as the MASTER kept it.
    {"MastersHeaterLine", [](StationScreen& s) { s.showHeaterLine(QStringLiteral(" Heating UP"), kColourRed); },
     [](const Station& st) { return st.heaterStatus().text + u'/' + QString::number(st.heaterStatus().colour); },
     [](const SettingsModel&) { return QStringList{QStringLiteral(" Heating UP/") + QString::number(kColourRed)}; }},
    {"ReadingBarThenBlank",
     [](StationScreen& s) {
       s.showMeasure(cloudyBar());
       s.clearReadingBars();
     },
     barText,
     [](const SettingsModel& m) {
       const qint32 level2 = levelLook(m, SafetyMagnitude::Cloud).colours[1];
       return QStringList{QStringLiteral("Cloudy/") + QString::number(level2), QStringLiteral("blank")};
     }},
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenKeeps : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenKeeps, BeforeThePainterPaintsAndWithoutOne) {
  const ScreenCase& c = GetParam();
  const SettingsModel model;
  for (const bool withPainter : {true, false}) {
    SCOPED_TRACE(withPainter ? "with a painter" : "headless");
    Station station;
    StationScreen screen(station, model);
    KeptWhenShown painter(station);
    painter.kept = c.kept;
    if (withPainter) screen.setPainter(&painter);
    c.show(screen);
    const QStringList expected = c.seen(model);
    EXPECT_EQ(painter.seen, withPainter ? expected : QStringList{});
    EXPECT_EQ(c.kept(station), expected.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenKeeps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
