# Sourced: start_virtual_display WORK starts a virtual X server (1440x900 at
# 24 bits) with the openbox window manager, their files in the folder WORK,
# and exports DISPLAY. It sets `server` and `manager` to their process ids
# for the caller to end; on failure it says why and returns 1.
#
# Both run in sessions of their own, so that a Ctrl-C meant for a program on
# the display leaves the display up until the program has closed its windows.
start_virtual_display() {
  local work=$1
  setsid Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  if [ ! -s "$work/display" ]; then
    echo "the virtual X server did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  setsid openbox --sm-disable >"$work/openbox.log" 2>&1 &
  manager=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}
