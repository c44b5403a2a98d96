#!/usr/bin/env bash
# Helpers of the end-to-end tests: a temporary drive table, the real setup started from the
# demonstration medium, windows found by caption and driven with real key presses (xdotool).
# Needs DISPLAY (the test command runs everything under Xvfb), BUILD_DIR and MEDIUM_DIR.
set -euo pipefail

# Every wait below waits for its condition, with a deadline long enough for a machine whose
# cores are both taken by something else.
PATIENCE=60
E2E_TMP=$(mktemp -d "${E2E_BASE:-/tmp}/telmor-e2e-XXXXXX")
export TELMOR_DRIVES=$E2E_TMP/drives
# The instance guard's locks of this test alone: runs of other tests and of other people on this
# machine (the same user) would otherwise refuse each other.
export TELMOR_LOCK_DIR=$E2E_TMP/locks
mkdir -p "$TELMOR_DRIVES" "$TELMOR_LOCK_DIR"
# The default run log of this test alone, and the designed window sizes whatever the desktop of
# the person running the tests says.
export XDG_STATE_HOME=$E2E_TMP/state
unset GDK_SCALE TELMOR_SCALE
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

# Whether a window manager runs and has taken the window in (it framed it), or none runs.
managed() {
  [ -z "$WM_PID" ] || xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# Whether the window is on screen (mapped and viewable).
viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# wait_window REGEX [SECONDS]: the id of the first visible window whose caption matches, once a
# window manager has taken it in.
wait_window() {
  local regex=$1 limit=${2:-$PATIENCE} id unframed=""
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ] && managed "$id"; then
      xdotool getwindowname "$id" >>"$SEEN"
      echo "$id"
      return 0
    fi
    [ -z "$id" ] || unframed=$id
    if [ -n "$SETUP_PID" ] && ! kill -0 "$SETUP_PID" 2>/dev/null; then
      fail "the program ended while waiting for a window matching '$regex'"
    fi
    sleep 0.1
  done
  if [ -n "$unframed" ]; then
    local wm=none
    [ -z "$WM_PID" ] || { kill -0 "$WM_PID" 2>/dev/null && wm=running || wm="ended: $(cat "$E2E_TMP/wm.log")"; }
    fail "window $unframed matching '$regex' was shown but never framed within ${limit}s (window manager $wm)"
  fi
  fail "no window matching '$regex' within ${limit}s"
}

# wait_window_sized W H: the id of the first visible program window of that client size, once a
# window manager has taken it in (its frame parts have no process).
wait_window_sized() {
  local deadline=$((SECONDS + PATIENCE)) id
  while [ $SECONDS -lt $deadline ]; do
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      if xdotool getwindowpid "$id" >/dev/null 2>&1 &&
         xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $1x$2\$" && managed "$id"; then
        echo "$id"
        return 0
      fi
    done
    if [ -n "$SETUP_PID" ] && ! kill -0 "$SETUP_PID" 2>/dev/null; then
      fail "the program ended while waiting for a window of $1x$2"
    fi
    sleep 0.1
  done
  fail "no window of $1x$2"
}

# Whether the keyboard is with the program that owns the window: the X focus is on one of its
# windows, and the program hands a key to its modal window itself. (A window manager may keep
# the focus on a modal window rather than give it to the window below.)
program_has_keyboard() {
  local owner focused
  owner=$(xdotool getwindowpid "$1" 2>/dev/null) || return 1
  focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$(xdotool getwindowpid "$focused" 2>/dev/null)" = "$owner" ]
}

# focus WINDOW: gives the window the keyboard and returns once X says its program has it (a key
# pressed before would go elsewhere). Fails when the window is gone.
focus() {
  local id=$1 deadline=$((SECONDS + PATIENCE))
  # A window search that failed inside $(...) hands on an empty id.
  [ -n "$id" ] || fail "no window to give the keyboard to"
  xdotool windowfocus "$id" 2>/dev/null || true
  until program_has_keyboard "$id"; do
    viewable "$id" || fail "window $id went away before it had the keyboard"
    [ $SECONDS -lt $deadline ] || fail "window $id never got the keyboard"
    sleep 0.05
    xdotool windowfocus "$id" 2>/dev/null || true
  done
}

