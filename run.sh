#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. When no serial
# port is set up it starts the simulated sensor unit and points COM1 at it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$root/scripts/common.sh"
vyk_install_missing
vyk_generate_locale
vyk_build "$root"

bin="$root/build/bin"
ports="${XDG_CONFIG_HOME:-$HOME/.config}/Vyk/ports"
sim_pid=""
if [ -x "$bin/vyk_simunit" ] && [ ! -e "$ports/COM1" ] && [ -z "${VYK_NO_SIMULATOR:-}" ]; then
  mkdir -p "$ports"
  "$bin/vyk_simunit" --link "$ports/COM1" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null' EXIT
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
