// The main window's opener of the sky-correction dialog: a press of the right
// mouse button on the "Factors" caption, while the correction is on, shows
// VykTempFactorGraph centred over the window.

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <functional>

#include "dialogs/vyk_temp_factor_graph.h"
#include "platform/modal_dialog.h"
#include "shell/vyk_nimbrel_form.h"

namespace vyk {
namespace {

// Hands a mouse press on a label to the window, in the window's terms:
// button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
class MouseDownFilter : public QObject {
 public:
  MouseDownFilter(QObject* parent, std::function<void(int button, int shift, float x, float y)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
      int shift = 0;
      if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
      if (e->modifiers() & Qt::ControlModifier) shift |= 2;
      if (e->modifiers() & Qt::AltModifier) shift |= 4;
      handler_(button, shift, static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int, int, float, float)> handler_;
};

}  // namespace

void VykNimbrelForm::installFactorsCaptionOpener() {
  if (!Label8[24]) return;
  Label8[24]->installEventFilter(new MouseDownFilter(Label8[24], [this](int button, int shift, float x, float y) {
    Label8_MouseDown(24, button, shift, x, y);
  }));
}

void VykNimbrelForm::Label8_MouseDown(int index, int button, int /*shift*/, float /*x*/, float /*y*/) {
  if (index != 24 || button != 2 || !run.CloudTempFactor) return;
  // Created afresh at each opening from the window's factors.
  const QPointer<VykNimbrelForm> self(this);
  QPointer<VykTempFactorGraph> dialog = new VykTempFactorGraph(*this);
  const QRect mainRect = frameGeometry();
  dialog->move(mainRect.left() + (mainRect.width() - dialog->width()) / 2,
               mainRect.top() + (mainRect.height() - dialog->height()) / 2);
  platform::execModal(*dialog);
  if (self) delete dialog.data();  // a closed window has taken it with it
}

}  // namespace vyk
