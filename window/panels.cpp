// The main window's panels and their layout.

#include "window/panels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/colours.h"
#include "base/helpers.h"
#include "measure/classification.h"
#include "platform/serial_port.h"
#include "settings/number_field_specs.h"
#include "settings/role_layout.h"
#include "settings/settings_panel_rules.h"
#include "window/form_graph_picture.h"
#include "controls/folder_label.h"
#include "controls/vyk_get_number.h"

namespace vyk {
namespace {

const QString kDegreeC = QString::fromUtf8("\xC2\xBA" "C");

// Returns the pointer it was given, typed as the caller's widget, so creation and naming fit in
// one expression. The object name is what applyPanelChanges looks a control up by, so a misspelt
// name silently drops that control's layout changes.
template <typename W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// Builds the indexed control names the panels use. For example, ("LEDCOM", 1) gives "LEDCOM(1)"
// and ("Label8", 25) gives "Label8(25)".
QString indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// A named label, so the layout changes can find it; its text is empty unless one is given.
QLabel* label(QWidget* parent, const QString& name, const QString& text = QString()) {
  return named(new QLabel(text, parent), name);
}

// Captions get no object name, so applyPanelChanges cannot reach them by name. A caption that must
// hide with its control uses FollowVisibility instead.
QLabel* caption(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// Every folder chooser button shows the same "Path" text; only its object name and tool tip tell
// them apart.
QPushButton* pathButton(QWidget* parent, const char* name, const QString& tip) {
  auto* b = named(new QPushButton(QStringLiteral("Path"), parent), QString::fromLatin1(name));
  b->setToolTip(tip);
  return b;
}

// Gives a label its whole text as tool tip, at the moment the tip shows: a
// text cut at the label's end can still be read.
class WholeTextTip : public QObject {
 public:
  // Parented to the label, so the filter is deleted together with it and needs no other owner.
  explicit WholeTextTip(QLabel* l) : QObject(l) { l->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The tip is copied from the text only when Qt is about to show it, so a text changed since
    // the last hover is still the one shown.
    if (event->type() == QEvent::ToolTip) {
      auto* l = static_cast<QLabel*>(watched);
      l->setToolTip(l->text());
    }
    // Hands the event on unfiltered (the base class returns false), so the label's own handling
    // shows the tip that was just set.
    return QObject::eventFilter(watched, event);
  }
};

// A label that shows a folder: sunken, a long path elided in the middle, and
// its whole text in the tool tip.
QLabel* folderLabel(QWidget* parent, const char* name) {
  // Used for every folder shown on the Setup pages, for the record folder, the network folder, the
  // image folder and the script folders.
  auto* l = named(new FolderLabel(parent), QString::fromLatin1(name));
  new WholeTextTip(l);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  // The 200-pixel minimum holds unless a caller lowers it, as the graph image folder does to fit
  // its fixed-width frame.
  l->setMinimumWidth(200);
  l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return l;
}

// A small square lamp with what it shows in its tool tip.
QLabel* lamp(QWidget* parent, const QString& name, const QString& tip) {
  auto* l = label(parent, name);
  // A fixed 14 by 14 square; the run frame enlarges the decision lamp to 18 by 18 after creating
  // it.
  l->setFixedSize(14, 14);
  l->setAutoFillBackground(true);
  l->setFrameShape(QFrame::Box);
  // Grey until the code that drives the lamp gives it another colour.
  setBackColourRef(l, kColourGrey);
  l->setToolTip(tip);
  return l;
}

// A reading or level text: framed, centred, filled with its level colour.
QLabel* barLabel(QWidget* parent, const QString& name, int width) {
  auto* l = label(parent, name);
  l->setAutoFillBackground(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  // The width is fixed by the caller: 90 for reading texts, or a levelNameWidth result for level
  // texts, so a changing reading never reflows the frame.
  l->setFixedWidth(width);
  return l;
}

// Every widget is moved into the new row widget, whatever parent it was created with. With
// `stretch`, a trailing stretch keeps them packed at the left.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* x : widgets) {
    x->setParent(w);
    l->addWidget(x);
  }
  if (stretch) l->addStretch();
  return w;
}

// A caption that is shown and hidden with its control (the role switch
// hides some controls; their captions go with them).
class FollowVisibility : public QObject {
 public:
  // The filter is parented to the control, so it lives exactly as long as the control it watches.
  FollowVisibility(QWidget* control, QWidget* caption) : QObject(control), caption_(caption) {
    control->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // ShowToParent and HideToParent arrive when the control itself is shown or hidden, not when an
    // ancestor is. So the caption follows only the control's own visibility changes, such as those
    // of a role layout.
    if (event->type() == QEvent::ShowToParent) caption_->show();
    else if (event->type() == QEvent::HideToParent) caption_->hide();
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* caption_;
};

// The tight margins and spacing every panel grid starts from; some callers then adjust single
// values.
QGridLayout* compactGrid(QWidget* w) {
  auto* g = new QGridLayout(w);
  g->setContentsMargins(4, 4, 4, 4);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  return g;
}

// The run frame's colour bars: one height whatever else the frame shows.
constexpr int kRunBarHeight = 30;

// The width a framed label needs to show any level name whole: the most
// characters a name may have, each as wide as the font's widest printable
// character, after `prefix`; plus the frame and a little air on each side.
int levelNameWidth(const QFont& font, const QString& prefix = QString()) {
  const QFontMetrics m(font);
  int widest = 0;
  // Scans the printable ASCII characters 0x21 to 0x7e, leaving out the space. The widest advance
  // among them bounds the width of any character a level name may use.
  for (char16_t c = 0x21; c < 0x7f; ++c) widest = std::max(widest, m.horizontalAdvance(QChar(c)));
  // Example: with no prefix and a widest character of 9 px, the result is kLevelNameMaxLength × 9
  // + 2 + 8. The 2 covers a one-pixel frame on each side and the 8 covers four pixels of air on
  // each side.
  return m.horizontalAdvance(prefix) + kLevelNameMaxLength * widest + 2 * 1 + 2 * 4;
}

// The widest text a field shows: its sign, its most digits, its decimals.
QString widestValueText(const VykGetNumber& field) {
  QString text;
  // Example: a field that allows negatives, with 3 most significant digits and 1 decimal, gives
  // "-888.8". The max(1, …) keeps at least one digit when the field reports none.
  if (field.AllowNegative()) text += QLatin1Char('-');
  text += QString(std::max(1, field.DigitsMostSignificant()), QLatin1Char('8'));
  if (field.DigitsDecimal() > 0) text += QLatin1Char('.') + QString(field.DigitsDecimal(), QLatin1Char('8'));
  return text;
}

}  // namespace

int numberFieldTextWidth(const VykGetNumber& field) {
  // Measured in the text field's own font, since that is the font the value is drawn in.
  return QFontMetrics(field.textField()->font()).horizontalAdvance(widestValueText(field));
}

void applyPanelChanges(QWidget& panel, const QList<ControlChange>& changes) {
  for (const ControlChange& c : changes) {
    // findChild searches all descendants of the panel by object name and takes the first match.
    // Names are therefore expected to be unique within a panel.
    QWidget* w = panel.findChild<QWidget*>(c.control);
    if (!w) continue;  // a control of another panel, or one this window does not have (yet)
    switch (c.kind) {
      case ControlChange::Visible: w->setVisible(c.flag); break;
      case ControlChange::Enabled: w->setEnabled(c.flag); break;
      case ControlChange::Caption:
        if (auto* label = qobject_cast<QLabel*>(w)) {
          // Only labels take a caption change; a change naming any other widget type is ignored.
          label->setText(c.text);
          // An emptied caption leaves no blank row where its controls were.
          label->setVisible(!c.text.isEmpty());
        }
        break;
      case ControlChange::Select:
        // Select only ever checks. The previously selected option is cleared by the exclusivity of
        // its group or shared parent, never by this code.
        if (auto* option = qobject_cast<QAbstractButton*>(w)) option->setChecked(true);
        break;
    }
  }
}

void optionGroup(std::span<QRadioButton* const> options, QObject* owner) {
  // The group is owned by `owner` and is exclusive by default. It ties options together even when
  // they sit in different parent widgets, where auto-exclusivity alone would not reach.
  auto* group = new QButtonGroup(owner);
  for (QRadioButton* option : options) group->addButton(option);
}

std::optional<QString> keepPlainFileName(QLineEdit& edit, QString& lastGood) {
  // A nullopt result means the text was accepted and is remembered as the new last good name.
  // Otherwise the refusal text is returned for the caller to report.
  std::optional<QString> refusal = plainFileNameRefusal(edit.text());
  if (!refusal) {
    lastGood = edit.text();
    return std::nullopt;
  }
  // On refusal, the edit gets back the last accepted text, so the field never keeps a name that
  // was refused.
  edit.setText(lastGood);
  return refusal;
}

VykGetNumber* panelNumberField(QWidget* parent, const char* name, int index) {
  auto* field = new VykGetNumber(parent);
  // A negative index gives the bare name, as for "SafeDelayVal". An index of zero or more gives
  // the indexed form, as for "HeatTemp(1)".
  field->setObjectName(index < 0 ? QString::fromLatin1(name) : indexed(name, index));
  // The limits are looked up under the main window's name and the field's base name. When none are
  // found, the field is still created and returned with only a warning.
  if (!configureNumberField(*field, QString::fromLatin1(kMainWindow), QString::fromLatin1(name), index))
    qWarning("no field limits for %s", name);
  // The text plus the line edit's own frame and margins, plus the field's frame.
  QLineEdit* edit = field->textField();
  // The style is asked how wide a line edit must be to hold the widest value text. That text width
  // comes from numberFieldTextWidth plus the text margins and two pixels on each side.
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
  const QMargins m = edit->textMargins();
  const int inner = numberFieldTextWidth(*field) + m.left() + m.right() + 2 * 2 /* the edit's own side margins */;
  const QSize wanted = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->sizeHint().height()), edit);
  // Whatever the field draws around its edit is the difference between their widths. When the
  // difference is not positive (for example, before any layout has sized them), 4 pixels are
  // assumed.
  const int frame = field->width() - edit->width() > 0 ? field->width() - edit->width() : 4;
  // Two more pixels of slack beyond the style's answer and the frame. Each field is then fixed to
  // this width whatever the layout offers.
  field->setFixedWidth(wanted.width() + frame + 2);
  return field;
}

