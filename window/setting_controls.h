#pragma once
// The places of the settings whose live value is not a single control's
// property or a plain variable; settings/setting_rows.def names them in its
// control column.

#include <QtGlobal>

class QTabWidget;

namespace vyk {

class VykNimbrelForm;

// The window's left (top false) or top edge in window units: 15 twips to
// the pixel.
struct WindowEdgeSetting {
  VykNimbrelForm* form = nullptr;
  bool top = false;
};

// The open tab of a tab set; `saved` keeps the stored one while the set has
// no tabs yet, and is what a set without tabs writes back.
struct TabSetting {
  QTabWidget* tabs = nullptr;
  qint32* saved = nullptr;
};

// A setting no control shows and no variable copies: it lives in the
// settings model alone, and whoever needs it reads it there.
struct ModelOnlySetting {};

// The readings counter: the station's number, stored as its label's caption.
struct ReadingCountSetting {
  VykNimbrelForm* form = nullptr;
};

}  // namespace vyk
