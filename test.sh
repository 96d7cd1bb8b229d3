#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
#
# In CI (CI=true), or with VYK_ASAN=1, the crash tests (label "asan", listed
# in tests/CMakeLists.txt) then run once more, built with AddressSanitizer in
# build-asan. The last lines are always a CTest summary: the AddressSanitizer
# run's, followed by the full suite's again when that one failed. The script
# fails when either run fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$root/scripts/common.sh"
vyk_install_missing
vyk_generate_locale
vyk_build "$root"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

asan="${VYK_ASAN:-}"
[ -z "$asan" ] && [ -n "${CI:-}" ] && [ "${CI}" != "false" ] && asan=1
if [ "$asan" != "1" ]; then
  cd "$root/build"
  exec ctest --output-on-failure -j "$(nproc)" "$@"
fi

log="$root/build/ctest-full.log"
set +e
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@") 2>&1 | tee "$log"
full=${PIPESTATUS[0]}
set -e

# A test program that did not build stays in the run and fails there (an
# integration program as <target>_NOT_BUILT, a unit or window program as its
# own test, "Not Run"), so a failed build shows in the summary too.
echo
echo "== The crash tests again, built with AddressSanitizer (build-asan)"
vyk_build_asan "$root" || echo "The AddressSanitizer build failed."
set +e
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" -L asan)
sanitized=$?
set -e

if [ "$full" -ne 0 ]; then
  echo
  echo "== The full suite failed; its summary again:"
  sed -n '/tests passed, /,$p' "$log"
fi
[ "$full" -eq 0 ] && [ "$sanitized" -eq 0 ]