// ------------------------------------------------------------------ run frame

RunFrame::RunFrame(QWidget* parent) : QWidget(parent) {
  // Built in three blocks side by side: the controls and lamps on the left, the condition colour
  // bars in the middle, and the automation column on the right.
  setObjectName(QStringLiteral("RunFrame"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);

  // Left: Start and Stop, the decision, the lamps.
  auto* left = new QFrame(this);
  left->setFrameShape(QFrame::StyledPanel);
  auto* leftGrid = compactGrid(left);
  // Both buttons are fixed at 70 px and centred by stretches on either side of the buttons row.
  // That row spans both grid columns.
  ButtSTART = named(new QPushButton(QStringLiteral("START"), left), QStringLiteral("ButtSTART"));
  ButtStop = named(new QPushButton(QStringLiteral("STOP"), left), QStringLiteral("ButtStop"));
  ButtSTART->setFixedWidth(70);
  ButtStop->setFixedWidth(70);
  auto* buttons = new QWidget(left);
  auto* buttonsLayout = new QHBoxLayout(buttons);
  buttonsLayout->setContentsMargins(0, 0, 0, 0);
  buttonsLayout->addStretch();
  buttonsLayout->addWidget(ButtSTART);
  buttonsLayout->addWidget(ButtStop);
  leftGrid->addWidget(buttons, 0, 0, 1, 2);

  // The decision lamp stays square but larger than the other lamps; LblStatus beside it carries
  // the decision's text in bold.
  LEDUnsafe = lamp(left, QStringLiteral("LEDUnsafe"), QStringLiteral("Decision: green SAFE, red UNSAFE"));
  LEDUnsafe->setFixedSize(18, 18);
  LblStatus = label(left, QStringLiteral("LblStatus"));
  LblStatus->setToolTip(QStringLiteral("The safety decision"));
  QFont big = LblStatus->font();
  big.setBold(true);
  LblStatus->setFont(big);
  LblStatus->setMinimumWidth(70);
  leftGrid->addWidget(row(left, {LEDUnsafe, LblStatus}), 1, 0, 1, 2);
  SafeDelayMsg = label(left, QStringLiteral("SafeDelayMsg"));
  SafeDelayMsg->setToolTip(QStringLiteral("Time left before the decision may turn SAFE"));
  // Room for the longest delay message kept from the start: the frame never
  // changes its width while a delay counts down.
  SafeDelayMsg->setMinimumWidth(QFontMetrics(SafeDelayMsg->font()).horizontalAdvance(QStringLiteral("SAFE condition delayed by 99999 s")));
  leftGrid->addWidget(SafeDelayMsg, 2, 0, 1, 2);

  // Lamps: automation calls; while running, the unit's answers, the
  // receive buffer and the relay.
  for (int i = 0; i < 2; ++i)
    LEDCOM[i] = lamp(left, indexed("LEDCOM", i), QStringLiteral("Automation call (the lamps alternate at each call)"));
  auto* comCaption = caption(left, QStringLiteral("Clients"));
  leftGrid->addWidget(row(left, {comCaption, LEDCOM[0], LEDCOM[1]}), 3, 0, 1, 2);

  // FrameRun holds what only matters while running: the unit's answer lamps, the buffer count and
  // the relay state.
  FrameRun = named(new QWidget(left), QStringLiteral("FrameRun"));
  auto* runLayout = new QHBoxLayout(FrameRun);
  runLayout->setContentsMargins(0, 0, 0, 0);
  runLayout->addWidget(caption(FrameRun, QStringLiteral("Unit")));
  for (int i = 0; i < 2; ++i) {
    LEDSensor[i] = lamp(FrameRun, indexed("LEDSensor", i), QStringLiteral("Sensor unit: request sent and answer received"));
    runLayout->addWidget(LEDSensor[i]);
  }
  LblBuffer = label(FrameRun, QStringLiteral("LblBuffer"));
  LblBuffer->setToolTip(QStringLiteral("Characters waiting in the receive buffer"));
  // Room for five digits, fixed, so that a new length never lays the panel
  // out again; opaque, so that it redraws alone.
  LblBuffer->setText(QStringLiteral("00000"));
  // The size hint is taken while the five zeros are set, and only then is the text cleared. The
  // fixed size therefore fits five digits although the label starts empty.
  LblBuffer->setFixedSize(LblBuffer->sizeHint());
  LblBuffer->clear();
  LblBuffer->setAutoFillBackground(true);
  runLayout->addWidget(LblBuffer);
  FrameLEDSwitch = named(new QWidget(FrameRun), QStringLiteral("FrameLEDSwitch"));
  auto* switchLayout = new QHBoxLayout(FrameLEDSwitch);
  switchLayout->setContentsMargins(0, 0, 0, 0);
  switchLayout->addWidget(caption(FrameLEDSwitch, QStringLiteral("Switch")));
  // A single space rather than an empty text, so the label starts with text in it.
  LblSwitch = label(FrameLEDSwitch, QStringLiteral("LblSwitch"), QStringLiteral(" "));
  LblSwitch->setToolTip(QStringLiteral("Relay state as the unit reports it"));
  LblSwitch->setMinimumWidth(50);
  switchLayout->addWidget(LblSwitch);
  runLayout->addWidget(FrameLEDSwitch);
  runLayout->addStretch();
  // Both frames keep their space when hidden. Showing them at a run start fills a reserved gap
  // instead of moving the lamps and bars around them.
  for (QWidget* w : {FrameRun, FrameLEDSwitch}) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    w->hide();
  }
  leftGrid->addWidget(FrameRun, 4, 0, 1, 2);
  outer->addWidget(left);

  // Middle: the condition colour bars, two columns of three, each bar wide
  // enough for the longest level name it can show.
  auto* bars = named(new QFrame(this), QStringLiteral("FrameConditions"));
  bars->setFrameShape(QFrame::StyledPanel);
  auto* barsGrid = compactGrid(bars);
  barsGrid->setHorizontalSpacing(4);
  struct Bar {
    LabelTriple* bar;
    const char* name;
    const char* caption;
    QString prefix;  // before the level name in the colour bar
  };
  // Six bars in creation order: the first three go to the left column and the last three to the
  // right. Only humidity shows a prefix before its level name.
  const Bar all[] = {{&BarCloud, "BarCloud", "Sky", {}},         {&BarRain, "BarRain", "Rain", {}},
                     {&BarDay, "BarDay", "Light", {}},           {&BarWindSpeed, "BarWindSpeed", "Wind", {}},
                     {&BarRH, "BarRH", "Humidity", humidityBarPrefix()},
                     {&BarAtmPres, "BarAtmPres", "Pressure", {}}};
  constexpr int kBarsPerColumn = 3;
  std::array<int, 2> columnWidth{};
  // A first pass sizes each column to its widest need before any bar exists. For example, the
  // humidity prefix widens every bar of the right column, wind and pressure included.
  for (int n = 0; n < 6; ++n) {
    const int needed = levelNameWidth(font(), all[n].prefix);
    columnWidth[n / kBarsPerColumn] = std::max(columnWidth[n / kBarsPerColumn], needed);
  }
  // For each magnitude, three labels: [0] the reading and [1] the level are parented to the run
  // frame and later moved by the Sensor page; [2] is the colour bar shown here.
  for (int n = 0; n < 6; ++n) {
    const Bar& b = all[n];
    // Elements 0 and 1 are laid out by the "Sensor" page.
    (*b.bar)[0] = barLabel(this, indexed(b.name, 0), 90);
    (*b.bar)[1] = barLabel(this, indexed(b.name, 1), levelNameWidth(font()));
    // The caption is created inside the bars frame; the bar's own caption text is reused in the
    // tool tip of element [2].
    auto* c = caption(bars, QString::fromLatin1(b.caption));
    (*b.bar)[2] = barLabel(bars, indexed(b.name, 2), columnWidth[n / kBarsPerColumn]);
    (*b.bar)[2]->setToolTip(QString::fromLatin1(b.caption) + QStringLiteral(": level"));
    (*b.bar)[2]->setFixedHeight(kRunBarHeight);
    // Bar n goes to grid row n % 3. Its caption goes to grid column 0 for n below 3 and to column
    // 2 otherwise, with the bar just right of its caption. For example, n = 4 (humidity) lands in
    // row 1, columns 2 and 3.
    const int column = (n / kBarsPerColumn) * 2;
    barsGrid->addWidget(c, n % kBarsPerColumn, column);
    barsGrid->addWidget((*b.bar)[2], n % kBarsPerColumn, column + 1);
  }
  // Column 2 is the right-hand captions' column; it is given no minimum of its own, so its width
  // comes from the captions.
  barsGrid->setColumnMinimumWidth(2, 0);
  // The dew-point distance has no level: its level text and colour bar are
  // kept (the readings reset clears them) but never shown.
  for (int i = 0; i < 3; ++i) {
    // Element 0 is the reading, 90 px wide like the other readings; elements 1 and 2 get a
    // level-name width like other level texts.
    BarDewPointDelta[i] = barLabel(this, indexed("BarDewPointDelta", i), i == 0 ? 90 : levelNameWidth(font()));
    if (i > 0) BarDewPointDelta[i]->hide();
  }
  // Readings with no level get only a reading label, parented to the run frame until the Sensor
  // page takes them.
  BarWindGust = barLabel(this, QStringLiteral("BarWindGust"), 90);
  BarTemperature[0] = barLabel(this, QStringLiteral("BarTemperature(0)"), 90);
  BarDewPoint[0] = barLabel(this, QStringLiteral("BarDewPoint(0)"), 90);
  outer->addWidget(bars);

  // The alarm button beside Start and Stop; what failed to sound or run is
  // shown by the status lines (placeBesideHeater).
  ButtStopAlarm = named(new QPushButton(QStringLiteral("Stop Alarm"), buttons), QStringLiteral("ButtStopAlarm"));
  ButtStopAlarm->hide();
  // Added after Start and Stop and before the closing stretch, so the three buttons stay centred
  // together when the alarm button shows.
  buttonsLayout->addWidget(ButtStopAlarm);
  buttonsLayout->addStretch();
  // Created hidden with red text; it is not placed in any of the run frame's layouts here.
  LblSafetyProblem = label(this, QStringLiteral("LblSafetyProblem"));
  LblSafetyProblem->setStyleSheet(QStringLiteral("color: #ff0000"));
  LblSafetyProblem->hide();

  // Right: automation clients and the port check notice, in a column of its
  // own width whether a client is attached or not, so that attaching one
  // neither widens the window nor squeezes the bars.
  auto* right = named(new QWidget(this), QStringLiteral("FrameClients"));
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(2);
  FrameCOM = named(new QGroupBox(QStringLiteral("Automation"), right), QStringLiteral("FrameCOM"));
  auto* comLayout = new QGridLayout(FrameCOM);
  comLayout->setContentsMargins(4, 0, 4, 2);
  comLayout->setHorizontalSpacing(4);
  comLayout->setVerticalSpacing(0);
  LblUsers = label(FrameCOM, QStringLiteral("LblUsers"));
  LblUsers->setToolTip(QStringLiteral("Automation clients attached"));
  LblUsers->setWordWrap(true);
  COMCalls = label(FrameCOM, QStringLiteral("COMCalls"));
  COMCalls->setToolTip(QStringLiteral("Automation calls (counts to 9999)"));
  COMPeriod = label(FrameCOM, QStringLiteral("COMPeriod"));
  COMPeriod->setToolTip(QStringLiteral("Seconds between the clients' condition reads"));
  comLayout->addWidget(LblUsers, 0, 0, 1, 2);
  comLayout->addWidget(caption(FrameCOM, QStringLiteral("Calls")), 1, 0);
  comLayout->addWidget(COMCalls, 1, 1);
  comLayout->addWidget(caption(FrameCOM, QStringLiteral("Period")), 2, 0);
  comLayout->addWidget(COMPeriod, 2, 1);
  comLayout->setColumnStretch(1, 1);
  // The fixed column width is the widest of three sample texts. The 12 px added to the group box
  // title leaves room for the box's title decoration.
  const QFontMetrics metrics(font());
  // "Attached Users: n" on one line up to 99 clients, on two beyond.
  const int columnText = std::max({metrics.horizontalAdvance(QStringLiteral("Attached Users: 99")),
                                   metrics.horizontalAdvance(QStringLiteral("Period 99999s")),
                                   metrics.horizontalAdvance(QStringLiteral("Automation")) + 12});
  // Fourteen pixels beyond the widest text cover the group box's margins and frame.
  right->setFixedWidth(columnText + 14);
  {
    // The hidden automation box keeps its height, so the port notice under it stays in the same
    // place whether or not a client is attached.
    QSizePolicy p = FrameCOM->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    FrameCOM->setSizePolicy(p);
  }
  FrameCOM->hide();
  // Word-wrapped, because the column's fixed width may be narrower than the notice on one line.
  auto* warning = label(right, QStringLiteral("WarningCOMPort"), QStringLiteral("Program checking COM port"));
  warning->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
  warning->setWordWrap(true);
  WarningCOMPort = warning;
  WarningCOMPort->hide();
  rightLayout->addWidget(FrameCOM);
  rightLayout->addWidget(WarningCOMPort);
  rightLayout->addStretch();
  outer->addStretch();
  outer->addWidget(right);
}

