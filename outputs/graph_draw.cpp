/*
 * Paints the condition and temperature graphs into new RGB32 images. Each graph takes a text
 * height t from the look's font and keeps a strip of that height at the bottom for time labels. It
 * then paints back to front: bands or scale lines, time ticks, title, frame or axes, and last the
 * value line, which stays on top. The time axis comes from the store's first and last times and
 * the look's span. When the store is empty the axis stays default-constructed, and the value line
 * is drawn only if the axis is valid. Both graphs share the tick and line helpers, each passing
 * its own mapping to pixels.
 */
#include "outputs/graph_draw.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <functional>
#include <optional>

namespace vyk {
namespace {

// 96 / 0.0254 = 3779.5, rounded to 3780.
constexpr int kDotsPerMeter96Dpi = 3780;  // point sizes as on a 96 dpi screen

int whole(double x) { return static_cast<int>(std::nearbyint(x)); }

QImage newPicture(QSize size, const QColor& background) {
  // A zero or negative size is raised to at least 1 by 1, so QPainter always gets a non-null
  // image.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter96Dpi);
  image.setDotsPerMeterY(kDotsPerMeter96Dpi);
  // An invalid colour falls back to white.
  image.fill(background.isValid() ? background : QColor(Qt::white));
  return image;
}

QFont serifFont(int points) {
  QFont font(graphSerifFamily());
  font.setPointSize(points);
  return font;
}

QPen pen(const QColor& colour, int width, Qt::PenStyle style) {
  QPen p(colour, width, style);
  // Square caps extend each line end by half the pen width.
  p.setCapStyle(Qt::SquareCap);
  return p;
}

// Draws the line through the stored points. xOf and yOf give a point's place
// (NaN when it has none); a point without a place breaks the line.
template <typename X, typename Y>
void drawValueLine(QPainter& painter, const GraphStore& store, X xOf, Y yOf) {
  // from holds the last placed point. It is empty at the start and after a gap, so the next point
  // starts a fresh line instead of bridging the gap.
  std::optional<QPointF> from;
  bool firstPoint = true;
  store.forEachPoint([&](int c) {
    // firstPoint lets callers place the first stored point differently: at the left edge in both
    // graphs, and with an unrounded y in the condition graph.
    const double x = xOf(c, firstPoint);
    const double y = yOf(c, firstPoint);
    firstPoint = false;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      from.reset();
      return;
    }
    const QPointF to(x, y);
    // Two points in one place (the first append after a reset) make a dot.
    if (from && *from == to)
      painter.drawPoint(to);
    else if (from)
      painter.drawLine(*from, to);
    from = to;
  });
}

// The time ticks and their labels; xOf maps a tick time to x.
template <typename X>
void drawTimeTicks(QPainter& painter, const GraphTimeAxis& axis, double b, double t, X xOf,
                   const std::function<void(double x)>& tickLine) {
  const auto ticks = graphTickTimes(axis);
  if (ticks.empty()) return;
  // One twelfth of the axis span, passed to graphTickLabel with each tick.
  const double step = (axis.t1 - axis.t0) / 12;
  // Measured on the painter's device, so label widths match the image's resolution.
  const QFontMetricsF fm(painter.font(), painter.device());
  std::vector<double> xs;
  std::vector<int> widths;
  std::vector<QString> labels;
  for (double tick : ticks) {
    const double x = xOf(tick);
    // Every tick line is drawn, even when its label is hidden later.
    tickLine(x);
    labels.push_back(graphTickLabel(tick, step));
    xs.push_back(x);
    widths.push_back(whole(fm.horizontalAdvance(labels.back())));
  }
  // graphLabelsShown decides, from the label centres and widths and the image width, which labels
  // to draw; it gives one flag per tick.
  const auto shown = graphLabelsShown(xs, widths, painter.device()->width());
  const int top = whole(b), bottom = whole(b + t);
  for (size_t i = 0; i < ticks.size(); ++i) {
    if (!shown[i]) continue;
    // Each label box is centred on its tick and spans the strip from b to b + t; TextDontClip
    // keeps text that overruns the box.
    const int left = whole(xs[i] - widths[i] / 2.0);
    painter.drawText(QRect(left, top, widths[i], bottom - top), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     labels[i]);
  }
}

}  // namespace

