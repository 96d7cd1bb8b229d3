# Shared by run.sh and test.sh: install what is missing, then configure and
# build. Sourced, not run.

VYK_PACKAGES="build-essential cmake ninja-build pkg-config git \
  qt6-base-dev qt6-serialport-dev libqt6dbus6 libfreeimage-dev libsdl2-mixer-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  dbus-daemon libglib2.0-bin xvfb xauth libxcb1-dev libxtst6 fonts-dejavu-core locales"

# A locale whose decimal separator is a comma, for the tests of regional
# number formats.
VYK_COMMA_LOCALE="de_DE.UTF-8"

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

# Generates VYK_COMMA_LOCALE when it is missing (needs the package locales).
vyk_generate_locale() {
  # "locale -a" lists it as de_DE.utf8.
  grep -qix "${VYK_COMMA_LOCALE%%.*}\.utf-*8" <(locale -a 2>/dev/null) && return 0
  echo "Generating the locale $VYK_COMMA_LOCALE"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Listed in /etc/locale.gen, so that a later locale-gen (an upgrade of the
  # package) keeps it.
  local entry="$VYK_COMMA_LOCALE UTF-8"
  if ! grep -qx "$entry" /etc/locale.gen 2>/dev/null; then
    if grep -qx "# *$entry" /etc/locale.gen 2>/dev/null; then
      $sudo sed -i "s/^# *$entry\$/$entry/" /etc/locale.gen
    else
      echo "$entry" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  fi
  $sudo locale-gen --keep-existing >/dev/null
}

# Configures and builds in build/: every target, or only the targets named
# after the root folder (run.sh builds just the programs it starts).
vyk_build() {
  local root="$1"
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  local build="$root/build"
  # CI builds with warnings as errors. A build folder configured before (or
  # without the option) is configured again so that it picks the option up.
  local options=()
  [ "${CI:-}" = "true" ] && options+=(-DVYK_WERROR=ON)
  if [ ! -f "$build/build.ninja" ] ||
     { [ ${#options[@]} -gt 0 ] && ! grep -qx 'VYK_WERROR:BOOL=ON' "$build/CMakeCache.txt"; }; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
  fi
  cmake --build "$build" $(vyk_build_jobs) "${targets[@]}"
}

# The parallel jobs of a build: CMAKE_BUILD_PARALLEL_LEVEL when it is set
# (cmake --build reads it itself), else one per processor.
vyk_build_jobs() {
  [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || echo "-j $(nproc)"
}

# Makes sure the program gets a session bus that automation clients can
# reach. With DBUS_SESSION_BUS_ADDRESS set nothing is done. Otherwise the
# user's bus of the login session ($XDG_RUNTIME_DIR/bus) is used when there is
# one, and when there is none (a fresh headless machine) a session bus is
# started; VYK_BUS_PID then holds its process, for the caller to end. The
# address is exported and printed for clients started elsewhere.
vyk_session_bus() {
  VYK_BUS_PID=""
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && return 0
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
    DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  else
    local started
    if ! started="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"; then
      echo "No session bus, and none could be started: automation clients cannot reach the program" >&2
      return 1
    fi
    DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$started")"
    VYK_BUS_PID="$(sed -n 2p <<<"$started")"
    echo "No session bus: started one for the program"
  fi
  export DBUS_SESSION_BUS_ADDRESS
  echo "Automation clients (vyk_automation, the ClarityII adapter) reach it with:"
  echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
}

# The crash tests (target vyk_asan_tests) built with AddressSanitizer in
# build-asan: only their programs, unoptimised, to keep the build short.
vyk_build_asan() {
  local root="$1"
  local build="$root/build-asan"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYK_SANITIZE=address
  fi
  cmake --build "$build" $(vyk_build_jobs) --target vyk_asan_tests
}

# Starts an X server (Xvfb) for a program that has no display: in a session
# of its own, so that Ctrl+C in the terminal reaches the program and not the
# display it draws on; on a display number it picks itself (-displayfd),
# which it writes only once it accepts connections; with a cookie of its own
# (xauth), so that no other user draws on it or reads it. Exports DISPLAY
# and XAUTHORITY; VYK_XVFB_PID holds its process, for the caller to end once
# the program has closed. False, with Xvfb's words on standard error, when
# it did not start.
vyk_start_xvfb() {
  VYK_XVFB_PID=""
  local number_file log auth cookie number=""
  number_file="$(mktemp)"
  log="$(mktemp)"
  auth="$(mktemp)"
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  # The server takes every cookie of its file whatever display it names; the
  # client looks its display up, so the entry is made again under the number.
  xauth -q -f "$auth" add :0 . "$cookie"
  setsid Xvfb -displayfd 3 -nolisten tcp -auth "$auth" -screen 0 1280x1024x24 3>"$number_file" 2>"$log" &
  VYK_XVFB_PID=$!
  for _ in $(seq 300); do
    # A whole line: the number and its line end.
    [ "$(wc -l <"$number_file")" -ge 1 ] && number="$(tr -dc 0-9 <"$number_file")" && break
    kill -0 "$VYK_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$log" >&2
    kill "$VYK_XVFB_PID" 2>/dev/null
    VYK_XVFB_PID=""
    rm -f "$log" "$auth"
    return 1
  fi
  rm -f "$log"
  xauth -q -f "$auth" add ":$number" . "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$auth"
  VYK_XVFB_AUTH="$auth"
}
