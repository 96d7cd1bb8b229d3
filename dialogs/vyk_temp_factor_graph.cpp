/*
 * Builds the dialog that plots the sky-temperature correction against ambient temperature for
 * seven factors K1 to K7. The factors in use are shown as labels and the edited ones in number
 * fields. CorrectionGraphPicture keeps an off-screen image the size of the widget; it copies that
 * image on paint and emits resized when it needs a new one, which redraws the graph.
 * DrawCorrectionGraph gets the curve from planCorrectionPlot; when there is no plot, it writes an
 * error text and sets formulaError_. Accept hands the edited factors to the host only when
 * formulaError_ is clear.
 */
#include "dialogs/vyk_temp_factor_graph.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "measure/correction_plot.h"
#include "base/helpers.h"
#include "settings/number_field_specs.h"
#include "controls/vyk_get_number.h"

namespace vyk {

namespace {

// This text is drawn in place of the curves when the factors give no plot.
const QString kFormulaErrorText = QStringLiteral("Formula Error with these coefficients");

// Colour references of the drawing.
constexpr ColourRef kNewCurve = 0x0000FF;     // red
constexpr ColourRef kActualCurve = 0xFF0000;  // blue
constexpr ColourRef kGrid = 0x800000;         // dark blue
constexpr ColourRef kActualLabels = 0xC00000; // blue

// The picture's height; its width follows the dialog's.
constexpr int kGraphHeight = 260;

}  // namespace

// ---------------------------------------------------------------- picture

CorrectionGraphPicture::CorrectionGraphPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Graph"));
  // paintEvent covers its whole rectangle, either from the image or with the window colour, so Qt
  // does not need to clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kGraphHeight);
  // The height is fixed at 260 and the width can grow from 360.
  setMinimumWidth(360);
}

QSize CorrectionGraphPicture::sizeHint() const { return {600, kGraphHeight}; }

void CorrectionGraphPicture::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The image is null before the first resize and whenever the widget has zero size.
  if (canvas_.isNull())
    p.fillRect(event->rect(), palette().color(QPalette::Window));
  else
    p.drawImage(event->rect(), canvas_, event->rect());
}

void CorrectionGraphPicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // When the size has not changed, the image and its drawing are kept. Otherwise the new image
  // holds undefined pixels until the slot connected to resized draws on it.
  if (canvas_.size() == size()) return;
  canvas_ = size().isEmpty() ? QImage() : QImage(size(), QImage::Format_RGB32);
  emit resized();
}

// ----------------------------------------------------------------- dialog

VykTempFactorGraph::VykTempFactorGraph(const Host& host)
    : QDialog(host.window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host) {
  setObjectName(QStringLiteral("VykTempFactorGraph"));
  setWindowTitle(QStringLiteral("Sky Temperature Correction vs Ambient Temperature "));
  setModal(true);

  Graph = new CorrectionGraphPicture(this);

  auto* controls = new QWidget(this);
  auto* grid = new QGridLayout(controls);
  const QFontMetrics metrics(font());
  // Each field and label is as wide as "-9999" plus 14 pixels.
  const int entryWidth = metrics.horizontalAdvance(QStringLiteral("-9999")) + 14;
  // The grid's columns are the buttons (0), the row captions (1), K1 to K7 (2 to 8), the colour
  // key (9), Default (10) and a stretch (11).
  for (int k = 0; k < 7; ++k) {
    const QString number = QString::number(k + 1);
    auto* caption = new QLabel(QStringLiteral("K") + number, controls);
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(caption, 0, k + 2);

    LblK[k] = new QLabel(controls);
    LblK[k]->setObjectName(QStringLiteral("LblK") + number);
    LblK[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblK[k]->setFixedWidth(entryWidth);
    QPalette palette = LblK[k]->palette();
    palette.setColor(QPalette::WindowText, colorFromRef(kActualLabels));
    LblK[k]->setPalette(palette);
    grid->addWidget(LblK[k], 1, k + 2);

    CloudTempK[k] = new VykGetNumber(controls);
    CloudTempK[k]->setObjectName(QStringLiteral("CloudTempK") + number);
    // Each field takes its limits and format from the specs stored under this window's name and
    // the field's own name.
    configureNumberField(*CloudTempK[k], QString::fromLatin1(kTempFactorGraphWindow), CloudTempK[k]->objectName());
    CloudTempK[k]->setFixedWidth(entryWidth);
    grid->addWidget(CloudTempK[k], 2, k + 2);
  }
  grid->addWidget(new QLabel(QStringLiteral("Actual Coefficients"), controls), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("New Coefficients"), controls), 2, 1);
  auto colourKey = [controls](const QString& text, ColourRef colour) {
    auto* key = new QLabel(text, controls);
    QPalette palette = key->palette();
    palette.setColor(QPalette::WindowText, colorFromRef(colour));
    key->setPalette(palette);
    return key;
  };
  grid->addWidget(colourKey(QStringLiteral("Blue"), kActualCurve), 1, 9);
  grid->addWidget(colourKey(QStringLiteral("Red"), kNewCurve), 2, 9);

  ButtOK = new QPushButton(QStringLiteral("Accept"), controls);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtCancel = new QPushButton(QStringLiteral("Cancel"), controls);
  ButtCancel->setObjectName(QStringLiteral("ButtCancel"));
  ButtDefault = new QPushButton(QStringLiteral("Default"), controls);
  ButtDefault->setObjectName(QStringLiteral("ButtDefault"));
  grid->addWidget(ButtOK, 1, 0);
  grid->addWidget(ButtCancel, 2, 0);
  grid->addWidget(ButtDefault, 2, 10);
  grid->setColumnStretch(11, 1);

  // The picture fills the top of the inner area; the rows sit just under it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(Graph);
  layout->addWidget(controls);
  layout->addStretch(1);

  // Every new image size redraws the graph, so the first showing draws it too.
  connect(Graph, &CorrectionGraphPicture::resized, this, &VykTempFactorGraph::DrawCorrectionGraph);
  for (int k = 0; k < 7; ++k)
    connect(CloudTempK[k], &VykGetNumber::valueEntered, this, [this, k] { CloudTempK_Change(k); });
  connect(ButtOK, &QPushButton::clicked, this, &VykTempFactorGraph::ButtOK_Click);
  connect(ButtCancel, &QPushButton::clicked, this, &VykTempFactorGraph::ButtCancel_Click);
  connect(ButtDefault, &QPushButton::clicked, this, &VykTempFactorGraph::ButtDefault_Click);

  Form_Load();
  adjustSize();
}

