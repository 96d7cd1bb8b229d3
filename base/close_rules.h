#pragma once
// The close of the main window as a decision, without widgets: from the
// attached automation clients, who asks (the close button and the Exit
// menus, or the system's order: a signal, the end of the session) and the
// device's state, which steps the close runs. The window carries them out.

namespace vyk {

struct CloseSteps {
  // A running device stops at once (timers, heater off, alarm sound).
  bool stopDevice = false;
  // Attached clients keep the program open: the close is refused with the
  // warning, nothing is saved or closed.
  bool refuse = false;
  // The device ran: before the program goes, every file for other programs
  // says UNSAFE, as after a stop.
  bool publishStopped = false;
  // The system's order closes the program with clients attached; said on
  // standard error.
  bool clientsOverruled = false;
  bool operator==(const CloseSteps&) const = default;
};

// attachedClients: COMNoUsers; systemOrder: the close is the system's order,
// which no client refuses (their objects end with the program, and the
// settings are saved rather than lost to the kill that would follow a
// refusal); running: IsRunning; stopped: Stop ended a run since the last
// Start.
CloseSteps queryUnloadSteps(int attachedClients, bool systemOrder, bool running, bool stopped);

}  // namespace vyk
