// The main window's opener of the sky-correction dialog: a press of the right
// mouse button on the "Factors" caption, while the correction is on, shows
// VykTempFactorGraph centred over the window.

#include <QLabel>
#include <QPointer>

#include "dialogs/vyk_temp_factor_graph.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::installFactorsCaptionOpener() {
  if (!setupDevice->Label8[24]) return;
  onMouseButton(setupDevice->Label8[24], false,
                [this](int button, int shift, float x, float y) { Label8_MouseDown(24, button, shift, x, y); });
}

void VykNimbrelForm::Label8_MouseDown(int index, int button, int /*shift*/, float /*x*/, float /*y*/) {
  if (index != 24 || button != 2 || !station.run.CloudTempFactor) return;
  // Created afresh at each opening from the window's factors.
  const QPointer<VykNimbrelForm> self(this);
  QPointer<VykTempFactorGraph> dialog = new VykTempFactorGraph(*setupDevice);
  const QRect mainRect = frameGeometry();
  dialog->move(mainRect.left() + (mainRect.width() - dialog->width()) / 2,
               mainRect.top() + (mainRect.height() - dialog->height()) / 2);
  platform::execModal(*dialog);
  if (self) delete dialog.data();  // a closed window has taken it with it
}

}  // namespace vyk