VykTempFactorGraph::~VykTempFactorGraph() = default;

void VykTempFactorGraph::Form_Load() {
  // The factors in use are copied here because the blue curve is drawn from this copy on every
  // redraw.
  inUse_ = host_.inUse;
  const double inUse[7] = {inUse_.K1, inUse_.K2, inUse_.K3, inUse_.K4, inUse_.K5, inUse_.K6, inUse_.K7};
  // While this flag is set, CloudTempK_Change still clamps values but does not redraw, so the
  // seven values cause no half-updated redraws.
  loadingFactors_ = true;
  for (int k = 0; k < 7; ++k) {
    CloudTempK[k]->setValue(inUse[k]);
    LblK[k]->setText(host_.inUseText[k]);
  }
  loadingFactors_ = false;
  // No picture yet: this only settles whether the opening factors can be
  // drawn, so that Accept never writes factors that were never judged.
  DrawCorrectionGraph();
}

CloudTempFactors VykTempFactorGraph::editedFactors() const {
  return {CloudTempK[0]->Value(), CloudTempK[1]->Value(), CloudTempK[2]->Value(), CloudTempK[3]->Value(),
          CloudTempK[4]->Value(), CloudTempK[5]->Value(), CloudTempK[6]->Value()};
}

void VykTempFactorGraph::CloudTempK_Change(int k) {
  const double value = CloudTempK[k]->Value();
  // clampCorrectionFactor takes a 1-based index, so the field at k = 0 is checked as K1.
  const double held = clampCorrectionFactor(k + 1, value);
  if (held != value) {
    CloudTempK[k]->setValue(held);  // comes back here with the held value
    return;
  }
  if (!loadingFactors_) DrawCorrectionGraph();
}

