#!/usr/bin/env bash
# Runs a test as on a machine without a screen: no display to open, whatever
# the shell that started the tests has.
unset DISPLAY WAYLAND_DISPLAY
export GDK_BACKEND=x11
exec "$@"
