#pragma once
// The output codes a station's screen shows on its second status line, as a
// window would see them painted: each paint's codes in turn, so a code shown
// again at every report is noted at every report. No Qt Widgets.

#include <QString>
#include <QStringList>

#include "station/station_screen.h"

namespace vyk::test {

struct ShownCodes : StationPainter {
  // The screen the outputs and the graphs under test show their codes on.
  StationScreen screen;
  QStringList codes;

  ShownCodes(Station& station, const SettingsModel& settings) : screen(station, settings) { screen.setPainter(this); }
  ShownCodes(const ShownCodes&) = delete;
  ShownCodes& operator=(const ShownCodes&) = delete;

  // A cycle's start: the line empty, nothing noted.
  void clear() {
    screen.ShowStatus2(QString(), 0);
    codes.clear();
  }
  void paintStatus2(const QString& text, qint32) override { codes << text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }
};

}  // namespace vyk::test
