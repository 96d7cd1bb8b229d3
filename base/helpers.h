#pragma once
// Small helpers the whole program calls: paths and folders, the millisecond
// clock, a base-10 logarithm, the check-box test and the colour references.
// The colour, check-box and widget helpers are defined in
// controls/widget_helpers.cpp (the shared controls); this header stays free of
// Gui and widget headers so that the core can use the rest.

#include <QString>
#include <functional>

#include "base/colours.h"

class QCheckBox;
class QObject;
class QColor;
class QLabel;
class QWidget;

namespace vyk {

// Hands each press (or, with `release`, each release) of a mouse button over
// `watched` to `handler` in the window's terms: button 1 left, 2 right, 4
// middle; shift 1 Shift, 2 Ctrl, 4 Alt; the position within `watched`. The
// filter lives as long as `watched`.
void onMouseButton(QObject* watched, bool release, std::function<void(int button, int shift, float x, float y)> handler);
// Hands each release of a mouse button over `watched` to `handler`; `watched`
// still handles the event itself. The filter lives as long as `owner`
// (`watched` when none is given).
void onMouseRelease(QObject* watched, std::function<void(Qt::MouseButton)> handler, QObject* owner = nullptr);

// The file name alone when the folder is empty; folder + name when the folder
// ends with "/"; otherwise folder + "/" + name.
QString JoinPath(const QString& folder, const QString& fileName);

// True for an empty or blank path, a bare name without "/", and an existing
// folder (with or without a trailing "/"); false for a file or a missing path.
bool FolderExists(const QString& path);

// Creates the folder and any missing parents. A bare name, an empty path or an
// existing entry of that name (even a file) creates nothing. Never fails:
// callers check with FolderExists afterwards.
void CreateFolderPath(const QString& path);

// True exactly when a check box's value is 1 (ticked).
bool CheckValueToBool(int value);

// A check box's value as the settings, the files and the automation members
// know it: 0 clear, 1 ticked, 2 greyed (Qt orders the last two the other
// way). A missing box counts as clear. Setting takes 1 as ticked, 2 as
// greyed and anything else as clear.
qint32 checkBoxValue(const QCheckBox* box);
void setCheckBoxValue(QCheckBox* box, qint32 value);
// CheckValueToBool of the box's value: a greyed box does not count.
bool checkBoxTicked(const QCheckBox* box);

// The steady millisecond clock: only differences mean anything.
double NowMilliseconds();

// ln(x) / ln(10). x must be above 0; the caller guards.
double Log10(double x);

// Colour references (base/colours.h) to colours and back.
QColor colorFromRef(ColourRef ref);
ColourRef colorToRef(const QColor& color);

// A widget's back colour (its palette's window colour, filled in), as a
// colour or as a colour reference.
QColor backColour(const QWidget* widget);
ColourRef backColourRef(const QWidget* widget);
void setBackColour(QWidget* widget, const QColor& colour);
void setBackColourRef(QWidget* widget, ColourRef ref);

// The status lines: the first shows at most 60 characters, the second its
// text whole, the heater line its text after one blank.
QString statusLineText(const QString& text);
QString heatingLineText(const QString& text);
void setLabelText(QLabel* label, const QString& text, ColourRef colour);

}  // namespace vyk