void VykTempFactorGraph::DrawCorrectionGraph() {
  // With no image yet, only the error flag is settled, from whether a plot exists.
  formulaError_ = false;
  const std::optional<CorrectionPlot> plot = planCorrectionPlot(editedFactors(), inUse_);
  QImage& canvas = Graph->canvas();
  if (canvas.isNull()) {
    formulaError_ = !plot;
    return;
  }
  const QColor textColour = Graph->palette().color(QPalette::WindowText);
  canvas.fill(Graph->palette().color(QPalette::Window));
  QPainter p(&canvas);
  p.setFont(Graph->font());
  const QFontMetricsF metrics(Graph->font());
  const double width = canvas.width();
  const double height = canvas.height();
  auto writeText = [&](double left, double top, const QString& text) {
    p.setPen(textColour);
    p.drawText(QPointF(left, top + metrics.ascent()), text);
  };

  if (!plot) {
    writeText(width / 4, height / 4, kFormulaErrorText);
    formulaError_ = true;
    Graph->update();
    return;
  }

  CorrectionPlotFrame frame;
  frame.width = width;
  frame.height = height;
  frame.labelBand = metrics.height();
  // The left margin fits the widest horizontal label, and never less than "-999". Vertical labels
  // start one "H" width left of their line, so the right margin is only the amount by which the
  // last label reaches past that.
  frame.leftMargin = metrics.horizontalAdvance(QStringLiteral("-999"));
  for (const CorrectionGridLine& line : plot->horizontal)
    frame.leftMargin = std::max(frame.leftMargin, metrics.horizontalAdvance(line.label));
  const double hWidth = metrics.horizontalAdvance(QStringLiteral("H"));
  frame.rightMargin = std::max(0.0, metrics.horizontalAdvance(plot->vertical.back().label) - hWidth);
  frame.lower = plot->lower;
  frame.upper = plot->upper;
  const double plotHeight = frame.plotHeight();
  const double right = width - frame.rightMargin;
  // A frame too small to draw in leaves the image blank but still repaints it.
  if (plotHeight <= 0 || right <= frame.leftMargin) {  // too small to draw in
    Graph->update();
    return;
  }

  // The curves: each segment of the edited one, then the one in use on top.
  p.setRenderHint(QPainter::Antialiasing, true);
  auto curvePen = [](ColourRef colour) { return QPen(colorFromRef(colour), 2, Qt::SolidLine, Qt::RoundCap); };
  // The plot has kCorrectionPlotPoints points one degree apart, starting at kCorrectionPlotFirstC,
  // and each step draws the segment from point i to point i + 1.
  for (int i = 0; i + 1 < kCorrectionPlotPoints; ++i) {
    const double t = kCorrectionPlotFirstC + i;
    p.setPen(curvePen(kNewCurve));
    p.drawLine(QPointF(frame.x(t), frame.y(plot->next[i])), QPointF(frame.x(t + 1), frame.y(plot->next[i + 1])));
    // Within each step the blue segment follows the red one, so the curve in use lies on top where
    // the two overlap.
    if (plot->actualShown) {
      p.setPen(curvePen(kActualCurve));
      p.drawLine(QPointF(frame.x(t), frame.y(plot->actual[i])),
                 QPointF(frame.x(t + 1), frame.y(plot->actual[i + 1])));
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);

  // The grid, dotted.
  const QPen gridPen(colorFromRef(kGrid), 1, Qt::DotLine);
  // unit is pixels per degree. A label's top sits gridStep / 5 degrees above its line; with lower
  // -30 and a step of 10, the label of -20 starts at plotHeight - 12 × unit, two degrees up.
  const double unit = plotHeight / (plot->upper - plot->lower);
  for (const CorrectionGridLine& line : plot->horizontal) {
    p.setPen(gridPen);
    const double y = frame.y(line.value);
    p.drawLine(QPointF(frame.leftMargin, y), QPointF(width, y));
    // Just above its line: one degree above it on a grid of 5.
    writeText(0, plotHeight - (line.value - plot->lower + plot->gridStep / 5) * unit, line.label);
  }
  p.setPen(gridPen);
  // This is the bottom edge of the plot area. A zero line is added only when the range includes 0.
  p.drawLine(QPointF(frame.leftMargin, plotHeight), QPointF(width, plotHeight));
  if (plot->lower <= 0 && 0 <= plot->upper) {
    const double zero = frame.y(0);
    p.drawLine(QPointF(frame.leftMargin, zero), QPointF(width, zero));
  }
  for (const CorrectionGridLine& line : plot->vertical) {
    p.setPen(gridPen);
    const double x = frame.x(line.value);
    p.drawLine(QPointF(x, 0), QPointF(x, plotHeight));
    // Each vertical label goes in the band under the plot area, starting one "H" width left of its
    // line.
    writeText(x - hWidth, plotHeight, line.label);
  }
  Graph->update();
}

void VykTempFactorGraph::ButtDefault_Click() {
  // Default-constructed factors are the defaults.
  const CloudTempFactors defaults;
  const double values[7] = {defaults.K1, defaults.K2, defaults.K3, defaults.K4, defaults.K5, defaults.K6, defaults.K7};
  loadingFactors_ = true;
  for (int k = 0; k < 7; ++k) CloudTempK[k]->setValue(values[k]);
  loadingFactors_ = false;
  // The graph is drawn once, after all seven fields are set.
  DrawCorrectionGraph();
}

void VykTempFactorGraph::ButtOK_Click() {
  // With a formula error, or with no accept callback, the dialog closes and hands nothing to the
  // host.
  if (!formulaError_ && host_.accept) host_.accept(editedFactors());
  accept();
}

void VykTempFactorGraph::ButtCancel_Click() { reject(); }

}  // namespace vyk
