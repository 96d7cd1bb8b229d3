#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts it. When no serial
# port is set up it starts the simulated sensor unit and points COM1 at it;
# when there is no session bus it starts one and prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$root/scripts/common.sh"
vyk_install_missing
vyk_generate_locale
# Only what this script starts: the program and the simulated unit (the
# tests, benchmarks and other tools are built by test.sh).
vyk_build "$root" Vyk_Nimbrel vyk_simunit_prog

bin="$root/build/bin"
sim_pid=""
VYK_XVFB_PID=""
VYK_XVFB_AUTH=""
VYK_BUS_PID=""
# Run when the script ends, the program having closed first: the X server it
# drew on, the simulated unit and the bus go only then.
cleanup() {
  [ -n "$VYK_XVFB_PID" ] && kill "$VYK_XVFB_PID" 2>/dev/null
  [ -n "$VYK_XVFB_AUTH" ] && rm -f "$VYK_XVFB_AUTH"
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  [ -n "$VYK_BUS_PID" ] && kill "$VYK_BUS_PID" 2>/dev/null
  return 0
}
trap cleanup EXIT
vyk_session_bus || true  # the program still runs, without automation clients

ports="${XDG_CONFIG_HOME:-$HOME/.config}/Vyk/ports"
if [ -x "$bin/vyk_simunit" ] && [ ! -e "$ports/COM1" ] && [ -z "${VYK_NO_SIMULATOR:-}" ]; then
  mkdir -p "$ports"
  # In a session of its own, as the X server below: Ctrl+C in this terminal
  # reaches the program alone, which still tells the unit to stop its heater
  # as it closes.
  setsid "$bin/vyk_simunit" --link "$ports/COM1" &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$ports/COM1" ] && break; sleep 0.1; done
  echo "Simulated sensor unit on COM1 ($ports/COM1)"
fi

if [ ! -x "$bin/Vyk_Nimbrel" ]; then
  echo "Built. The main program is not part of this build yet: it would start $bin/Vyk_Nimbrel."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  vyk_start_xvfb || exit 1
  echo "No display: the program draws on Xvfb (DISPLAY=$DISPLAY)"
fi
# In the foreground: Ctrl+C reaches the program as SIGINT, and it closes in
# order (device stopped, files UNSAFE, settings saved). The script waits for
# it, whatever the signal, and ends with its status.
trap : INT
status=0
"$bin/Vyk_Nimbrel" "$@" || status=$?
trap - INT
exit "$status"
