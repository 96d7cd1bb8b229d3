# Shared by run.sh and test.sh: install what is missing, then configure and
# build. Sourced, not run.

VYK_PACKAGES="build-essential cmake ninja-build pkg-config git \
  qt6-base-dev qt6-serialport-dev libqt6dbus6 libfreeimage-dev libsdl2-mixer-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  dbus-daemon xvfb xauth fonts-dejavu-core"

vyk_install_missing() {
  local missing=()
  for p in $VYK_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vyk_build() {
  local root="$1"
  local build="$root/build"
  # CI builds with warnings as errors. A build folder configured before (or
  # without the option) is configured again so that it picks the option up.
  local options=()
  [ "${CI:-}" = "true" ] && options+=(-DVYK_WERROR=ON)
  if [ ! -f "$build/build.ninja" ] ||
     { [ ${#options[@]} -gt 0 ] && ! grep -qx 'VYK_WERROR:BOOL=ON' "$build/CMakeCache.txt"; }; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
  fi
  cmake --build "$build" -j "$(nproc)"
}
