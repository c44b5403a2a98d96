#!/usr/bin/env bash
# Helpers of the end-to-end tests: a temporary drive table, the real setup started from the
# demonstration medium, windows found by caption and driven with real key presses (xdotool).
# Needs DISPLAY (the test command runs everything under Xvfb), BUILD_DIR and MEDIUM_DIR.
set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/telmor-e2e-XXXXXX)
export TELMOR_DRIVES=$E2E_TMP/drives
# The instance guard's locks of this test alone: runs of other tests and of other people on this
# machine (the same user) would otherwise refuse each other.
export TELMOR_LOCK_DIR=$E2E_TMP/locks
mkdir -p "$TELMOR_DRIVES" "$TELMOR_LOCK_DIR"
chmod 700 "$TELMOR_LOCK_DIR"
SETUP_PID=""
WM_PID=""
# Captions of the windows found, one a line (wait_window runs in command substitutions).
SEEN=$E2E_TMP/seen
: >"$SEEN"

cleanup() {
  [ -n "$SETUP_PID" ] && kill -9 "$SETUP_PID" 2>/dev/null || true
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null || true; fi
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT
# A test stopped by a signal (ctest's timeout) still cleans up.
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  echo "windows seen: $(tr '\n' ';' <"$SEEN")" >&2
  if [ -s "$E2E_TMP/setup.log" ]; then
    echo "the program's output:" >&2
    tail -n 20 "$E2E_TMP/setup.log" >&2
  fi
  exit 1
}

# add_drive LETTER: an empty folder as drive LETTER; prints its root.
add_drive() {
  local lower=${1,,}
  mkdir -p "$E2E_TMP/drive_$lower"
  ln -sfn "$E2E_TMP/drive_$lower" "$TELMOR_DRIVES/$lower:"
  echo "$E2E_TMP/drive_$lower"
}

# add_medium: a copy of the demonstration medium as drive E; prints its root.
add_medium() {
  mkdir -p "$E2E_TMP/medium"
  cp -a "$MEDIUM_DIR/." "$E2E_TMP/medium/"
  ln -sfn "$E2E_TMP/medium" "$TELMOR_DRIVES/e:"
  echo "$E2E_TMP/medium"
}

# start_setup [ARGS...]: the real program, started from the medium's root.
start_setup() {
  (cd "$E2E_TMP/medium" && exec "$BUILD_DIR/telmor-setup" "$@") >"$E2E_TMP/setup.log" 2>&1 &
  SETUP_PID=$!
}

# wait_window REGEX [SECONDS]: the id of the first visible window whose caption matches.
wait_window() {
  local regex=$1 limit=${2:-20} id
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      xdotool getwindowname "$id" >>"$SEEN"
      echo "$id"
      return 0
    fi
    if [ -n "$SETUP_PID" ] && ! kill -0 "$SETUP_PID" 2>/dev/null; then
      fail "the program ended while waiting for a window matching '$regex'"
    fi
    sleep 0.1
  done
  fail "no window matching '$regex' within ${limit}s"
}

# press WINDOW KEY...: focus the window and press the keys (real X key events).
press() {
  local id=$1
  shift
  timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
  xdotool key --clearmodifiers "$@"
}

# type_text WINDOW TEXT
type_text() {
  local id=$1
  timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
  xdotool type --delay 50 "$2"
}

# wait_exit [SECONDS]: waits for the program (call it directly, not in $(...): only this shell
# can wait for its child) and leaves its exit status in EXIT_STATUS.
wait_exit() {
  local limit=${1:-20}
  local deadline=$((SECONDS + limit))
  while kill -0 "$SETUP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end within ${limit}s"
    sleep 0.1
  done
  EXIT_STATUS=0
  wait "$SETUP_PID" || EXIT_STATUS=$?
  SETUP_PID=""
}

# same_file A B: byte for byte equal.
same_file() {
  cmp -s "$1" "$2" || fail "$1 differs from $2"
}

# start_window_manager NAME: "none", or "openbox" started on this display; returns once it
# manages windows (it has announced itself on the root window).
start_window_manager() {
  [ "$1" = none ] && return 0
  [ "$1" = openbox ] || fail "unknown window manager $1"
  # A window manager that ran before on this display leaves its mark on the root window.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  # Its own settings only: nothing of the user running the tests.
  XDG_CONFIG_HOME=$E2E_TMP/xdg openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
  WM_PID=$!
  local deadline=$((SECONDS + 20)) check=""
  until [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1; do
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended: $(cat "$E2E_TMP/wm.log")"
    [ $SECONDS -lt $deadline ] || fail "openbox did not start"
    sleep 0.1
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  done
  sleep 0.5  # announced first, then it takes over the screen
}

# keys KEY...: real key presses to whatever window has the keyboard now, as a person presses
# them without clicking anything first (after a window has closed, say).
keys() {
  sleep 0.3
  xdotool key --clearmodifiers "$@"
}

# click WINDOW X Y: a left click at X,Y of the window's client area (a button's place).
click() {
  sleep 0.3
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# never_shows REGEX [SECONDS]: fails when a visible window matching REGEX shows within the time.
never_shows() {
  local regex=$1 limit=${2:-2}
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ]; do
    if xdotool search --onlyvisible --name "$regex" >/dev/null 2>&1; then
      fail "a window matching '$regex' showed"
    fi
    sleep 0.1
  done
}

# ---- the setup's windows ----

SETUP_CAPTION='^Installationsprogramm f.*r TELMOR Quendora$'

# Info window of a catalogue text: its caption ends in "(NUMBER)".
confirm_info() {
  local id
  id=$(wait_window "\\($1\\)\$" "${2:-30}")
  press "$id" Return
}

# A plain message box: the text is echoed to the log; the box is confirmed.
confirm_message() {
  local deadline=$((SECONDS + 20))
  until grep -qxF "message_box: $1" "$E2E_TMP/setup.log"; do
    [ $SECONDS -lt $deadline ] || fail "no message '$1': $(cat "$E2E_TMP/setup.log")"
    sleep 0.1
  done
  press "$(wait_window '^TELMOR-Setup$')" Return
  sleep 0.3
}

# The closing screen has the setup window's caption: two such windows are on screen.
wait_closing_screen() {
  local deadline=$((SECONDS + 20))
  until [ "$(xdotool search --onlyvisible --name "$SETUP_CAPTION" 2>/dev/null | wc -l)" -ge 2 ]; do
    [ $SECONDS -lt $deadline ] || fail "no closing screen"
    kill -0 "$SETUP_PID" 2>/dev/null || fail "the program ended without a closing screen"
    sleep 0.05
  done
  echo "closing screen" >>"$SEEN"
}

expect_exit() {
  wait_exit 30
  [ "$EXIT_STATUS" = "$1" ] || fail "exit status $EXIT_STATUS, expected $1: $(cat "$E2E_TMP/setup.log")"
}

expect_demo_data() {
  local root=$1 f
  "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null
  for f in "$E2E_TMP"/expected/*; do same_file "$root/WTELMORD/TMR/$(basename "$f")" "$f"; done
}