QSize graphPictureSize() { return QSize(kGraphPictureWidth, kGraphPictureHeight); }

QString graphSerifFamily() { return QStringLiteral("DejaVu Serif"); }

QString graphDateText(const QDate& date, const QLocale& locale) {
  QChar separator = QLatin1Char('/');
  for (QChar ch : locale.dateFormat(QLocale::ShortFormat)) {
    if (!ch.isLetter() && ch != QLatin1Char('\'')) {
      separator = ch;
      break;
    }
  }
  return locale.toString(date, QStringLiteral("dd")) + separator + locale.monthName(date.month(), QLocale::ShortFormat) +
         separator + locale.toString(date, QStringLiteral("yy"));
}

QImage drawConditionGraph(QSize size, const GraphStore& store, const ConditionGraphLook& look) {
  QImage image = newPicture(size, look.background);
  QPainter painter(&image);
  const double W = image.width(), H = image.height();
  // t is the height of "00" in the look's font, rounded to whole pixels. With H 200 and t 14, B is
  // 186.
  const double t = whole(QFontMetricsF(look.font, &image).boundingRect(QStringLiteral("00")).height());
  const double B = H - t;
  const bool rising = graphBordersRise(look.kind);

  // Bands, level 0 on top (level 2 on top for humidity and pressure).
  painter.setFont(serifFont(14));
  painter.setPen(pen(look.colour0, 1, Qt::SolidLine));
  for (int i = 0; i < 3; ++i) {
    // graphLevelsReversed flips which level goes in the top band.
    const GraphLevel& level = look.levels[graphLevelsReversed(look.kind) ? 2 - i : i];
    // Band edges are rounded from thirds of B, so neighbouring bands share an edge: with B 186 the
    // edges are 0, 62, 124 and 186.
    const int top = whole(B * i / 3), bottom = whole(B * (i + 1) / 3);
    // A band with an invalid colour keeps the background but still gets its caption.
    if (level.colour.isValid()) painter.fillRect(QRect(0, top, whole(W), bottom - top), level.colour);
    // Centred in its band, so the frame and the label strip never cut it.
    painter.drawText(QRect(0, top, whole(W), bottom - top), Qt::AlignCenter | Qt::TextSingleLine, level.caption);
  }

  // Time ticks and labels.
  GraphTimeAxis axis;
  if (!store.isEmpty()) axis = graphTimeAxis(store.timeAt(store.first()), store.timeAt(store.last()), look.spanSeconds);
  // No left margin here: with t0 0, t1 3600 and W 400, time 900 maps to x 100.
  const auto xOfTime = [&](double time) { return std::nearbyint(W * (time - axis.t0) / (axis.t1 - axis.t0)); };
  painter.setFont(serifFont(7));
  painter.setPen(pen(look.colour0, 1, Qt::DotLine));
  // Each tick is 4 pixels tall, rising from the plot bottom.
  drawTimeTicks(painter, axis, B, t, xOfTime, [&](double x) { painter.drawLine(QPointF(x, B), QPointF(x, B - 4)); });

  // Title in the top right corner, date in the bottom right of the plot area.
  painter.setFont(look.font);
  const QFontMetricsF fm(look.font, &image);
  const QString title = QStringLiteral("Vyk_Nimbrel ");
  const double titleWidth = fm.horizontalAdvance(title);
  painter.drawText(QRectF(whole(W - titleWidth), 0, titleWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter, title);
  const QString date = graphDateText(look.today, look.locale) + QLatin1Char(' ');
  const double dateWidth = fm.horizontalAdvance(date);
  // The date box ends at B, so the date sits just above the label strip, inside the plot.
  painter.drawText(QRectF(whole(W - dateWidth), B - fm.height(), dateWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   date);

  // Frame.
  painter.setPen(pen(look.colour0, 1, Qt::SolidLine));
  // W - 1 keeps the right edge of the frame inside the image; the bottom edge is B, the top of the
  // label strip.
  painter.drawRect(QRectF(0, 0, W - 1, B));

  // Value line.
  if (axis.valid()) {
    painter.setPen(pen(look.colour1, 2, Qt::SolidLine));
    // The first point is placed at x 0 rather than at its own time.
    drawValueLine(
        painter, store, [&](int c, bool first) { return first ? 0.0 : xOfTime(store.timeAt(c)); },
        [&](int c, bool first) {
          const double y = conditionGraphY(store.valueAt(c), look.borders, rising, B);
          // Only the first point keeps an unrounded y; later points are rounded to whole pixels.
          return first ? y : std::nearbyint(y);
        });
  }
  return image;
}

QImage drawTemperatureGraph(QSize size, const GraphStore& store, const TemperatureGraphLook& look) {
  // colour2 is the background, and is used again behind the title.
  QImage image = newPicture(size, look.colour2);
  QPainter painter(&image);
  const double W = image.width(), H = image.height();
  const QFontMetricsF own(look.font, &image);
  const double t = whole(own.boundingRect(QStringLiteral("00")).height());
  // The left margin m is the width of a label such as "-00.0", followed by the unit and a blank.
  const double m = whole(own.horizontalAdvance(QStringLiteral("-00.0") + look.unitText + QLatin1Char(' ')));
  // Y0 puts the top of the axes a tenth of a text height plus half a text height below the image
  // top, so the top scale label fits.
  const double X0 = m, Y0 = 0.1 * t + t / 2, B = H - t;

  // Scale lines and their labels, minimum on the bottom line.
  painter.setFont(serifFont(7));
  painter.setPen(pen(look.colour0, 1, Qt::DotLine));
  // Four equal gaps cover the five lines from B up to t/2: with B 186 and t 14, each gap is 44.75.
  const double gap = (B - t / 2) / 4;
  const double dT = (look.maximum - look.minimum) / 4;
  for (int k = 0; k < 5; ++k) {
    const double y = B - k * gap;
    painter.drawLine(QPointF(X0, y), QPointF(W, y));
    const double value = look.minimum + k * dT;
    // A non-finite minimum or maximum still gets its grid line but no label.
    if (!std::isfinite(value)) continue;
    QString number = look.locale.toString(value, 'f', 1);
    // A value that rounds to zero, such as -0.04, is written from plain 0.0, so it never shows as
    // "-0.0".
    if (std::nearbyint(value * 10) == 0) number = look.locale.toString(0.0, 'f', 1);
    // Each label box is one text height tall and centred on its line.
    const int top = whole(B - t / 2 - k * gap), bottom = whole(B + t / 2 - k * gap);
    painter.drawText(QRect(0, top, whole(m), bottom - top), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     number + look.unitText + QLatin1Char(' '));
  }

  // Time lines and labels.
  GraphTimeAxis axis;
  if (!store.isEmpty()) axis = graphTimeAxis(store.timeAt(store.first()), store.timeAt(store.last()), look.spanSeconds);
  // Maps t0 to X0 and t1 to W, without rounding.
  const auto xOfTime = [&](double time) { return X0 + (time - axis.t0) * (W - X0) / (axis.t1 - axis.t0); };
  // Tick lines run from the bottom axis up to Y0, forming a vertical grid.
  drawTimeTicks(painter, axis, B, t, xOfTime, [&](double x) { painter.drawLine(QPointF(x, B), QPointF(x, Y0)); });

  // Title on a box of the background colour, so no grid line runs through it.
  painter.setFont(look.font);
  const QString title = QStringLiteral("Vyk_Nimbrel ");
  const int left = whole(W - own.horizontalAdvance(title)), right = whole(W), bottom = whole(own.height());
  // The box starts 4 pixels left of the title and is filled before the text, covering grid lines
  // beneath it.
  painter.fillRect(QRect(left - 4, 0, right - left + 4, bottom), look.colour2);
  painter.drawText(QRect(left, 0, right - left, bottom), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, title);

  // Axes.
  painter.setPen(pen(look.colour0, 1, Qt::SolidLine));
  painter.drawLine(QPointF(X0, Y0), QPointF(X0, B));
  painter.drawLine(QPointF(X0, B), QPointF(W, B));

  // Value line.
  if (axis.valid()) {
    painter.setPen(pen(look.colour1, 2, Qt::SolidLine));
    // The first point is placed at X0, and y uses the same minimum and maximum as the scale
    // labels.
    drawValueLine(
        painter, store, [&](int c, bool first) { return first ? X0 : xOfTime(store.timeAt(c)); },
        [&](int c, bool) { return temperatureGraphY(store.valueAt(c), look.minimum, look.maximum, Y0, B); });
  }
  return image;
}

}  // namespace vyk
