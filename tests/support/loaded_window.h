#pragma once
// The main window built and loaded from the stored settings, its
// initialisation step held back: the tests drive what follows themselves.

#include <memory>

#include "window/vyk_nimbrel_form.h"

namespace vyk::test {

inline std::unique_ptr<VykNimbrelForm> loadedWindow() {
  auto form = std::make_unique<VykNimbrelForm>();
  form->Form_Load();
  form->cycle().TimerInitialization.stop();
  return form;
}

}  // namespace vyk::test
