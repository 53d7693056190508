#!/usr/bin/env bash
# Sets up the machine, builds tillora and starts it from its bundle.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" plain
exec "$root/build/tillora.app/Contents/MacOS/tillora" "$@"
