# A virtual X server (Xvfb) for the tests that drive real windows, sourced by
# them. startVirtualDisplay FIRST LAST takes the first display number from
# FIRST to LAST that nobody uses (no socket and no lock file, and the server
# taking it: two tests may look at once; the loser tries the next one). It
# exports DISPLAY (the number stays in display), keeps the server's process in
# xvfbPid for the test's own cleanup, and puts the pointer in the corner, off
# any window until the test moves it there. A missing tool or no display goes
# to the test's own fail.
startVirtualDisplay() {
  local tool
  for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian's xvfb, xdotool, x11-utils)"
  done
  xvfbPid=''
  for display in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
    xvfbPid=$!
    for _ in $(seq 50); do
      kill -0 $xvfbPid 2>/dev/null || break
      if DISPLAY=:$display xdpyinfo >/dev/null 2>&1; then
        # Answered by our server, not by one that took the number a moment before.
        sleep 0.2
        kill -0 $xvfbPid 2>/dev/null && break 2
        break
      fi
      sleep 0.1
    done
    kill $xvfbPid 2>/dev/null; wait $xvfbPid 2>/dev/null; xvfbPid=''
  done
  [ -n "$xvfbPid" ] || fail "no virtual X server could be started"
  export DISPLAY=:$display
  xdotool mousemove 0 0
}
