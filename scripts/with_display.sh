#!/usr/bin/env bash
# Runs a program on the user's display ($DISPLAY or $WAYLAND_DISPLAY).
#   scripts/with_display.sh PROGRAM [ARGUMENT...]
# With neither, it starts a virtual display of its own for the program (Xvfb,
# 1440 x 900, with the openbox window manager), says so on standard error and
# takes it down when the program ends, so that a machine without a screen
# still runs everything. SIGTERM and SIGINT go on to the program; the exit
# status is the program's.
set -uo pipefail

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tillora-display.XXXXXX")
server=""
manager=""
program=""
clean_up() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/runtime}"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work" || exit 1
echo "with_display: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): showing on a virtual display of its own, $DISPLAY (Xvfb 1440x900 with openbox)" >&2

"$@" &
program=$!
trap 'kill -TERM "$program" 2>/dev/null' TERM
trap 'kill -INT "$program" 2>/dev/null' INT
# A signal ends a wait early; the program is waited for until it is gone.
status=0
while kill -0 "$program" 2>/dev/null; do
  wait "$program"
  status=$?
done
exit "$status"
