#pragma once
// What each button of the settings reset tool removes from the main
// program's settings, and the texts it shows. Plain data, no widgets.

#include <QList>
#include <QString>
#include <QStringList>

namespace vyk::reset {

// The tool's own name: the program, its single-instance lock and the caption
// of its message boxes.
inline constexpr const char* kToolName = "Vyk_ResetParameters";
// The main program, whose settings the tool removes.
inline constexpr const char* kMainProgram = "Vyk_Nimbrel";

inline constexpr const char* kWindowCaption = "Vyk_Nimbrel-Reset utility";
inline constexpr const char* kPrompt = "Select the parameters which you wish to reset";
inline constexpr const char* kResetCaption = "Reset";
inline constexpr const char* kExitCaption = "Exit";

// One "Reset" button: Command<n> with the label Label1(<n>) beside it.
struct ResetRow {
  int index = 0;
  QString label;          // the text beside the button
  QStringList sections;   // removed from the main program's settings, in this order
  bool wholeFile = false; // removes the main program's whole settings file instead
  QString subject;        // what the messages call the group
  QString doneMessage;    // shown after a reset that went through
};

// The rows from top to bottom: Command2 … Command6, then Command1 ("ALL
// parameters").
const QList<ResetRow>& resetRows();
// The row of Command<index>; nullptr for an index without a "Reset" button.
const ResetRow* resetRow(int index);

// "Vyk_Nimbrel (v1.05.007)": minor with two digits, revision with three.
QString versionCaption(int major, int minor, int revision);

// The message after a reset that could not be done; nothing was removed.
QString failedMessage(const ResetRow& row, const QString& reason);
// The message while the main program runs: it would write every setting back
// when it closes, so the tool removes nothing.
QString mainProgramRunsMessage(const ResetRow& row);

}  // namespace vyk::reset
