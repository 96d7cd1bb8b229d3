#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$root/scripts/common.sh"
vyk_install_missing
vyk_build "$root"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --output-on-failure -j "$(nproc)" "$@"
