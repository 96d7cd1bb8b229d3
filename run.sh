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
VYK_BUS_PID=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  [ -n "$VYK_BUS_PID" ] && kill "$VYK_BUS_PID" 2>/dev/null
  return 0
}
trap cleanup EXIT
vyk_session_bus || true  # the program still runs, without automation clients

ports="${XDG_CONFIG_HOME:-$HOME/.config}/Vyk/ports"
if [ -x "$bin/vyk_simunit" ] && [ ! -e "$ports/COM1" ] && [ -z "${VYK_NO_SIMULATOR:-}" ]; then
  mkdir -p "$ports"
  "$bin/vyk_simunit" --link "$ports/COM1" &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$ports/COM1" ] && break; sleep 0.1; done
  echo "Simulated sensor unit on COM1 ($ports/COM1)"
fi

if [ -x "$bin/Vyk_Nimbrel" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting under Xvfb"
    exec_cmd=(xvfb-run -a "$bin/Vyk_Nimbrel" "$@")
  else
    exec_cmd=("$bin/Vyk_Nimbrel" "$@")
  fi
  "${exec_cmd[@]}"
else
  echo "Built. The main program is not part of this build yet: it would start $bin/Vyk_Nimbrel."
fi
