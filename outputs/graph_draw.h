#pragma once
// Drawing of the graphs: a function from a store and its look to a picture.
// Nothing here touches a window, so a hidden or minimised window still gets
// correct pictures, and the same picture is what the image files hold.
//
// The graphs' small texts use "DejaVu Serif" (installed with the program's
// fonts); the title and date use the picture's own font.

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>
#include <array>

#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"

namespace vyk {

// The size of every graph picture, in pixels.
inline constexpr int kGraphPictureWidth = 480;
inline constexpr int kGraphPictureHeight = 150;
QSize graphPictureSize();

// The serif face of the band captions, scale labels and time labels.
QString graphSerifFamily();

struct GraphLevel {
  QColor colour;    // the level's colour
  QString caption;  // the level's name
};

struct ConditionGraphLook {
  GraphKind kind = GraphKind::Cloud;
  std::array<double, 4> borders{};  // border 0 at the top, 3 at the bottom
  QColor colour0;                   // captions, ticks, labels, title, date, frame
  QColor colour1;                   // the value line
  std::array<GraphLevel, 3> levels; // by level index 0..2
  double spanSeconds = 0;           // a full graph's span
  QFont font;                       // the picture's own font (title, date, label strip)
  QColor background;                // the picture's own background
  QDate today;
  QLocale locale;
};

struct TemperatureGraphLook {
  double minimum = -30;
  double maximum = 30;
  QColor colour0;  // grid, labels, title, axes
  QColor colour1;  // the value line
  QColor colour2;  // background
  QString unitText;  // "ºC" or "ºF"
  double spanSeconds = 0;
  QFont font;
  QLocale locale;
};

// Draws the whole graph. A store without points gives the bands (or the
// grid) and no line; points whose time or value is not finite are left out
// of the line.
QImage drawConditionGraph(QSize size, const GraphStore& store, const ConditionGraphLook& look);
QImage drawTemperatureGraph(QSize size, const GraphStore& store, const TemperatureGraphLook& look);

// "dd/mmm/yy" in the locale (day, short month name, two-digit year, joined by
// the locale's date separator).
QString graphDateText(const QDate& date, const QLocale& locale);

}  // namespace vyk
