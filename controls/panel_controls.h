#pragma once
// Control types the main window's panels and the dialogs share.

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <array>

class VykGetNumber;

namespace vyk {

// A check box that carries a text tag (the alarm boxes keep their sound
// reference there).
class TaggedCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
  QString Tag;
};

using NumberTriple = std::array<VykGetNumber*, 3>;
using LabelTriple = std::array<QLabel*, 3>;
using AlarmTriple = std::array<TaggedCheckBox*, 3>;
using CheckTriple = std::array<QCheckBox*, 3>;

}  // namespace vyk
