#!/usr/bin/env bash
# Runs a test on a display of its own: a virtual X server of 1440x900 at 24
# bits with a window manager, so that tests running side by side never meet
# each other's windows, focus or input. Listing a binary's tests needs no
# display.
set -u
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/tillora-display.XXXXXX")
server=""
manager=""
bus=""
test_pid=""

clean_up() {
  if [ -n "$test_pid" ] && kill -TERM "$test_pid" 2>/dev/null; then
    # A test whose main thread is stuck never acts on the signal: it has a
    # few seconds to end, then ends for good.
    for _ in $(seq 50); do
      kill -0 "$test_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$test_pid" 2>/dev/null
    wait "$test_pid" 2>/dev/null
  fi
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap 'clean_up; exit 143' TERM
trap 'clean_up; exit 130' INT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
. "$(dirname "$0")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$work"; then
  clean_up
  exit 1
fi
# The display has no accessibility bus for GTK to look for, and the dialogs'
# settings stay in memory rather than in the user's settings. A test that
# plays an assistive application (TILLORA_ACCESSIBILITY_BUS set) gets a
# session bus of its own, on which the accessibility bus starts when asked.
export GSETTINGS_BACKEND=memory
if [ -n "${TILLORA_ACCESSIBILITY_BUS:-}" ]; then
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
  bus=$!
  for _ in $(seq 200); do
    [ -s "$work/bus" ] && break
    sleep 0.05
  done
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/bus")"
  export DBUS_SESSION_BUS_ADDRESS
else
  export NO_AT_BRIDGE=1
fi

"$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=""
clean_up
exit "$status"
