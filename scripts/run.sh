#!/usr/bin/env bash
# Sets up the machine, builds tillora and starts it from its bundle on the
# user's display, or on a virtual display of its own when there is none
# (scripts/with_display.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" plain
exec "$root/scripts/with_display.sh" "$root/build/tillora.app/Contents/MacOS/tillora" "$@"
