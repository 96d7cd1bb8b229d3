#pragma once
// The main window built and loaded from the stored settings, its
// initialisation step held back: the tests drive what follows themselves.

#include <memory>

#include "tests/support/main_window.h"

namespace vyk::test {

// On the given program state (which outlives the window), or on one of its own.
inline std::unique_ptr<VykNimbrelForm> loadedWindow(ProgramState* program = nullptr) {
  auto form = program ? std::make_unique<VykNimbrelForm>(*program) : std::make_unique<VykNimbrelForm>();
  form->Form_Load();
  form->core().cycle().TimerInitialization.stop();
  return form;
}

}  // namespace vyk::test