// Three sunken lines stacked: the heater line (in a row that can take a notice beside it), the
// status line, and the status codes line.
StatusLines::StatusLines(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusLines"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 2);
  layout->setSpacing(1);
  auto line = [this](const char* name, const QString& tip) {
    auto* l = label(this, QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // Each line is fixed at one text line plus 6 px, so a long text can never make it grow taller.
    l->setFixedHeight(QFontMetrics(l->font()).height() + 6);
    l->setToolTip(tip);
    return l;
  };
  LblHeating = line("LblHeating", QStringLiteral("Rain sensor heater"));
  StatusBar = line("StatusBar", QStringLiteral("Status"));
  StatusBar2 = line("StatusBar2", QStringLiteral("Status codes (right-click for their meaning)"));
  // A separate row for the heater line, so placeBesideHeater can share its width with a notice
  // later on.
  heaterRow_ = new QHBoxLayout;
  heaterRow_->setSpacing(2);
  heaterRow_->addWidget(LblHeating, 1);
  layout->addLayout(heaterRow_);
  layout->addWidget(StatusBar);
  layout->addWidget(StatusBar2);
}

// All three paints go through setLabelText with the line's own label; colour handling is left
// entirely to that helper.
void StatusLines::paintStatus(const QString& text, qint32 colour) { setLabelText(StatusBar, text, colour); }
void StatusLines::paintStatus2(const QString& text, qint32 colour) { setLabelText(StatusBar2, text, colour); }
void StatusLines::paintHeaterLine(const QString& text, qint32 colour) { setLabelText(LblHeating, text, colour); }

void StatusLines::placeBesideHeater(QLabel* notice) {
  // Framed like the lines, as tall as they are; a long text never widens
  // the window: it is cut at the line's end and whole in the tool tip.
  notice->setParent(this);
  notice->setFrameShape(QFrame::Panel);
  notice->setFrameShadow(QFrame::Sunken);
  // setFixedHeight set the heater line's minimum to its fixed height, so reading minimumHeight
  // gives the lines' height of one text line plus 6 px.
  notice->setFixedHeight(LblHeating->minimumHeight());
  // With the horizontal policy Ignored, the notice's text length adds nothing to the row's size
  // hint.
  notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  new WholeTextTip(notice);
  // Stretch 3 against the heater line's 1: of the row's width, the notice takes three quarters and
  // the heater line one quarter.
  heaterRow_->addWidget(notice, 3);
}

// ------------------------------------------------------------------ "Limits"

LimitsPanel::LimitsPanel(CaptionArray37& label7, CaptionArray37& label8, QWidget* parent) : QWidget(parent) {
  // Six limit boxes, laid out three per row, with the Unknown rules box below them and two hidden
  // focus marks.
  setObjectName(QStringLiteral("LimitsPanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* groups = new QWidget(this);
  auto* groupsGrid = new QGridLayout(groups);
  groupsGrid->setContentsMargins(0, 0, 0, 0);
  struct Magnitude {
    const char* name;
    const char* title;
    const char* unit;
    NumberTriple* limits;
    LabelTriple* colours;
  };
  // Each magnitude names its box, its three limit fields (for example "CloudLimit(0)" to
  // "CloudLimit(2)") and its three colour labels (for example "ColorCloud(0)").
  const Magnitude magnitudes[] = {
      {"Cloud", "Cloud (sky minus ambient)", "", &CloudLimit, &ColorCloud},
      {"Rain", "Rain (cycles)", "", &RainLimit, &ColorRain},
      {"Wind", "Wind speed", "", &WindLimit, &ColorWind},
      {"Day", "Brightness", "", &DayLimit, &ColorDay},
      {"Humidity", "Humidity (%)", "", &HumidityLimit, &ColorHumidity},
      {"Pressure", "Pressure (hPa)", "", &PressureLimit, &ColorPressure},
  };
  int m = 0;
  for (const auto& mag : magnitudes) {
    const QString name = QString::fromLatin1(mag.name);
    // Wind is told apart by the address of its limits triple; only its box gets the speed texts
    // and the sensor notice.
    const bool wind = mag.limits == &WindLimit;
    // The box is named after the magnitude plus "Levels", for example "RainLevels", so layout
    // changes can hide or lock a whole box.
    auto* box = named(new QGroupBox(QString::fromLatin1(mag.title), groups), name + QStringLiteral("Levels"));
    auto* grid = compactGrid(box);
    for (int i = 0; i < 3; ++i) {
      (*mag.limits)[i] = panelNumberField(box, qPrintable(name + QStringLiteral("Limit")), i);
      (*mag.colours)[i] = label(box, QStringLiteral("Color%1(%2)").arg(name).arg(i));
      (*mag.colours)[i]->setAutoFillBackground(true);
      (*mag.colours)[i]->setMinimumWidth(levelNameWidth((*mag.colours)[i]->font()));
      (*mag.colours)[i]->setToolTip(QStringLiteral("Right-click to choose the level's colour and name"));
      (*mag.limits)[i]->setToolTip(QStringLiteral("Upper end of this level"));
      // Each row holds the colour label in column 0 and the limit field in column 2. Columns 1 and
      // 3 are filled only in the wind box.
      grid->addWidget((*mag.colours)[i], i, 0);
      grid->addWidget((*mag.limits)[i], i, 2);
      if (wind) {
        // "up to <speed> <unit>", in a frame round the row; hidden without
        // an anemometer.
        Label2[14 + i] = label(box, indexed("Label2", 14 + i), QStringLiteral("up to"));
        // The wind texts use indices 34 to 36 of the shared label7 array and 14 to 16 of Label2;
        // the frames use Shape7 indices 9 to 11.
        label7[34 + i] = label(box, indexed("Label7", 34 + i));
        Shape7[9 + i] = named(new QFrame(box), indexed("Shape7", 9 + i));
        Shape7[9 + i]->setFrameShape(QFrame::Box);
        Shape7[9 + i]->setFrameShadow(QFrame::Plain);
        grid->addWidget(Label2[14 + i], i, 1);
        grid->addWidget(label7[34 + i], i, 3);
        // The frame spans all four columns of its row. Lowered below its siblings, it is drawn
        // behind the row's controls rather than over them.
        grid->addWidget(Shape7[9 + i], i, 0, 1, 4);
        Shape7[9 + i]->lower();
      }
    }
    if (wind) {
      Label16[0] = label(box, QStringLiteral("Label16(0)"), QStringLiteral("Wind sensor not available"));
      Label16[0]->setAlignment(Qt::AlignCenter);
      Label16[0]->hide();
      // The notice covers all three rows and four columns; when shown, it stands over the limit
      // rows it names as unavailable.
      grid->addWidget(Label16[0], 0, 0, 3, 4);
    }
    // Box m goes to row m / 3 and column m % 3: cloud, rain and wind on the first row; brightness,
    // humidity and pressure on the second.
    groupsGrid->addWidget(box, m / 3, m % 3);
    ++m;
  }
  outer->addWidget(groups);

  // The Unknown rules.
  auto* unknown = named(new QGroupBox(QStringLiteral("Unknown"), this), QStringLiteral("UnknownRules"));
  auto* grid = compactGrid(unknown);
  // The one label that is both caption and colour sample for Unknown.
  LblUnknowColor[0] = label(unknown, QStringLiteral("LblUnknowColor(0)"), QStringLiteral("Unknown"));
  LblUnknowColor[0]->setAutoFillBackground(true);
  LblUnknowColor[0]->setMinimumWidth(90);
  LblUnknowColor[0]->setToolTip(QStringLiteral("Right-click to choose the colour of Unknown"));
  grid->addWidget(LblUnknowColor[0], 0, 0);
  int r = 1;
  // Places a caption and its field in the current row `r` without moving to the next row. The
  // caller advances `r` with the last widget of each row.
  auto addNumber = [&](VykGetNumber*& field, const char* controlName, const QString& text, int col) {
    field = panelNumberField(unknown, controlName);
    grid->addWidget(caption(unknown, text), r, col);
    grid->addWidget(field, r, col + 1);
  };
  // Row 1 holds cloud greater than (with its temperature unit) and rain less than (with
  // "(cycles)"); the r++ on the "(cycles)" caption ends the row.
  addNumber(UnknowCloudGT, "UnknowCloudGT", QStringLiteral("Cloud greater than"), 0);
  label8[13] = label(unknown, QStringLiteral("Label8(13)"), kDegreeC);
  grid->addWidget(label8[13], r, 2);
  addNumber(UnknowRainLT, "UnknowRainLT", QStringLiteral("Rain less than"), 3);
  grid->addWidget(caption(unknown, QStringLiteral("(cycles)")), r++, 5);
  // Row 2 holds the brightness rule with its unit and switch, and the rain switch, which spans the
  // last three columns.
  addNumber(UnknownDayGT, "UnknownDayGT", QStringLiteral("Brightness greater than"), 0);
  // The light's unit, then its switch beside it.
  auto* day = new QWidget(unknown);
  auto* dayLayout = new QHBoxLayout(day);
  dayLayout->setContentsMargins(0, 0, 0, 0);
  dayLayout->addWidget(caption(day, QStringLiteral("(K)")));
  DisableUnknownDay = named(new QCheckBox(QStringLiteral("No Unknown light"), day), QStringLiteral("DisableUnknownDay"));
  dayLayout->addWidget(DisableUnknownDay);
  grid->addWidget(day, r, 2);
  DisableUnknownRain = named(new QCheckBox(QStringLiteral("No Unknown rain"), unknown), QStringLiteral("DisableUnknownRain"));
  grid->addWidget(DisableUnknownRain, r++, 3, 1, 3);
  // "Unknown condition due to RS232 errors" / "Unknow" "occurs after " <n> " RS232 errors".
  for (int i : {18, 19, 21, 22}) label8[i] = label(unknown, indexed("Label8", i));
  // Texts set in code rather than at creation; a layout change that names one of these labels can
  // replace them.
  label8[18]->setText(QStringLiteral("Unknown condition due to RS232 errors"));
  label8[19]->setText(QStringLiteral("occurs after "));
  label8[21]->setText(QStringLiteral("Unknow"));
  label8[22]->setText(QStringLiteral(" RS232 errors"));
  UnknownRS232NoError = panelNumberField(unknown, "UnknownRS232NoError");
  auto* rs232 = new QWidget(unknown);
  auto* rs232Layout = new QHBoxLayout(rs232);
  rs232Layout->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(label8[18], r++, 0, 1, 6);
  // Laid out in the order 21, 19, field, 22, so the row reads as one sentence around the count
  // field.
  for (QWidget* w : std::initializer_list<QWidget*>{label8[21], label8[19], UnknownRS232NoError, label8[22]}) {
    w->setParent(rs232);
    rs232Layout->addWidget(w);
  }
  rs232Layout->addStretch();
  grid->addWidget(rs232, r++, 0, 1, 6);
  // The last row holds the consecutive-reads count and the switch that turns Unknown into UNSAFE.
  addNumber(UnknownNoReading, "UnknownNoReading", QStringLiteral("Unknown occurs after"), 0);
  grid->addWidget(caption(unknown, QStringLiteral("consecutive reads")), r, 2);
  UnKnownUnsafe = named(new QCheckBox(QStringLiteral("Unknown is UNSAFE"), unknown), QStringLiteral("UnKnownUnsafe"));
  grid->addWidget(UnKnownUnsafe, r++, 3, 1, 3);
  // Column 6 takes all spare width, so the six used columns stay packed at the left.
  grid->setColumnStretch(6, 1);
  outer->addWidget(unknown);
  outer->addStretch();

  FocRect = named(new QFrame(this), QStringLiteral("FocRect"));
  FocRect2 = named(new QFrame(this), QStringLiteral("FocRect2"));
  // Both marks are two-pixel boxes that let mouse events through to the controls beneath. They
  // start hidden and belong to no layout here.
  for (QFrame* mark : {FocRect, FocRect2}) {
    mark->setFrameShape(QFrame::Box);
    mark->setLineWidth(2);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->hide();
  }
}

// ------------------------------------------------------------------ "Sensor"

SensorPanel::SensorPanel(RunFrame& run, std::array<QLabel*, 3>& label16, QWidget* parent) : QWidget(parent) {
  // The page lists readings and levels by reusing the run frame's labels [0] and [1], moved into
  // this page's grid.
  setObjectName(QStringLiteral("SensorPanel"));
  auto* outer = new QHBoxLayout(this);
  auto* box = new QWidget(this);
  auto* grid = compactGrid(box);
  grid->setVerticalSpacing(6);
  grid->addWidget(caption(box, QStringLiteral("Reading")), 0, 1, Qt::AlignCenter);
  grid->addWidget(caption(box, QStringLiteral("Level")), 0, 2, Qt::AlignCenter);
  int r = 1;
  // Reparents the run frame's reading and level labels into this page's grid: reading in column 1,
  // level in column 2.
  auto addBar = [&](LabelTriple& bar, const QString& text) {
    grid->addWidget(caption(box, text), r, 0);
    for (int i = 0; i < 2; ++i) {
      // After this reparenting, the labels live on this page; the run frame keeps only its colour
      // bar [2].
      bar[i]->setParent(box);
      bar[i]->setMinimumHeight(24);
      grid->addWidget(bar[i], r, i + 1);
    }
    ++r;
  };
  // For readings with no level: one label in column 1 of a new row.
  auto addSingle = [&](QLabel* l, const QString& text) {
    grid->addWidget(caption(box, text), r, 0);
    l->setParent(box);
    l->setMinimumHeight(24);
    grid->addWidget(l, r++, 1);
  };
  addBar(run.BarCloud, QStringLiteral("Sky (sky minus ambient)"));
  addBar(run.BarRain, QStringLiteral("Rain"));
  addBar(run.BarDay, QStringLiteral("Light"));
  // The light reading carries its unit on a second line.
  run.BarDay[0]->setMinimumHeight(2 * QFontMetrics(run.BarDay[0]->font()).height() + 6);
  // The wind speed row is row 4 and the gust row that follows is row 5; the notice below spans
  // both.
  addBar(run.BarWindSpeed, QStringLiteral("Wind speed"));
  addSingle(run.BarWindGust, QStringLiteral("Wind gust"));
  // Hidden until the unit reports no anemometer. It is the third of the shared "Label16" notices;
  // the Limits and Graphs pages make the others.
  label16[2] = label(box, QStringLiteral("Label16(2)"), QStringLiteral("Wind sensor not available"));
  label16[2]->hide();
  // When it adds the wind gust row, addSingle leaves r two rows past wind speed. r − 2 is
  // therefore the wind speed row, and the notice covers both wind rows over columns 1 and 2.
  grid->addWidget(label16[2], r - 2, 1, 2, 2);
  addBar(run.BarRH, QStringLiteral("Humidity"));
  addBar(run.BarAtmPres, QStringLiteral("Pressure"));
  addSingle(run.BarTemperature[0], QStringLiteral("Ambient temperature"));
  addSingle(run.BarDewPoint[0], QStringLiteral("Dew point"));
  addSingle(run.BarDewPointDelta[0], QStringLiteral("Dew point distance"));
  // The stretch goes to the first unused row (11 after the ten reading rows), which keeps the rows
  // packed at the top.
  grid->setRowStretch(r, 1);
  outer->addWidget(box);
  outer->addStretch();
}

// ------------------------------------------------------------------ "Graphs"

GraphsPanel::GraphsPanel(std::array<QLabel*, 3>& label16, QWidget* parent) : QWidget(parent) {
  // One tab page per graph, each with a VBox layout that the stretch loop at the end relies on.
  setObjectName(QStringLiteral("GraphPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  SSTab2 = named(new QTabWidget(this), QStringLiteral("SSTab2"));
  // Without scroll buttons, all seven tabs must fit in the tab bar's width.
  SSTab2->setUsesScrollButtons(false);
  auto page = [this](const QString& text) {
    auto* p = new QWidget(SSTab2);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(4, 4, 4, 4);
    SSTab2->addTab(p, text);
    return p;
  };
  // The GraphPicture gets the tag and is named "Graph" plus the tag, for example "GraphCloud".
  auto picture = [&](const char* tag, const QString& text) {
    QWidget* p = page(text);
    auto* g = new GraphPicture(QString::fromLatin1(tag), p);
    g->setObjectName(QStringLiteral("Graph") + QString::fromLatin1(tag));
    p->layout()->addWidget(g);
    return g;
  };
  GraphCloud = picture("Cloud", QStringLiteral("Cloud"));
  GraphRain = picture("Rain", QStringLiteral("Rain"));
  {
    // The wind page is also created by `page`, so it too has a VBox layout for the final stretch
    // loop.
    QWidget* p = page(QStringLiteral("Wind"));
    // The wind picture lives in GraphWind, which the anemometer check
    // shows or hides; the notice stands in its place.
    GraphWind = named(new QFrame(p), QStringLiteral("GraphWind"));
    GraphWindPicture = named(new GraphPicture(QStringLiteral("Wind"), GraphWind), QStringLiteral("GraphWindPicture"));
    auto* windLayout = new QVBoxLayout(GraphWind);
    windLayout->setContentsMargins(0, 0, 0, 0);
    windLayout->addWidget(GraphWindPicture);
    label16[1] = label(p, QStringLiteral("Label16(1)"), QStringLiteral("Wind sensor not available"));
    label16[1]->setAlignment(Qt::AlignCenter);
    label16[1]->hide();
    // GraphWind and the notice sit in the same page layout. Hiding one and showing the other swaps
    // what the page shows without moving the tab.
    p->layout()->addWidget(GraphWind);
    p->layout()->addWidget(label16[1]);
  }
  GraphDay = picture("Day", QStringLiteral("Brightness"));
  GraphTemp = picture("Temp", QStringLiteral("Temp"));
  // Placed in the temperature page under its graph, with a pointing cursor and link-like styling,
  // as a clickable text.
  LblMore = label(GraphTemp->parentWidget(), QStringLiteral("LblMore"), QStringLiteral("click"));
  LblMore->setToolTip(QStringLiteral("Temperature graph limits"));
  LblMore->setCursor(Qt::PointingHandCursor);
  LblMore->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline"));
  GraphTemp->parentWidget()->layout()->addWidget(
      row(GraphTemp->parentWidget(), {caption(GraphTemp->parentWidget(), QStringLiteral("Limits of the temperature axis:")), LblMore}));
  GraphHumidity = picture("Humidity", QStringLiteral("Humidity"));
  GraphPressure = picture("Pressure", QStringLiteral("Pressure"));
  // The cast holds because `page` makes every tab's layout a QVBoxLayout; the stretch keeps each
  // graph and its extras at the top.
  for (int i = 0; i < SSTab2->count(); ++i) static_cast<QVBoxLayout*>(SSTab2->widget(i)->layout())->addStretch();
  layout->addWidget(SSTab2);
}

// ------------------------------------------------------------------ "Unsafe"

UnsafePanel::UnsafePanel(QWidget* parent) : QWidget(parent) {
  // A grid of UNSAFE boxes per magnitude and level, then the SAFE delay and the relay option pair.
  setObjectName(QStringLiteral("UnsafePanel"));
  auto* outer = new QVBoxLayout(this);
  auto* box = named(new QGroupBox(QStringLiteral("UNSAFE at level"), this), QStringLiteral("FrameUnsafeLevels"));
  auto* grid = compactGrid(box);
  // Object names use these short names, so brightness's boxes are "CheckDay(0)" to "CheckDay(2)"
  // while their row is captioned "Brightness".
  const std::pair<CheckTriple*, const char*> rows[] = {{&CheckCloud, "Cloud"}, {&CheckRain, "Rain"},
                                                       {&CheckWind, "Wind"},   {&CheckDay, "Day"},
                                                       {&CheckHumidity, "Humidity"}, {&CheckPressure, "Pressure"}};
  const char* titles[] = {"Cloud", "Rain", "Wind", "Brightness", "Humidity", "Pressure"};
  for (int i = 0; i < 3; ++i) grid->addWidget(caption(box, QStringLiteral("Level %1").arg(i + 1)), 0, i + 1, Qt::AlignCenter);
  int r = 1;
  for (const auto& [boxes, name] : rows) {
    // `r` starts at 1, so r − 1 indexes the titles in step with the rows.
    grid->addWidget(caption(box, QString::fromLatin1(titles[r - 1])), r, 0);
    for (int i = 0; i < 3; ++i) {
      (*boxes)[i] = named(new QCheckBox(QStringLiteral("UNSAFE"), box), QStringLiteral("Check%1(%2)").arg(QLatin1String(name)).arg(i));
      grid->addWidget((*boxes)[i], r, i + 1);
    }
    ++r;
  }
  LblLocalControl = label(box, QStringLiteral("LblLocalControl"), QStringLiteral("Vyk_Climadesk has control"));
  LblLocalControl->setAlignment(Qt::AlignCenter);
  LblLocalControl->hide();
  // Spans rows 1 to 6 and all three level columns; when shown, the text stands over the UNSAFE
  // boxes.
  grid->addWidget(LblLocalControl, 1, 1, r - 1, 3);
  outer->addWidget(box);

  auto* other = new QWidget(this);
  auto* g = compactGrid(other);
  SafeDelayVal = panelNumberField(other, "SafeDelayVal");
  g->addWidget(caption(other, QStringLiteral("Delay before SAFE (s)")), 0, 0);
  g->addWidget(SafeDelayVal, 0, 1);
  // The pair shares the parent `other`, so the radio buttons are exclusive with no button group.
  SWRole[0] = named(new QRadioButton(QStringLiteral("Enabled"), other), QStringLiteral("SWRole(0)"));
  SWRole[1] = named(new QRadioButton(QStringLiteral("Disabled"), other), QStringLiteral("SWRole(1)"));
  g->addWidget(caption(other, QStringLiteral("Relay driven by the decision")), 1, 0);
  g->addWidget(row(other, {SWRole[0], SWRole[1]}), 1, 1, 1, 2);
  g->setColumnStretch(3, 1);
  outer->addWidget(other);
  outer->addStretch();
}

// ------------------------------------------------------------------ scrolled frames

ScrolledFrame::ScrolledFrame(Qt::Orientation orientation, QSize frameUnits, QSize panelUnits, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
  // A vertical bar stands beside the frame in a row, and a horizontal bar stands under it in a
  // column.
  auto* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                             : static_cast<QBoxLayout*>(new QVBoxLayout(this));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PicFrame = new QFrame(this);
  PicFrame->setFrameShape(QFrame::Box);
  PicFrame->setFrameShadow(QFrame::Plain);
  // Sizes are given in units of 15 per pixel and divided with rounding. For example, the device
  // page's frame (4275, 4905) becomes 285 × 327 px, and its panel (3840, 8600) becomes 256 × 573
  // px.
  PicFrame->setFixedSize(frameUnits / 15);
  Picture3 = new QWidget(PicFrame);
  Picture3->setFixedSize(panelUnits / 15);
  // The panel is a plain child of the frame, outside any layout. The frame clips it, and moving it
  // shows another part.
  Picture3->move(PicFrame->frameWidth(), PicFrame->frameWidth());
  bar = new QScrollBar(orientation, this);
  // The bar is as long as the frame along its own direction; its range is not set here.
  if (orientation == Qt::Vertical) bar->setFixedHeight(PicFrame->height());
  else bar->setFixedWidth(PicFrame->width());
  layout->addWidget(PicFrame);
  layout->addWidget(bar);
  layout->addStretch();
  connect(bar, &QScrollBar::valueChanged, this, [this] { follow(); });
}

void ScrolledFrame::follow() {
  // The minimum 15 leaves the first 15 units of the panel out of sight.
  const int offset = bar->value() / 15;
  const int edge = PicFrame->frameWidth();
  if (orientation_ == Qt::Vertical) Picture3->move(edge, edge - offset);
  else Picture3->move(edge - offset, edge);
}

// ------------------------------------------------------------------ "Setup" / "Device"

SetupDevicePanel::SetupDevicePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SetupDevicePanel"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  // The device settings panel (573 px tall) shows through a frame 327 px tall, with a vertical bar
  // beside it.
  scroller = new ScrolledFrame(Qt::Vertical, QSize(4275, 4905), QSize(3840, 8600), this);
  scroller->PicFrame->setObjectName(QStringLiteral("PicFrame(0)"));
  scroller->Picture3->setObjectName(QStringLiteral("Picture3(0)"));
  // The bar is also kept under a page-level name, "VScrol(0)", for the code that scrolls this
  // page.
  VScrol = scroller->bar;
  VScrol->setObjectName(QStringLiteral("VScrol(0)"));
  outer->addWidget(scroller);
  outer->addStretch();

  QWidget* p = scroller->Picture3;
  auto* grid = compactGrid(p);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(1);
  grid->setHorizontalSpacing(4);
  const QFontMetrics metrics(p->font());
  // Column 0 is widened to the longer of the two widest captions in it, plus 12 px.
  grid->setColumnMinimumWidth(0, std::max(metrics.horizontalAdvance(QStringLiteral("Heat Impulse")),
                                          metrics.horizontalAdvance(QStringLiteral("Anemometer"))) + 12);
  int r = 0;
  // The caption spans columns 0 and 1 and the field spans columns 2 and 3; the row then advances.
  auto addNumber = [&](VykGetNumber*& field, const char* name, const QString& text) {
    field = panelNumberField(p, name);
    grid->addWidget(caption(p, text), r, 0, 1, 2);
    grid->addWidget(field, r++, 2, 1, 2);
  };
  auto bold = [](QLabel* l) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };

  addNumber(RefreshPeriod, "RefreshPeriod", QStringLiteral("Reading period (s)"));
  COMPort = named(new QComboBox(p), QStringLiteral("COMPort"));
  COMPort->addItems(platform::portListEntries());
  // Only these Label3 indices are created on this page; the heater captions set below use all but
  // 0 and 3.
  for (int i : {0, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 33, 34}) Label3[i] = label(p, indexed("Label3", i));
  Label3[3]->setToolTip(QStringLiteral("Line settings of the port"));
  QLabel* portCaption = caption(p, QStringLiteral("Port"));
  // The port caption has no object name, so a role layout hiding COMPort reaches only the combo
  // box. The filter makes the caption follow it.
  new FollowVisibility(COMPort, portCaption);
  grid->addWidget(portCaption, r, 0);
  grid->addWidget(COMPort, r++, 1, 1, 3);
  grid->addWidget(Label3[3], r++, 1, 1, 3);
  // "RS232 Timeout (sec)" in the MASTER role, "Timeout (sec)" before the
  // age limit of the REMOTE role.
  Label3[0]->setText(QStringLiteral("RS232"));
  // The "RS232" word is a separate named label, so a layout change can clear it and leave "Timeout
  // (sec)" alone.
  grid->addWidget(row(p, {Label3[0], caption(p, QStringLiteral("Timeout (sec)"))}), r, 0, 1, 2);
  PORTTimeout = panelNumberField(p, "PORTTimeout");
  COMTimeout = panelNumberField(p, "COMTimeout");
  COMTimeout->hide();  // the REMOTE role's
  // Both timeout fields share one row; COMTimeout starts hidden, so the MASTER's PORTTimeout is
  // the one shown.
  grid->addWidget(row(p, {PORTTimeout, COMTimeout}), r++, 2, 1, 2);
  addNumber(AASL, "AASL", QStringLiteral("Altitude (m)"));
  addNumber(DarkReference, "DarkReference", QStringLiteral("Sky quality dark ref."));

  // The rain sensor heater: breakpoints (low 0, high 1), impulse, limits.
  Label8[25] = bold(label(p, QStringLiteral("Label8(25)"), QStringLiteral("Rain sensor heater control parameters")));
  Label8[25]->setWordWrap(true);
  Label8[25]->setMinimumHeight(2 * QFontMetrics(Label8[25]->font()).height());
  grid->addWidget(Label8[25], r++, 0, 1, 4);
  // Pairs of Label3 index and caption text; the leading blanks of "Heater" are kept on purpose
  // (see the alignment further down).
  const std::pair<int, const char*> heaterCaptions[] = {{8, "High"}, {9, "Low"}, {10, "Temp."}, {11, "Delta"},
                                                        {12, "Heat Impulse"}, {13, "Temp."},
                                                        {14, "                    Heater"}, {15, "Durat."},
                                                        {16, "Cycle"}, {33, "Min."}, {34, "Off value "}};
  for (const auto& [i, text] : heaterCaptions) Label3[i]->setText(QString::fromLatin1(text));
  for (int i = 0; i < 2; ++i) {
    HeatTemp[i] = panelNumberField(p, "HeatTemp", i);
    HeatDelta[i] = panelNumberField(p, "HeatDelta", i);
  }
  HeatImpTemp = panelNumberField(p, "HeatImpTemp");
  HeatImpDuration = panelNumberField(p, "HeatImpDuration");
  HeatImpCycle = panelNumberField(p, "HeatImpCycle");
  HeatMinValue = panelNumberField(p, "HeatMinValue");
  HeatOffValue = panelNumberField(p, "HeatOffValue");
  grid->addWidget(Label3[10], r, 1);
  grid->addWidget(Label3[11], r++, 2);
  grid->addWidget(Label3[8], r, 0);
  // The High row uses index 1 of HeatTemp and HeatDelta, and the Low row uses index 0.
  grid->addWidget(HeatTemp[1], r, 1);
  grid->addWidget(HeatDelta[1], r++, 2);
  grid->addWidget(Label3[9], r, 0);
  grid->addWidget(HeatTemp[0], r, 1);
  grid->addWidget(HeatDelta[0], r++, 2);
  grid->addWidget(Label3[13], r, 1);
  grid->addWidget(Label3[15], r, 2);
  grid->addWidget(Label3[16], r++, 3);
  grid->addWidget(Label3[12], r, 0);
  grid->addWidget(HeatImpTemp, r, 1);
  grid->addWidget(HeatImpDuration, r, 2);
  grid->addWidget(HeatImpCycle, r++, 3);
  grid->addWidget(Label3[33], r, 1);
  grid->addWidget(Label3[34], r++, 2, 1, 2);
  // The caption keeps its leading blanks; right-aligned, the word stands
  // beside its fields.
  Label3[14]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(Label3[14], r, 0);
  grid->addWidget(HeatMinValue, r, 1);
  grid->addWidget(HeatOffValue, r++, 2);

  // Sky correction: the factors, shown or hidden with Ctrl+W.
  addNumber(AmbTempOffset, "AmbTempOffset", QStringLiteral("Ambient temp. offset"));
  addNumber(IRTempOffset, "IRTempOffset", QStringLiteral("Infrared temp. offset"));
  Label8[24] = bold(label(p, QStringLiteral("Label8(24)")));
  Label8[24]->setToolTip(QStringLiteral("Ctrl+W shows or hides the correction factors; right-click opens their graph"));
  grid->addWidget(Label8[24], r++, 0, 1, 4);
  auto* factorBox = new QWidget(p);
  auto* factorGrid = new QGridLayout(factorBox);
  factorGrid->setContentsMargins(0, 0, 0, 0);
  factorGrid->setHorizontalSpacing(2);
  factorGrid->setVerticalSpacing(1);
  VykGetNumber** factors[] = {&CloudTempK1, &CloudTempK2, &CloudTempK3, &CloudTempK4, &CloudTempK5, &CloudTempK6, &CloudTempK7};
  constexpr int kCaptionOf[7] = {27, 28, 29, 30, 5, 32, 33};
  // Seven factors named "CloudTempK1" to "CloudTempK7", each captioned "K1" to "K7".
  for (int k = 0; k < 7; ++k) {
    const QByteArray name = "CloudTempK" + QByteArray::number(k + 1);
    *factors[k] = panelNumberField(factorBox, name.constData());
    // The caption labels take the Label8 slots listed in kCaptionOf, not seven consecutive
    // indices.
    Label8[kCaptionOf[k]] = label(factorBox, indexed("Label8", kCaptionOf[k]), QStringLiteral("K%1").arg(k + 1));
    // Three factors a row.
    factorGrid->addWidget(Label8[kCaptionOf[k]], k / 3, (k % 3) * 2, Qt::AlignRight);
    // Factor k sits in row k / 3, with its caption at column (k % 3) × 2 and its field just right.
    // So K1 to K3 fill row 0, K4 to K6 fill row 1, and K7 is alone in row 2.
    factorGrid->addWidget(*factors[k], k / 3, (k % 3) * 2 + 1);
  }
  grid->addWidget(factorBox, r++, 0, 1, 4);

  // Wind and units.
  Label8[36] = label(p, QStringLiteral("Label8(36)"), QStringLiteral("Average of the last "));
  CalcWindAvg = panelNumberField(p, "CalcWindAvg");
  Label13 = label(p, QStringLiteral("Label13"), QStringLiteral("readings"));
  grid->addWidget(Label8[36], r, 0, 1, 2);
  grid->addWidget(CalcWindAvg, r, 2);
  grid->addWidget(Label13, r++, 3);
  // Generic over the button array's size. Each call gets its own box widget, so its radio buttons
  // are exclusive only among themselves.
  auto optionRow = [&](auto& buttons, const QStringList& captions, const char* name, const QString& text, int perRow) {
    grid->addWidget(caption(p, text), r, 0, Qt::AlignTop);
    auto* box = new QWidget(p);
    auto* l = new QGridLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
      // captions.value returns an empty string past the list's end; a button then gets no text.
      buttons[i] = named(new QRadioButton(captions.value(i), box), indexed(name, i));
      // With perRow 2, the four speed units form two rows of two, and the three anemometer models
      // put one button alone on the second row.
      l->addWidget(buttons[i], i / perRow, i % perRow);
    }
    grid->addWidget(box, r++, 1, 1, 3);
  };
  optionRow(UnitsTemp, {kDegreeC, QString::fromUtf8("\xC2\xBA" "F")}, "UnitsTemp", QStringLiteral("Temp. unit"), 2);
  optionRow(UnitsSpeed, {QStringLiteral("km/h"), QStringLiteral("mph"), QStringLiteral("m/s"), QStringLiteral("knot")},
            "UnitsSpeed", QStringLiteral("Speed unit"), 2);
  optionRow(SWAnemoModel, {QStringLiteral("Gray"), QStringLiteral("Black"), QStringLiteral("T.B.A.")}, "SWAnemoModel",
            QStringLiteral("Anemometer"), 2);
  // The window's design selection; the settings load moves it.
  UnitsSpeed[3]->setChecked(true);
  // These preset checks take effect only if the settings load does not select another option.
  SWAnemoModel[2]->setChecked(true);

  // "&&" shows a single ampersand in a Qt button text instead of marking a shortcut letter.
  CheckStartApp = named(new QCheckBox(QStringLiteral("Start && Connect"), p), QStringLiteral("CheckStartApp"));
  CheckStartApp->setToolTip(QStringLiteral(
      "Run the application automatically when the desktop session starts and connect to the Nimbrel immediately"));
  CheckStartRecording = named(new QCheckBox(QStringLiteral("Start recording"), p), QStringLiteral("CheckStartRecording"));
  CheckStartRecording->setToolTip(QStringLiteral("Start reading and recording when the program starts"));
  grid->addWidget(CheckStartApp, r, 0, 1, 2);
  grid->addWidget(CheckStartRecording, r++, 2, 1, 2);
  // The stretch row below the last controls keeps the grid at the top of the scrolled panel.
  grid->setRowStretch(r, 1);
}

// ------------------------------------------------------------------ "Setup" / "Graph"

SetupGraphPanel::SetupGraphPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SetupGraphPanel"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  // A 309 × 223 px frame over a 493 × 202 px panel, with a horizontal bar under it.
  scroller = new ScrolledFrame(Qt::Horizontal, QSize(4635, 3345), QSize(7395, 3030), this);
  scroller->PicFrame->setObjectName(QStringLiteral("PicFrame(1)"));
  scroller->Picture3->setObjectName(QStringLiteral("Picture3(1)"));
  HScrol = scroller->bar;
  HScrol->setObjectName(QStringLiteral("HScrol(1)"));
  outer->addWidget(scroller);
  outer->addStretch();

  // What is in sight: the frame's inside shows the panel from the bar's
  // value on. At the start (15) the graphs are in sight, at the bar's end
  // (kGraphPanelScrollEnd, one click away) the image files; each block lies
  // whole inside its own view and nothing of the other block's is cut.
  QWidget* p = scroller->Picture3;
  // The visible width inside the frame's border; with a one-pixel frame that is 309 − 2 = 307 px.
  const int inside = scroller->PicFrame->width() - 2 * scroller->PicFrame->frameWidth();
  // The bar's start value 15, divided by 15, puts the view's left edge at panel pixel 1. With 307
  // px inside, the start view ends at 308.
  const int startView = 15 / 15 + inside;  // right edge of the view at the start
  // At the bar's end, the view starts at kGraphPanelScrollEnd / 15 panel pixels and reaches inside
  // pixels further.
  const int endViewLeft = kGraphPanelScrollEnd / 15;
  const int endView = endViewLeft + inside;
  constexpr int kEdge = 2;
  auto* layout = new QHBoxLayout(p);
  layout->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
  layout->setSpacing(0);

  // The graphs: how often a point is taken and how many a graph holds, the
  // span that gives, and per graph its box, colours and image box.
  Frame4 = named(new QFrame(p), QStringLiteral("Frame4"));
  auto* grid = compactGrid(Frame4);
  grid->setContentsMargins(2, 0, 2, 0);
  grid->setVerticalSpacing(0);
  GraphFreq = panelNumberField(Frame4, "GraphFreq");
  GraphNoPoints = panelNumberField(Frame4, "GraphNoPoints");
  grid->addWidget(row(Frame4, {caption(Frame4, QStringLiteral("Every")), GraphFreq, caption(Frame4, QStringLiteral("readings,")),
                               GraphNoPoints, caption(Frame4, QStringLiteral("points"))}),
                  0, 0, 1, 6);
  GraphSpan = label(Frame4, QStringLiteral("GraphSpan"));
  GraphSpan->hide();
  GraphSpanDesc = label(Frame4, QStringLiteral("GraphSpanDesc"));
  GraphSpanDesc->setToolTip(QStringLiteral("Time a full graph spans: reading period x readings a point x points"));
  // Room for the longest span the settings give (hours take as many digits
  // as they need).
  GraphSpanDesc->setMinimumWidth(QFontMetrics(GraphSpanDesc->font()).horizontalAdvance(QStringLiteral("8888 h 88 m 88 s")) + 4);
  grid->addWidget(row(Frame4, {caption(Frame4, QStringLiteral("A full graph spans")), GraphSpanDesc}), 1, 0, 1, 6);
  grid->addWidget(caption(Frame4, QStringLiteral("Colours")), 2, 1, 1, 3);
  grid->addWidget(caption(Frame4, QStringLiteral("Image")), 2, 4);
  struct GraphRow {
    QCheckBox** generate;
    const char* generateName;
    QCheckBox** image;
    const char* imageName;
    QLabel** colours;
    int colourCount;
    const char* colourName;
    const char* text;
  };
  // Each graph's generate box, image box and colour labels, with the names they are bound by. Only
  // temperature has three colours; every other graph has two.
  const GraphRow rows[] = {
      {&GraphCloudGenerate, "GraphCloudGenerate", &GraphCloudImage, "GraphCloudImage", GraphColorCloud.data(), 2, "GraphColorCloud", "Cloud"},
      {&GraphRainGenerate, "GraphRainGenerate", &GraphRainImage, "GraphRainImage", GraphColorRain.data(), 2, "GraphColorRain", "Rain"},
      {&GraphWindGenerate, "GraphWindGenerate", &GraphWindImage, "GraphWindImage", GraphColorWind.data(), 2, "GraphColorWind", "Wind"},
      {&GraphDayGenerate, "GraphDayGenerate", &GraphDayImage, "GraphDayImage", GraphColorDay.data(), 2, "GraphColorDay", "Brightness"},
      {&GraphTempGenerate, "GraphTempGenerate", &GraphTempImage, "GraphTempImage", GraphColorTemp.data(), 3, "GraphColorTemp", "Temp"},
      {&GraphHumidityGenerate, "GraphHumidityGenerate", &GraphHumidityImage, "GraphHumidityImage", GraphColorHumidity.data(), 2, "GraphColorHumidity", "Humidity"},
      {&GraphPressureGenerate, "GraphPressureGenerate", &GraphPressureImage, "GraphPressureImage", GraphColorPressure.data(), 2, "GraphColorPressure", "Pressure"},
  };
  // The tip for colour i of a row; the third tip is reached only by temperature's third colour.
  const char* colourTips[] = {"Labels and grid", "Values", "Background"};
  int r = 3;
  for (const GraphRow& g : rows) {
    *g.generate = named(new QCheckBox(QString::fromLatin1(g.text), Frame4), QString::fromLatin1(g.generateName));
    grid->addWidget(*g.generate, r, 0);
    // The colour labels fill columns 1 to colourCount, for example columns 1 to 3 for temperature,
    // and are named like "GraphColorTemp(2)".
    for (int i = 0; i < g.colourCount; ++i) {
      g.colours[i] = label(Frame4, indexed(g.colourName, i));
      g.colours[i]->setAutoFillBackground(true);
      g.colours[i]->setFixedSize(24, 16);
      g.colours[i]->setFrameShape(QFrame::Box);
      g.colours[i]->setToolTip(QStringLiteral("%1 colour; right-click to choose it").arg(QLatin1String(colourTips[i])));
      grid->addWidget(g.colours[i], r, 1 + i);
    }
    *g.image = named(new QCheckBox(Frame4), QString::fromLatin1(g.imageName));
    (*g.image)->setToolTip(QStringLiteral("Save the %1 graph as an image file").arg(QLatin1String(g.text)));
    // The image boxes have no text; the column's "Image" caption and each box's tip say what they
    // do.
    grid->addWidget(*g.image, r, 4);
    ++r;
  }
  // Column 5 takes the spare width, so the boxes and colour samples stay packed at the left.
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(r, 1);
  // Frame4's fixed width fills the start view less the two edges. With the example numbers, that
  // is 308 − 4 = 304 px.
  Frame4->setFixedWidth(startView - 2 * kEdge);
  layout->addWidget(Frame4);

  // The image files, one click of the bar away.
  auto* images = named(new QFrame(p), QStringLiteral("FrameImages"));
  auto* ig = new QVBoxLayout(images);
  ig->setContentsMargins(0, 0, 0, 0);
  ig->setSpacing(2);
  for (int i : {6, 15}) Label7[i] = label(images, indexed("Label7", i));
  Label7[6]->setText(QStringLiteral("Image folder"));
  Label7[15]->setText(QStringLiteral("Image JPEG"));
  GraphImagePath = folderLabel(images, "GraphImagePath");
  // The 200 px minimum set by folderLabel is lifted, so the label fits the images frame's fixed
  // width.
  GraphImagePath->setMinimumWidth(0);
  ButtGraphImagePath = pathButton(images, "ButtGraphImagePath", QStringLiteral("Choose the graph image folder"));
  ImageType = named(new QCheckBox(QStringLiteral("PNG"), images), QStringLiteral("ImageType"));
  const char* qualities[] = {"Top", "Good", "Normal"};
  ig->addWidget(Label7[6]);
  ig->addWidget(ButtGraphImagePath, 0, Qt::AlignLeft);
  ig->addWidget(GraphImagePath);
  ig->addWidget(ImageType);
  ig->addWidget(Label7[15]);
  for (int i = 0; i < 3; ++i) {
    // All quality options share the `images` parent, so they are exclusive without a button group.
    ImageQuality[i] = named(new QRadioButton(QString::fromLatin1(qualities[i]), images), indexed("ImageQuality", i));
    ig->addWidget(ImageQuality[i]);
  }
  ig->addStretch();
  // From the first pixel after the start view to the last of the end view.
  const int imagesLeft = startView + 2;
  // Makes up the gap between Frame4's end and imagesLeft. With the example numbers, that is 310 −
  // 308 + 2 = 4 px.
  layout->addSpacing(imagesLeft - startView + kEdge);
  // The images frame runs from imagesLeft to the end view's right edge less the edge margin, so it
  // is wholly in sight at the bar's end.
  images->setFixedWidth(endView - kEdge - imagesLeft);
  layout->addWidget(images);
  layout->addStretch();

  // A child of Frame4, hidden, mouse-transparent; it is not placed in Frame4's grid.
  FocRect1 = named(new QFrame(Frame4), QStringLiteral("FocRect1"));
  FocRect1->setFrameShape(QFrame::Box);
  FocRect1->setLineWidth(2);
  FocRect1->setAttribute(Qt::WA_TransparentForMouseEvents);
  FocRect1->hide();
}

// ------------------------------------------------------------------ "Setup" / "Alarm"

SetupAlarmPanel::SetupAlarmPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SetupAlarmPanel"));
  auto* outer = new QVBoxLayout(this);
  // Six rows of three alarm boxes, then the extra row for the network data alarm.
  auto* box = named(new QGroupBox(QStringLiteral("Alarm at level (right-click a box to choose its sound)"), this),
                    QStringLiteral("FrameAlarms"));
  auto* grid = compactGrid(box);
  const std::pair<AlarmTriple*, const char*> rows[] = {{&AlarmCloud, "Cloud"}, {&AlarmRain, "Rain"},
                                                       {&AlarmWind, "Wind"},   {&AlarmDay, "Day"},
                                                       {&AlarmHumidity, "Humidity"}, {&AlarmPressure, "Pressure"}};
  const char* titles[] = {"Cloud", "Rain", "Wind", "Brightness", "Humidity", "Pressure"};
  for (int i = 0; i < 3; ++i) grid->addWidget(caption(box, QStringLiteral("Level %1").arg(i + 1)), 0, i + 1, Qt::AlignCenter);
  int r = 1;
  for (const auto& [alarms, name] : rows) {
    grid->addWidget(caption(box, QString::fromLatin1(titles[r - 1])), r, 0);
    for (int i = 0; i < 3; ++i) {
      (*alarms)[i] = named(new TaggedCheckBox(QStringLiteral("Alarm"), box), QStringLiteral("Alarm%1(%2)").arg(QLatin1String(name)).arg(i));
      // The boxes are named like "AlarmCloud(0)", in step with the UNSAFE boxes' names.
      grid->addWidget((*alarms)[i], r, i + 1);
    }
    ++r;
  }
  // Created without text, as the caption of the AlarmCom row.
  Label9[4] = label(box, QStringLiteral("Label9(4)"));
  AlarmCom = named(new TaggedCheckBox(QStringLiteral("Alarm"), box), QStringLiteral("AlarmCom"));
  AlarmCom->setToolTip(QStringLiteral("Sounds when the MASTER's network data cannot be read"));
  // Hidden in the MASTER layout the page starts with; a role layout change can show it.
  AlarmCom->hide();  // the REMOTE role's
  grid->addWidget(Label9[4], r, 0);
  grid->addWidget(AlarmCom, r++, 1);
  outer->addWidget(box);
  auto* other = new QWidget(this);
  auto* g = compactGrid(other);
  SuspendSoundAlarm = named(new QCheckBox(QStringLiteral("Suspend alarm sounds"), other), QStringLiteral("SuspendSoundAlarm"));
  g->addWidget(SuspendSoundAlarm, 0, 0, 1, 2);
  CloudAlarmDelay = panelNumberField(other, "CloudAlarmDelay");
  g->addWidget(caption(other, QStringLiteral("Cloud alarm delay (s)")), 1, 0);
  g->addWidget(CloudAlarmDelay, 1, 1);
  // The field exists, but no setting stands behind it: it is never shown.
  WindAlarmDelay = panelNumberField(other, "WindAlarmDelay");
  WindAlarmDelay->hide();
  g->setColumnStretch(2, 1);
  outer->addWidget(other);
  outer->addStretch();
}

