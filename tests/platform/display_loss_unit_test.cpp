// The close on a lost display, as the message handler runs it. Each case
// runs in a child process of its own (the handler stays for the rest of a
// process, and the close ends it), which says on standard error how often
// the close ran and ends with the status the handler left it.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/display_loss.h"

using namespace vyk::platform;

namespace {

constexpr const char* kBroke = "The X11 connection broke (error 1). Did the X11 server die?";

TEST(DisplayLoss, QtsWordOfABrokenConnectionIsRecognisedAndNothingElse) {
  struct Case {
    QtMsgType type;
    const char* text;
    bool lost;
  };
  const Case cases[] = {
      {QtWarningMsg, kBroke, true},
      {QtCriticalMsg, "The X11 connection broke (error 2). Did the X11 server die?", true},
      {QtFatalMsg, kBroke, true},
      {QtDebugMsg, kBroke, false},  // a program's own debug line quoting it
      {QtInfoMsg, kBroke, false},
      {QtWarningMsg, "could not connect to display :7", false},
      {QtWarningMsg, "QXcbConnection: XCB error: 3 (BadWindow), sequence: 1234", false},
      {QtWarningMsg, "Vyk_Nimbrel: The X11 connection broke", false},
      {QtWarningMsg, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDisplayLostMessage(c.type, QString::fromLatin1(c.text)), c.lost) << c.text << " type " << c.type;
}

// What a child process does before the message, and what it says after.
struct HandlerCase {
  const char* name;
  bool armed;
  bool ownClose;         // the program's own close ran after arming
  const char* message;   // the warning Qt gives
  bool displayGone;      // what the display says when asked
  bool closeRaisesAgain; // the close itself makes Qt say it once more
  bool fromOtherThread;  // the warning comes from a thread of Qt's own
  int status;            // the child's exit status
  const char* said;      // a regular expression over its standard error
};

int g_closes = 0;

void runChild(const HandlerCase& c) {
  installDisplayLossClose([&c] { return c.displayGone; },
                          [&c] {
                            ++g_closes;
                            std::fprintf(stderr, "close #%d\n", g_closes);
                            if (c.closeRaisesAgain) qWarning("%s", kBroke);
                          });
  if (c.armed) armDisplayLossClose();
  if (c.ownClose) programClosed();
  if (c.fromOtherThread) {
    std::thread t([&c] { qWarning("%s", c.message); });
    t.join();
  } else {
    qWarning("%s", c.message);
  }
  std::fprintf(stderr, "went on after %d closes\n", g_closes);
  std::exit(0);
}

TEST(DisplayLoss, ALostDisplayClosesOnceAndEndsTheProcessWithItsStatus) {
  const int lost = kDisplayLostExitStatus;
  const HandlerCase cases[] = {
      // The close runs once, ends the process with its status, and the
      // message still reaches standard error first.
      {"Qt's word", true, false, kBroke, false, false, false, lost, "Did the X11 server die\\?.*close #1[^#]*$"},
      {"another word, the connection in error", true, false, "QXcbConnection: something else", true, false, false, lost,
       "something else.*close #1[^#]*$"},
      // More words while it closes reach standard error and close nothing.
      {"said again while closing", true, false, kBroke, true, true, false, lost, "close #1[^#]*die\\?[^#]*$"},
      // Before the window is up there is nothing to close; Qt ends the
      // program its own way.
      {"not armed", false, false, kBroke, true, false, false, 0, "went on after 0 closes"},
      // After the program's own close the process ends at once with the
      // status of that close, not Qt's 1, and nothing more is closed.
      {"after the program's own close", true, true, kBroke, false, false, false, 0, "die\\?\\s*$"},
      // Then the display is no longer asked: the application may be on its
      // way down.
      {"after the program's own close, another word", true, true, "something else", true, false, false, 0,
       "went on after 0 closes"},
      {"a thread of Qt's own", true, false, kBroke, false, false, true, 0, "went on after 0 closes"},
      // Any other word with the display up closes nothing; an exit() with
      // the window up and no close is said.
      {"another word, the display up", true, false, "something harmless", false, false, false, 0,
       "went on after 0 closes.*without its close"},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(runChild(c), ::testing::ExitedWithCode(c.status), c.said);
  }
}

}  // namespace
