#!/bin/sh
# Runs a test binary under umockdev's preload, on a display of its own. The
# preload comes before the AddressSanitizer runtime in the library list,
# which ASan must then accept.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
exec "$(dirname "$0")/../../support/on_display.sh" umockdev-wrapper "$@"