// ------------------------------------------------------------------ "Setup" / "Network"

SetupNetworkPanel::SetupNetworkPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SetupNetworkPanel"));
  auto* outer = new QVBoxLayout(this);
  auto* role = named(new QGroupBox(QStringLiteral("Role and network data file"), this), QStringLiteral("FrameRole"));
  auto* g = compactGrid(role);
  // Both role options sit in one row widget, so they are exclusive by sharing that parent.
  NBRole[0] = named(new QRadioButton(QStringLiteral("Master"), role), QStringLiteral("NBRole(0)"));
  NBRole[1] = named(new QRadioButton(QStringLiteral("Remote"), role), QStringLiteral("NBRole(1)"));
  g->addWidget(caption(role, QStringLiteral("Role")), 0, 0);
  g->addWidget(row(role, {NBRole[0], NBRole[1]}), 0, 1);
  // Hidden until OutputsView::showReloadButton shows it.
  ButtReload = named(new QPushButton(QStringLiteral("Constants from  Master"), role), QStringLiteral("ButtReload"));
  ButtReload->hide();
  g->addWidget(ButtReload, 0, 2);
  LblNetFileName = label(role, QStringLiteral("LblNetFileName"));
  g->addWidget(caption(role, QStringLiteral("File")), 1, 0);
  g->addWidget(LblNetFileName, 1, 1, 1, 2);
  LblNetPath = folderLabel(role, "LblNetPath");
  ButtNetPath = pathButton(role, "ButtNetPath", QStringLiteral("Choose the network data folder"));
  g->addWidget(caption(role, QStringLiteral("Folder")), 2, 0);
  g->addWidget(LblNetPath, 2, 1);
  g->addWidget(ButtNetPath, 2, 2);
  outer->addWidget(role);

  auto* data = named(new QGroupBox(QStringLiteral("Single-line data file"), this), QStringLiteral("FrameDataFile"));
  auto* d = compactGrid(data);
  FileNameCCDAP4 = named(new QLineEdit(data), QStringLiteral("FileNameCCDAP4"));
  LblPathNameCCDAP4 = folderLabel(data, "LblPathNameCCDAP4");
  ButtCCDAP4 = pathButton(data, "ButtCCDAP4", QStringLiteral("Choose the data file folder"));
  d->addWidget(caption(data, QStringLiteral("File")), 0, 0);
  d->addWidget(FileNameCCDAP4, 0, 1);
  d->addWidget(caption(data, QStringLiteral("Folder")), 1, 0);
  d->addWidget(LblPathNameCCDAP4, 1, 1);
  d->addWidget(ButtCCDAP4, 1, 2);
  outer->addWidget(data);

  auto* record = named(new QGroupBox(QStringLiteral("Record file"), this), QStringLiteral("FrameRecord"));
  auto* rg = compactGrid(record);
  RecOption[0] = named(new QRadioButton(QStringLiteral("Recording on"), record), QStringLiteral("RecOption(0)"));
  RecOption[1] = named(new QRadioButton(QStringLiteral("Recording off"), record), QStringLiteral("RecOption(1)"));
  // The page starts with recording off selected, until the program or the user selects the other
  // option.
  RecOption[1]->setChecked(true);
  rg->addWidget(row(record, {RecOption[0], RecOption[1]}), 0, 0, 1, 3);
  FileName = named(new QLineEdit(record), QStringLiteral("FileName"));
  ButtFileStructure = named(new QPushButton(QStringLiteral("File Structure"), record), QStringLiteral("ButtFileStructure"));
  rg->addWidget(caption(record, QStringLiteral("File (.csv)")), 1, 0);
  rg->addWidget(FileName, 1, 1);
  rg->addWidget(ButtFileStructure, 1, 2);
  LblPathName = folderLabel(record, "LblPathName");
  ButtPATH = pathButton(record, "ButtPATH", QStringLiteral("Choose the record folder"));
  rg->addWidget(caption(record, QStringLiteral("Folder")), 2, 0);
  rg->addWidget(LblPathName, 2, 1);
  rg->addWidget(ButtPATH, 2, 2);
  // The count of readings per record line; the "Record every … readings" row reads as a sentence
  // around it.
  SaveFreq = panelNumberField(record, "SaveFreq");
  LastReadOnly = named(new QCheckBox(QStringLiteral("Last reading only"), record), QStringLiteral("LastReadOnly"));
  chkDebug = named(new QCheckBox(QStringLiteral("Debug"), record), QStringLiteral("chkDebug"));
  rg->addWidget(row(record, {caption(record, QStringLiteral("Record every")), SaveFreq, caption(record, QStringLiteral("readings")),
                             LastReadOnly, chkDebug}),
                3, 0, 1, 3);
  outer->addWidget(record);
  outer->addStretch();
}

