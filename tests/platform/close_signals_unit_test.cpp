#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/close_signals.h"
#include "tests/support/wait_until.h"

using namespace vyk::platform;

// The handlers, once installed and armed, stay for the rest of the process:
// this test comes first in the file, and its children install them afresh.
TEST(CloseSignals, BeforeTheyAreArmedASignalEndsTheProgramAsWithoutAHandler) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int closes = 0;
      installCloseSignals([&closes] { ++closes; });
      ::raise(signo);
      ::_exit(closes == 0 ? 3 : 4);  // still alive: the signal was swallowed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signo << ": exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signo);
  }
}

TEST(CloseSignals, OnceArmedEachSignalClosesFromTheEventLoop) {
  int closes = 0;
  QString error;
  ASSERT_TRUE(installCloseSignals([&closes] { ++closes; }, &error)) << qPrintable(error);
  armCloseSignals();
  int expected = 0;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    ::raise(signo);
    EXPECT_EQ(closes, expected) << "the handler itself closes nothing";
    ++expected;
    EXPECT_TRUE(vyk::test::waitUntil([&] { return closes == expected; })) << "signal " << signo;
  }
  ::raise(SIGTERM);
  ::raise(SIGTERM);
  EXPECT_TRUE(vyk::test::waitUntil([&] { return closes == expected + 2; })) << "every signal closes";
}
