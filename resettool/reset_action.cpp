/*
 * Refuses while the main program holds its single-instance lock; otherwise it removes the row's
 * sections, or the whole settings application, through the settings tree and turns the result into
 * the message to show.
 */
#include "resettool/reset_action.h"

#include "platform/settings_tree.h"
#include "platform/single_instance.h"
#include "settings/settings_sections.h"

namespace vyk::reset {

ResetOutcome runReset(const ResetRow& row) {
  if (platform::singleInstanceRuns(QString::fromLatin1(kMainProgram))) return {false, mainProgramRunsMessage(row)};
  platform::SettingsTree tree(QString::fromLatin1(kSettingsApplication));
  const bool done = row.wholeFile ? tree.removeApplication() : tree.removeSections(row.sections);
  if (!done) return {false, failedMessage(row, tree.lastError())};
  return {true, row.doneMessage};
}

}  // namespace vyk::reset
