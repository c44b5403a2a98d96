#!/usr/bin/env bash
# The real telmor-setup on a desktop: what the window manager is told of each window (frames,
# title-bar buttons, close requests, window names), the desktop's scale factor, and the log a run
# without --log leaves.
# Usage: desktop_e2e.sh BUILD_DIR none|openbox CASE
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
BUILD_DIR=$(cd "$1" && pwd)
WM=$2
CASE=$3
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/lib.sh"
export TELMOR_ECHO_MESSAGES=1
CLOSE_REQUEST=$BUILD_DIR/telmor-test-close-request

c=$(add_drive C)
medium=$(add_medium)

# motif_hints WINDOW: "flags functions decorations" as the program set them.
motif_hints() {
  xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ' | cut -d, -f1-3 | tr ',' ' '
}

# expect_frame WINDOW NAME FUNCTIONS DECORATIONS TYPE
expect_frame() {
  local hints type
  hints=$(motif_hints "$1")
  [ "$hints" = "0x3 $3 $4" ] || fail "$2: Motif hints '$hints', expected '0x3 $3 $4'"
  type=$(xprop -id "$1" _NET_WM_WINDOW_TYPE)
  echo "$type" | grep -q "_NET_WM_WINDOW_TYPE_$5\$" || fail "$2: $type, expected $5"
}

# What the window manager made of the hints. Openbox keeps the close and minimise buttons of
# every window with a caption whatever the hints say (by its own rule); a window without a
# caption has no buttons at all.
allowed_actions() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true
}

expect_no_title_bar() {
  [ "$WM" = none ] && return 0
  local extents left right top bottom
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"$extents"
  [ "$top" = "$left" ] || fail "$2 has a title bar (frame $extents)"
}

expect_close_button() {
  [ "$WM" = none ] && return 0
  local deadline=$((SECONDS + PATIENCE))
  until allowed_actions "$1" | grep -q '_NET_WM_ACTION_CLOSE'; do
    [ $SECONDS -lt $deadline ] || fail "$2: openbox offers no close button: $(allowed_actions "$1")"
    sleep 0.1
  done
}

# refuse_close WINDOW NAME: close requests, from the window manager and through it, reach the
# program before the keys that follow; the window must still be there for them.
refuse_close() {
  "$CLOSE_REQUEST" "$1" wm
  "$CLOSE_REQUEST" "$1" ewmh
}

