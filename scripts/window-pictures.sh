#!/usr/bin/env bash
# Pictures of the main window's pages for the README: the real window on an
# X server (Xvfb) and a session bus of its own (dbus-run-session, for the
# picture with an automation client attached), reading from the simulated
# sensor unit, saved as docs/window-<page>.png. Everything it writes besides the pictures lives in a
# temporary folder that is removed at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bin"
out="${1:-$root/docs}"
for tool in Vyk_Nimbrel vyk_simunit vyk_window_pictures; do
  [ -x "$bin/$tool" ] || { echo "build first: $bin/$tool is missing" >&2; exit 1; }
done
work="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME/Vyk/ports" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$bin/vyk_simunit" --link "$XDG_CONFIG_HOME/Vyk/ports/COM1" --sky -8 --ambient 6 --humidity 82 --wind 14 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$XDG_CONFIG_HOME/Vyk/ports/COM1" ] && break; sleep 0.1; done
# A MASTER set up before, on the first port, reading every 5 seconds.
cat > "$XDG_CONFIG_HOME/Vyk/Vyk_Nimbrel.ini" <<INI
[Electrical]
Initiliazed=2
[Communication]
Port=0
Timeout=2
RefreshPeriod=5
[Window]
GraphFreq=1
INI
mkdir -p "$out"
dbus-run-session -- xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb "$bin/vyk_window_pictures" "$out" 35