# wait_keyboard WINDOW: returns once the window's program has the keyboard without our giving
# it (it kept it, or the window manager gave it to the new window).
wait_keyboard() {
  local id=$1 deadline=$((SECONDS + PATIENCE))
  until program_has_keyboard "$id"; do
    [ $SECONDS -lt $deadline ] || fail "window $id never got the keyboard"
    sleep 0.05
  done
}

# press WINDOW KEY...: focus the window and press the keys (real X key events).
press() {
  local id=$1
  shift
  focus "$id"
  xdotool key --clearmodifiers "$@"
}

# type_text WINDOW TEXT
type_text() {
  focus "$1"
  xdotool type --delay 50 "$2"
}

# wait_closed WINDOW: returns once the window is no longer on screen.
wait_closed() {
  local deadline=$((SECONDS + PATIENCE))
  while viewable "$1"; do
    [ $SECONDS -lt $deadline ] || fail "window $1 did not close"
    sleep 0.05
  done
}

# wait_exit [SECONDS]: waits for the program (call it directly, not in $(...): only this shell
# can wait for its child) and leaves its exit status in EXIT_STATUS.
wait_exit() {
  local limit=${1:-$PATIENCE}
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
  local deadline=$((SECONDS + PATIENCE)) check=""
  until [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1; do
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended: $(cat "$E2E_TMP/wm.log")"
    [ $SECONDS -lt $deadline ] || fail "openbox did not start"
    sleep 0.1
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  done
  # It announces itself before it takes over the screen; the windows found later wait until it
  # has framed them (managed).
}

# keys KEY...: real key presses to whatever window has the keyboard now, as a person presses
# them without clicking anything first. The caller first waits for what the keys are meant for
# (a window up, or one closed).
keys() {
  xdotool key --clearmodifiers "$@"
}

# click WINDOW X Y: a left click at X,Y of the window's client area (a button's place).
click() {
  [ -n "$1" ] && viewable "$1" || fail "window $1 is not on screen for a click"
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# ---- the setup's windows ----

SETUP_CAPTION='^Installationsprogramm f.*r TELMOR Quendora$'

# Info window of a catalogue text: its caption ends in "(NUMBER)".
confirm_info() {
  local id
  id=$(wait_window "\\($1\\)\$")
  press "$id" Return
  wait_closed "$id"
}

# A plain message box: the text is echoed to the log; the box is confirmed.
confirm_message() {
  local deadline=$((SECONDS + PATIENCE)) id
  until grep -qxF "message_box: $1" "$E2E_TMP/setup.log"; do
    [ $SECONDS -lt $deadline ] || fail "no message '$1': $(cat "$E2E_TMP/setup.log")"
    sleep 0.1
  done
  id=$(wait_window '^TELMOR-Setup$')
  press "$id" Return
  wait_closed "$id"
}

# The closing screen has the setup window's caption: two such windows are on screen.
wait_closing_screen() {
  local deadline=$((SECONDS + PATIENCE))
  until [ "$(xdotool search --onlyvisible --name "$SETUP_CAPTION" 2>/dev/null | wc -l)" -ge 2 ]; do
    [ $SECONDS -lt $deadline ] || fail "no closing screen"
    kill -0 "$SETUP_PID" 2>/dev/null || fail "the program ended without a closing screen"
    sleep 0.05
  done
  echo "closing screen" >>"$SEEN"
}

expect_exit() {
  wait_exit
  [ "$EXIT_STATUS" = "$1" ] || fail "exit status $EXIT_STATUS, expected $1: $(cat "$E2E_TMP/setup.log")"
}

expect_demo_data() {
  local root=$1 f
  "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null
  for f in "$E2E_TMP"/expected/*; do same_file "$root/WTELMORD/TMR/$(basename "$f")" "$f"; done
}

