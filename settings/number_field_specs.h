#pragma once
// The design of every numeric entry field of the program: the main window's
// and those of the temperature-limit, electrical-constant and correction-graph
// dialogs. A window builds its field and calls configureNumberField (in
// controls/vyk_get_number.h) with its own name, the field's name and, for an
// element of a control array, the index.

#include <QStringView>
#include <QtGlobal>
#include <span>

#include "base/colours.h"

namespace vyk {

inline constexpr const char* kMainWindow = "VykNimbrelForm";
inline constexpr const char* kTempLimWindow = "VykTempLimForm";
inline constexpr const char* kElectConstWindow = "VykElectConst";
inline constexpr const char* kTempFactorGraphWindow = "VykTempFactorGraph";

// The window-text system colour; the other text colours are colour
// references (base/colours.h).
inline constexpr quint32 kWindowText = 0x80000008u;

struct NumberFieldSpec {
  const char* window;
  const char* control;
  int index;  // element of a control array, -1 for a single control
  int digitsMostSignificant;
  int digitsDecimal;
  bool allowNegative;
  bool enabled;
  quint32 foreColor;
  int alignment;   // 0 left, 1 right, 2 centre
  int appearance;  // 0 flat, 1 three-dimensional
};

// All fields, in a fixed order.
std::span<const NumberFieldSpec> NumberFieldSpecs();

// The field of that window, name and index (-1 for a single control), or
// nullptr when there is none.
const NumberFieldSpec* FindNumberFieldSpec(QStringView window, QStringView control, int index = -1);

}  // namespace vyk
