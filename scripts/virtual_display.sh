# Sourced by the test scripts: start_display starts a virtual X display of our own and exports
# DISPLAY; it ends with the script. Xvfb picks a free display number itself (-displayfd), so runs
# that start at the same moment never share or steal a display.
start_display() {
  local fifo number
  fifo=$(mktemp -u /tmp/telmor-xvfb-XXXXXX)
  mkfifo "$fifo"
  # -noreset: an X server resets when its last client leaves and refuses connections meanwhile.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}
stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
