/*
 * Builds paths, checks folders and creates them, and reads and writes check-box values. Also
 * converts colour references to colours and back, reads the millisecond clock and takes a base-10
 * logarithm. FolderExists and CreateFolderPath share trimForLookup, which decides which paths
 * count as present without a lookup. A colour reference packs red in the low byte, green in the
 * next and blue above.
 */
#include "shell/helpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <cmath>

#include "platform/steady_clock.h"

namespace vyk {

QString JoinPath(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) return fileName;
  if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
  return folder + QLatin1Char('/') + fileName;
}

namespace {
// The path without its one trailing "/", or nothing when the helpers treat it
// as always present (blank, or a bare name).
bool trimForLookup(QString& path) {
  // A path of blanks counts as present.
  if (path.trimmed().isEmpty()) return false;
  // Only one trailing "/" is removed: "a/b//" becomes "a/b/", which still holds a "/".
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  // "/" trims to "" and "name/" to "name": neither holds a "/", so both count as present.
  return path.contains(QLatin1Char('/'));
}
}  // namespace

bool FolderExists(const QString& pathIn) {
  QString path = pathIn;
  if (!trimForLookup(path)) return true;
  return QFileInfo(path).isDir();
}

void CreateFolderPath(const QString& pathIn) {
  QString path = pathIn;
  if (!trimForLookup(path)) return;
  // A dangling symbolic link also stops the creation. QFileInfo::exists follows the link and
  // reports false, so isSymLink is checked as well.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return;
  // The parent is everything before the last "/". For "/a" that is "", and the recursion ends at
  // the root. For "/x/y/z" the folders /x, /x/y and /x/y/z are made in that order, and each mkdir
  // result is ignored.
  const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
  if (!parent.isEmpty()) CreateFolderPath(parent);
  QDir().mkdir(path);
}

// A partially checked box (2) counts as not ticked.
bool CheckValueToBool(int value) { return value == 1; }

qint32 CheckBoxValue(const QCheckBox* box) {
  if (!box) return 0;
  switch (box->checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

void setCheckBoxValue(QCheckBox* box, qint32 value) {
  // Any value other than 1 or 2, such as 5, gives Unchecked.
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool CheckBoxTicked(const QCheckBox* box) { return CheckValueToBool(CheckBoxValue(box)); }

double NowMilliseconds() { return platform::steadyMilliseconds(); }

// An x of 0 gives minus infinity and a negative x gives NaN.
double Log10(double x) { return std::log(x) / std::log(10.0); }

// The low byte gives red, the next green and the third blue: kColorDarkBlue (8388608) gives (0, 0,
// 128). Alpha is always opaque.
QColor colorFromRef(ColourRef ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

ColourRef colorToRef(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor backColour(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

ColourRef backColourRef(const QWidget* widget) { return colorToRef(backColour(widget)); }

void setBackColour(QWidget* widget, const QColor& colour) {
  if (!widget) return;
  // Without auto-fill the window colour of the palette is not painted.
  widget->setAutoFillBackground(true);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, colour);
  widget->setPalette(p);
}

void setBackColourRef(QWidget* widget, ColourRef ref) { setBackColour(widget, colorFromRef(ref)); }

QString statusLineText(const QString& text) { return text.left(60); }

QString heatingLineText(const QString& text) { return QLatin1Char(' ') + text; }

void setLabelText(QLabel* label, const QString& text, ColourRef colour) {
  if (!label) return;
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colorFromRef(colour));
  label->setPalette(p);
  label->setText(text);
}

}  // namespace vyk