// ------------------------------------------------------------------ "Setup" / "Script"

SetupScriptPanel::SetupScriptPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SetupScriptPanel"));
  auto* outer = new QVBoxLayout(this);
  // Fills the member pointers passed by reference, so each of the two calls sets its own script
  // file, folder label and button.
  auto script = [this, outer](const QString& title, QLineEdit*& file, const char* fileName, QLabel*& folder,
                              const char* folderName, QPushButton*& button, const char* buttonName) {
    auto* box = new QGroupBox(title, this);
    auto* g = compactGrid(box);
    file = named(new QLineEdit(box), QString::fromLatin1(fileName));
    folder = folderLabel(box, folderName);
    button = pathButton(box, buttonName, QStringLiteral("Choose the script's folder"));
    g->addWidget(caption(box, QStringLiteral("File")), 0, 0);
    g->addWidget(file, 0, 1);
    g->addWidget(caption(box, QStringLiteral("Folder")), 1, 0);
    g->addWidget(folder, 1, 1);
    g->addWidget(button, 1, 2);
    outer->addWidget(box);
  };
  script(QStringLiteral("Script run when the decision turns SAFE"), ScriptFileSAFE, "ScriptFileSAFE", ScriptPathSAFE,
         "ScriptPathSAFE", ButtScriptPathSAFE, "ButtScriptPathSAFE");
  script(QStringLiteral("Script run when the decision turns UNSAFE"), ScriptFileUNSAFE, "ScriptFileUNSAFE",
         ScriptPathUNSAFE, "ScriptPathUNSAFE", ButtScriptPathUNSAFE, "ButtScriptPathUNSAFE");
  outer->addStretch();
}