case $CASE in
  frames_and_close_requests)
    # Drive choice (no caption, no buttons), setup window (caption, minimise, close), the
    # information windows (caption, no buttons) and the closing screen.
    start_window_manager "$WM"
    d=$(add_drive D)
    mkdir -p "$c/WTELMORD" "$d/WTELMORD"
    start_setup
    choice=$(wait_window_sized 416 315)
    expect_frame "$choice" "drive choice" 0x4 0x2 DIALOG
    expect_no_title_bar "$choice" "the drive choice"
    refuse_close "$choice"
    press "$choice" space Tab Return
    wait_closed "$choice"
    WIN=$(wait_window "$SETUP_CAPTION")
    expect_frame "$WIN" "setup window" 0x2c 0x3a NORMAL
    expect_close_button "$WIN" "setup window"
    press "$WIN" Return
    info=$(wait_window '\(9415\)$')
    expect_frame "$info" "information window" 0x4 0xa DIALOG
    refuse_close "$info"
    press "$info" Return
    wait_closed "$info"
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    expect_demo_data "$c"
    ;;
  setup_close_request)
    # A close request for the setup window (its close button) ends the run as Abbrechen does:
    # status 0, no message, nothing installed.
    start_window_manager "$WM"
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    "$CLOSE_REQUEST" "$WIN" wm
    expect_exit 0
    if grep -q 'message_box: ' "$E2E_TMP/setup.log"; then fail "a message was shown"; fi
    [ ! -e "$c/WTELMORD" ] || fail "something was installed"
    ;;
  window_name)
    # WM_NAME is Latin-1 text as its type says; _NET_WM_NAME stays UTF-8.
    start_window_manager "$WM"
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    xprop -id "$WIN" WM_NAME | grep -q '^WM_NAME(STRING) = ' || fail "WM_NAME: $(xprop -id "$WIN" WM_NAME)"
    bytes=$(xprop -id "$WIN" -notype -f WM_NAME 8x WM_NAME | sed -n 's/^WM_NAME = //p')
    echo "$bytes" | grep -q '0x66, 0xfc, 0x72' || fail "WM_NAME does not hold 'für' in Latin-1: $bytes"
    if echo "$bytes" | grep -q '0xc3'; then fail "WM_NAME holds UTF-8: $bytes"; fi
    xprop -id "$WIN" _NET_WM_NAME | grep -q '"Installationsprogramm für TELMOR Quendora"' ||
      fail "_NET_WM_NAME: $(xprop -id "$WIN" _NET_WM_NAME)"
    press "$WIN" Escape
    expect_exit 0
    ;;
  scale)
    # The desktop's Xft.dpi of 192 doubles every window; TELMOR_SCALE overrides it. A display of
    # our own, so that the resource stays with this test.
    source "$(dirname "$0")/../../scripts/virtual_display.sh"
    start_display
    trap 'stop_display; cleanup' EXIT
    start_window_manager "$WM"
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
    for setting in "" 1.5; do
      if [ -n "$setting" ]; then export TELMOR_SCALE=$setting; else unset TELMOR_SCALE; fi
      start_setup
      WIN=$(wait_window "$SETUP_CAPTION")
      size=$(xdotool getwindowgeometry "$WIN" | sed -n 's/.*Geometry: //p')
      expected=1108x774
      [ -z "$setting" ] || expected=831x581
      [ "$size" = "$expected" ] || fail "setup window ${size} at TELMOR_SCALE '${setting}', expected $expected"
      press "$WIN" Escape
      expect_exit 0
    done
    ;;
  default_log)
    # A run from the menu: no --log. The log goes to XDG_STATE_HOME/telmor (without it, to
    # .local/state of the home in the password database, which hostile_users_e2e.sh checks with a
    # user of its own), in folders only the user can enter, and names the folder of every drive
    # letter.
    HOME=$E2E_TMP/home
    export XDG_STATE_HOME=$HOME/.local/state
    mkdir -p "$HOME"
    log=$HOME/.local/state/telmor/setup.log
    start_window_manager "$WM"
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    press "$WIN" Escape
    expect_exit 0
    [ -f "$log" ] || fail "no log at $log"
    for dir in "$HOME/.local" "$HOME/.local/state" "$HOME/.local/state/telmor"; do
      [ "$(stat -c %a "$dir")" = 700 ] || fail "$dir has mode $(stat -c %a "$dir")"
    done
    head -n1 "$log" | grep -q ' start: telmor-setup ' || fail "the log does not begin with the start: $(head -n2 "$log")"
    grep -qF "drive C: $c" "$log" || fail "the log does not name drive C's folder: $(cat "$log")"
    grep -qF "drive E: $medium" "$log" || fail "the log does not name drive E's folder: $(cat "$log")"
    grep -q ' end: closed in the setup window' "$log" || fail "no end line: $(cat "$log")"

    # A log grown beyond its bound loses its oldest runs, whole, and keeps the newest.
    old=$E2E_TMP/old.log
    for i in $(seq 1 6000); do
      echo "2020-01-01 00:00:00 start: telmor-setup 0.1, with windows, run $i"
      echo "2020-01-01 00:00:01 window opened: setup window [Installationsprogramm für TELMOR Quendora] padding padding padding padding padding padding"
      echo "2020-01-01 00:00:02 end: closed in the setup window, exit status 0"
    done >"$old"
    cp "$old" "$log"
    [ "$(stat -c %s "$log")" -gt 1048576 ] || fail "the old log is too small for the test"
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    press "$WIN" Escape
    expect_exit 0
    size=$(stat -c %s "$log")
    [ "$size" -le 600000 ] || fail "the log was not cut: $size bytes"
    head -n1 "$log" | grep -q ' start: telmor-setup 0.1, with windows, run [0-9]*$' ||
      fail "the cut log does not begin with a whole run: $(head -n1 "$log")"
    grep -q 'run 6000$' "$log" || fail "the newest old run was dropped"
    if grep -q 'run 1$' "$log"; then fail "the oldest run was kept"; fi
    tail -n1 "$log" | grep -q ' end: closed in the setup window' || fail "this run is missing: $(tail -n3 "$log")"
    [ "$(stat -c %a "$log")" = 600 ] || [ "$(stat -c %a "$log")" = 644 ] || fail "log mode $(stat -c %a "$log")"

    # A default log that cannot be had (its folder's place is a file) is said on stderr, and the
    # run goes on.
    export XDG_STATE_HOME=$E2E_TMP/not-a-folder
    : >"$XDG_STATE_HOME"
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    press "$WIN" Escape
    expect_exit 0
    grep -q 'this run goes unrecorded' "$E2E_TMP/setup.log" || fail "no word of the missing log"
    ;;
  readme_first_steps)
    # The README's steps on a fresh account with the default drive table: start once and leave
    # with Abbrechen, add drive D as written, start again, type d over the proposal, Enter.
    # A fresh account: its data home is the one below its home folder, as XDG has it by default
    # (the program takes the home from the password database, which a test cannot make anew).
    export HOME=$E2E_TMP/fresh
    export XDG_DATA_HOME=$HOME/.local/share
    mkdir -p "$HOME"
    unset TELMOR_DRIVES
    start_window_manager "$WM"
    start_setup
    press "$(wait_window "$SETUP_CAPTION")" Escape
    expect_exit 0
    [ -L "$HOME/.local/share/telmor/drives/c:" ] || fail "the first start made no drive table"
    mkdir -p ~/telmor-d
    ln -s ~/telmor-d ~/.local/share/telmor/drives/d:
    start_setup
    WIN=$(wait_window "$SETUP_CAPTION")
    type_text "$WIN" d
    keys Return
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    [ -f "$HOME/telmor-d/WTELMORD/TDB/text.txt" ] || fail "nothing was installed on D"
    expect_demo_data "$HOME/telmor-d"
    [ ! -e "$HOME/.local/share/telmor/drive_c/WTELMORD" ] || fail "drive C received an installation"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE under $WM ($(tr '\n' ';' <"$SEEN"))"
