#include "platform/display_loss.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vyk::platform {
namespace {

QtMessageHandler g_previous = nullptr;
std::function<bool()> g_displayGone;
std::function<void()> g_close;
std::atomic<bool> g_installed{false};
enum class State { NotArmed, Armed, Closed };
std::atomic<State> g_state{State::NotArmed};
// Set when the close on a lost display begins: it runs once, and the
// messages it raises itself pass through. (Qt 6.4 itself sends a message
// raised inside a handler to standard error rather than back to it; the
// flag holds where that is not so.)
std::atomic<bool> g_closing{false};

[[noreturn]] void end(int status) {
  // Ended here: returning would let the platform's exit(1) run the static
  // destructors under a live application. Everything the close wrote is on
  // disk already (every file is replaced whole); what stdio still buffers is
  // flushed.
  std::fflush(nullptr);
  ::_exit(status);
}

bool onApplicationThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Something other than the program's close or a lost display ends it with
// exit() while armed: said, since its settings are not saved and its files
// not marked. Nothing of Qt is touched here: it may be half gone.
void reportExitWithoutClose() {
  if (g_state.load() == State::Armed && !g_closing.load())
    std::fprintf(stderr,
                 "%s: ending with its window up and without its close: the settings of this session are not "
                 "saved and the data files were not marked UNSAFE\n",
                 program_invocation_short_name);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_previous)
    g_previous(type, context, text);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  const State state = g_state.load();
  if (state == State::NotArmed || g_closing.load() || !onApplicationThread()) return;
  // The display is asked only while the program runs whole: after its
  // close the application may be on its way down.
  if (!isDisplayLostMessage(type, text) && !(state == State::Armed && g_displayGone && g_displayGone())) return;
  // The program's own close ran (a signal, the close button): it ends as
  // that close would have ended it.
  if (state == State::Closed) end(0);
  g_closing = true;
  if (g_close) g_close();
  end(kDisplayLostExitStatus);
}

}  // namespace

bool isDisplayLostMessage(QtMsgType type, const QString& text) {
  // Qt's X11 platform: "The X11 connection broke (error N). Did the X11
  // server die?", followed by exit(1).
  return type != QtDebugMsg && type != QtInfoMsg && text.startsWith(QLatin1String("The X11 connection broke"));
}

void installDisplayLossClose(std::function<bool()> displayGone, std::function<void()> close) {
  if (g_installed.exchange(true)) return;
  g_displayGone = std::move(displayGone);
  g_close = std::move(close);
  g_previous = qInstallMessageHandler(onMessage);
}

void armDisplayLossClose() {
  if (!g_installed.load()) return;
  State notArmed = State::NotArmed;
  if (!g_state.compare_exchange_strong(notArmed, State::Armed)) return;
  static const bool reported = std::atexit(reportExitWithoutClose) == 0;
  (void)reported;
}

void programClosed() {
  if (g_installed.load()) g_state = State::Closed;
}

}  // namespace vyk::platform
