/*
 * Keeps one registry, shared by every LocalWait. It holds the waits under way in the order they
 * started, with their end-early callbacks, the calls queued for after the last wait, and the
 * ending flag. Making a LocalWait adds it to the list; destroying it removes it, and once the list
 * is empty the pending afterLastWait calls are posted to the event loop. endAll runs the callbacks
 * innermost first and sets the flag that allowWaits clears.
 */
#include "platform/local_wait.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

namespace vyk::platform {
namespace {

struct Registry {
  std::vector<std::pair<LocalWait*, std::function<void()>>> waits;  // outermost first
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterLast;
  bool ending = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

void queueAfterLast() {
  // Taken out of the registry before posting, so a call added during posting starts a new list and
  // is not posted twice.
  auto pending = std::move(registry().afterLast);
  // A moved-from vector is only valid, not surely empty; clear makes it empty.
  registry().afterLast.clear();
  // Contexts already destroyed are skipped; the rest run queued, after the current event, never
  // inside a destructor.
  for (auto& [context, then] : pending)
    if (context) QMetaObject::invokeMethod(context.data(), std::move(then), Qt::QueuedConnection);
}

}  // namespace

LocalWait::LocalWait(std::function<void()> endEarly) { registry().waits.emplace_back(this, std::move(endEarly)); }

LocalWait::~LocalWait() {
  auto& waits = registry().waits;
  waits.erase(std::remove_if(waits.begin(), waits.end(), [this](const auto& w) { return w.first == this; }),
              waits.end());
  // Any order of destruction works, because a wait is found by its address rather than taken from
  // the end.
  if (waits.empty()) queueAfterLast();
}

bool LocalWait::active() { return !registry().waits.empty(); }

void LocalWait::endAll() {
  registry().ending = true;
  // Ending a wait only asks its loop to return; the list does not change here.
  const auto waits = registry().waits;
  for (auto it = waits.rbegin(); it != waits.rend(); ++it)
    if (it->second) it->second();
}

bool LocalWait::ending() { return registry().ending; }

void LocalWait::allowWaits() { registry().ending = false; }

void LocalWait::afterLastWait(QObject* context, std::function<void()> then) {
  registry().afterLast.emplace_back(context, std::move(then));
  // With no wait under way the call is still posted, not run here, so it always runs from the
  // event loop.
  if (!active()) queueAfterLast();
}

}  // namespace vyk::platform
