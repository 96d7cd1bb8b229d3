#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts it. When no serial
# port is set up it starts the simulated sensor unit and points COM1 at it
# (and, on a machine with no settings yet, sets the program up to read it at
# once); when there is no session bus it starts one and prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$root/scripts/common.sh"
vyk_install_missing
vyk_generate_locale
# Only what this script starts or names: the program, the simulated unit,
# the settings tool, the window grabber and the automation client (the
# tests, benchmarks and other tools are built by test.sh).
vyk_build "$root" Vyk_Nimbrel vyk_simunit_prog vyk_settings vyk_window_grab vyk_automation

bin="$root/build/bin"
# A program that runs already for this user ends another start at once: said
# (with where it runs), and nothing is started, so that no bus address or
# display is printed that no program would use.
if [ -x "$bin/vyk_settings" ] && running="$("$bin/vyk_settings" --program-runs)"; then
  echo "$running: ./run.sh starts nothing more." >&2
  exit 0
fi
sim_pid=""
VYK_XVFB_PID=""
VYK_XVFB_AUTH=""
VYK_BUS_PID=""
# Run when the script ends, the program having closed first: the X server it
# drew on, the simulated unit and the bus go only then, and the script ends
# once they have (the unit removes its COM1 link as it ends).
cleanup() {
  [ -n "$VYK_XVFB_PID" ] && kill "$VYK_XVFB_PID" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  [ -n "$VYK_BUS_PID" ] && kill "$VYK_BUS_PID" 2>/dev/null
  # The X server and the unit are children of this script; the bus is not.
  for pid in $VYK_XVFB_PID $sim_pid; do wait "$pid" 2>/dev/null; done
  if [ -n "$VYK_BUS_PID" ]; then
    for _ in $(seq 50); do kill -0 "$VYK_BUS_PID" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -n "$VYK_XVFB_AUTH" ] && rm -f "$VYK_XVFB_AUTH"
  return 0
}
trap cleanup EXIT
# Until the program runs, a stop of the script ends it (and the clean-up
# above ends what it started).
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
if vyk_session_bus; then
  echo "For example, whether it is safe to observe (once the program runs):"
  # (A bus address holds no quote: D-Bus escapes one as %27.)
  echo "DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS' $(printf '%q' "$bin/vyk_automation") Vyk_Nimbrel.Nimbrel Safe"
fi  # without a bus the program still runs, without automation clients

ports="${XDG_CONFIG_HOME:-$HOME/.config}/Vyk/ports"
if [ -x "$bin/vyk_simunit" ] && [ ! -e "$ports/COM1" ] && [ -z "${VYK_NO_SIMULATOR:-}" ]; then
  mkdir -p "$ports"
  # In a session of its own, as the X server below: Ctrl+C in this terminal
  # reaches the program alone, which still tells the unit to stop its heater
  # as it closes. VYK_SIMUNIT_OPTIONS adds scenario options (vyk_simunit --help).
  # shellcheck disable=SC2086
  setsid "$bin/vyk_simunit" --link "$ports/COM1" ${VYK_SIMUNIT_OPTIONS:-} &
  sim_pid=$!
  for _ in $(seq 300); do
    [ -e "$ports/COM1" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Simulated sensor unit on COM1 ($ports/COM1)"
  # A machine with no settings yet: the settings a first run against this
  # unit ends with (a MASTER installation, the unit on COM1, reading and
  # recording from the start), so that nobody has to answer the first-run
  # questions on a display nobody sees. Settings already there are kept.
  "$bin/vyk_settings" --first-run-master COM1 || true
fi

if [ ! -x "$bin/Vyk_Nimbrel" ]; then
  echo "Built. The main program is not part of this build yet: it would start $bin/Vyk_Nimbrel."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  vyk_start_xvfb || exit 1
  echo "No display: the program draws on an X server of its own (Xvfb). To reach it:"
  echo "DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY"
  echo "A picture of the window (window.png):"
  echo "DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY $bin/vyk_window_grab window.png"
fi
# Where the program writes: the data files for other programs, the record
# file, the network file and the graph pictures (one line per folder).
"$bin/vyk_settings" --output-folders

# The program runs as a child of this script, in its process group: Ctrl+C
# in the terminal reaches it as SIGINT, and SIGINT, SIGTERM or SIGHUP sent to
# the script alone are handed on to it (one that reaches both comes twice,
# which closes it once). Either way it closes in order (device stopped, files
# UNSAFE, settings saved) while the script waits; the script then ends with
# the program's status, and only then does the clean-up end the X server,
# the unit and the bus. (A child started in the background would ignore
# SIGINT; the subshell gives it the default back.)
( trap - INT; exec "$bin/Vyk_Nimbrel" "$@" ) &
program=$!
signalled=0
pass_on() {
  signalled=1
  kill -s "$1" "$program" 2>/dev/null || true
}
trap 'pass_on INT' INT
trap 'pass_on TERM' TERM
trap 'pass_on HUP' HUP
while :; do
  signalled=0
  status=0
  wait "$program" || status=$?
  # A signal ends the wait, not the program: wait again. (A program that
  # has ended is waited for at once, with its status.)
  [ "$signalled" -eq 1 ] || break
done
trap - INT TERM HUP
exit "$status"
