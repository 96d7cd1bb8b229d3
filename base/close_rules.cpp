/*
 * Derives the close steps from the attached clients, who asks and the device state, with no side
 * effects.
 */
#include "base/close_rules.h"

namespace vyk {

CloseSteps queryUnloadSteps(int attachedClients, bool systemOrder, bool running, bool stopped) {
  CloseSteps s;
  s.refuse = attachedClients != 0 && !systemOrder;
  s.clientsOverruled = attachedClients != 0 && systemOrder;
  s.stopDevice = running && !s.refuse;
  // A refused close publishes nothing, even after a stop.
  s.publishStopped = !s.refuse && (running || stopped);
  return s;
}

}  // namespace vyk