// ------------------------------------------------------------------ "Device"

DevicePanel::DevicePanel(QWidget* parent) : QWidget(parent) {
  // Three top-aligned columns of read-only values: the sensor unit, its raw readings, and its
  // error counts.
  setObjectName(QStringLiteral("SensorUnitPage"));
  auto* outer = new QHBoxLayout(this);
  auto column = [this, outer](const QString& title) {
    auto* box = new QGroupBox(title, this);
    auto* g = compactGrid(box);
    g->setColumnMinimumWidth(1, 90);
    outer->addWidget(box, 0, Qt::AlignTop);
    return box;
  };
  // Appends a caption and a sunken value label at the grid's current row count, so each call lands
  // below the previous one.
  auto add = [](QGroupBox* box, QLabel*& l, const char* name, const QString& text, const QString& initial = QString()) {
    auto* g = static_cast<QGridLayout*>(box->layout());
    // In the unit box, the test button already occupies row 0, so the first add goes below it.
    const int r = g->rowCount();
    l = label(box, QString::fromLatin1(name), initial);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    g->addWidget(caption(box, text), r, 0);
    g->addWidget(l, r, 1);
  };
  QGroupBox* unit = column(QStringLiteral("Sensor unit"));
  ButtCOMMTest = named(new QPushButton(QStringLiteral("Test Port"), unit), QStringLiteral("ButtCOMMTest"));
  static_cast<QGridLayout*>(unit->layout())->addWidget(ButtCOMMTest, 0, 0);
  add(unit, lblVersion, "lblVersion", QStringLiteral("Firmware"));
  add(unit, lblSerial, "lblSerial", QStringLiteral("Serial number"));
  add(unit, LblVref, "LblVref", QStringLiteral("Supply voltage (V)"));
  add(unit, LblReadCycle, "LblReadCycle", QStringLiteral("Read cycle"));
  Label17 = label(unit, QStringLiteral("Label17"), QStringLiteral("Wind Sensor not available"));
  Label17->hide();  // until the unit says it has no anemometer
  // Row 10 lies past the rows the unit box's adds fill; empty grid rows between them take no
  // height.
  static_cast<QGridLayout*>(unit->layout())->addWidget(Label17, 10, 0, 1, 2);

  QGroupBox* raw = column(QStringLiteral("Raw values"));
  add(raw, LblSkyIRTemp, "LblSkyIRTemp", QStringLiteral("Sky infrared (") + kDegreeC + QStringLiteral(")"));
  add(raw, LblSkySensorTemp, "LblSkySensorTemp", QStringLiteral("IR sensor (") + kDegreeC + QStringLiteral(")"));
  add(raw, LblRainF, "LblRainF", QStringLiteral("Rain frequency"));
  add(raw, LblRainT, "LblRainT", QStringLiteral("Rain sensor temp."));
  add(raw, LblRainH, "LblRainH", QStringLiteral("Rain heater duty"));
  add(raw, LblWind, "LblWind", QStringLiteral("Wind (km/h)"));
  add(raw, LblRH, "LblRH", QStringLiteral("Humidity (%)"));
  add(raw, lblRHTemp, "lblRHTemp", QStringLiteral("Humidity sensor temp."));
  add(raw, LblAtmPres, "LblAtmPres", QStringLiteral("Pressure (hPa)"));
  add(raw, LblLDR, "LblLDR", QStringLiteral("Light"));
  add(raw, LblSQMFreq, "LblSQMFreq", QStringLiteral("Sky quality frequency"));

  QGroupBox* errors = column(QStringLiteral("Errors"));
  add(errors, LblPECByte1, "LblPECByte1", QStringLiteral(" 1st byte Error"));
  add(errors, LblPECByte2, "LblPECByte2", QStringLiteral(" 2nd byte Error"));
  add(errors, LblPECByte3, "LblPECByte3", QStringLiteral(" 3rd byte Error"));
  add(errors, LblPECByte4, "LblPECByte4", QStringLiteral(" PEC byte Error"));
  // The two totals start at "0"; the other labels start empty.
  add(errors, LblPECTot4, "LblPECTot4", QStringLiteral("PEC errors in total"), QStringLiteral("0"));
  add(errors, LblPECReading, "LblPECReading", QStringLiteral("Readings"));
  LblPECReading->setToolTip(QStringLiteral("Readings counted; right-click to reset the count"));
  add(errors, LblRS232Errors, "LblRS232Errors", QStringLiteral("Serial time-outs"), QStringLiteral("0"));
  outer->addStretch();
}

}  // namespace vyk
