#pragma once
// Small helpers the whole program calls: paths and folders, the millisecond
// clock, a base-10 logarithm, the check-box test and the colour references.
// The colour and widget helpers are defined in shell/window_helpers.cpp (the
// window library); this header stays free of Gui and widget headers so that
// the core can use the rest.

#include <QString>

class QColor;
class QLabel;
class QWidget;

namespace vyk {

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

// The steady millisecond clock: only differences mean anything.
double NowMilliseconds();

// ln(x) / ln(10). x must be above 0; the caller guards.
double Log10(double x);

// Colour references: red + 256 * green + 65536 * blue.
constexpr quint32 kColorDarkBlue = 8388608;
constexpr quint32 kColorRed = 255;
constexpr quint32 kColorGreen = 32768;
constexpr quint32 kColorLightGrey = 14737632;
QColor colorFromRef(quint32 ref);
quint32 colorToRef(const QColor& color);

// A widget's back colour (its palette's window colour, filled in), as a
// colour or as a colour reference.
QColor backColour(const QWidget* widget);
quint32 backColourRef(const QWidget* widget);
void setBackColour(QWidget* widget, const QColor& colour);
void setBackColourRef(QWidget* widget, quint32 ref);

// The status lines: the first shows at most 60 characters, the second its
// text whole, the heater line its text after one blank.
QString statusLineText(const QString& text);
QString heatingLineText(const QString& text);
void setLabelText(QLabel* label, const QString& text, quint32 colour);

}  // namespace vyk
