#!/usr/bin/env bash
# Helpers of the end-to-end tests: a temporary drive table, the real setup started from the
# demonstration medium, windows found by caption and driven with real key presses (xdotool).
# Needs DISPLAY (the test command runs everything under Xvfb), BUILD_DIR and MEDIUM_DIR.
set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/telmor-e2e-XXXXXX)
export TELMOR_DRIVES=$E2E_TMP/drives
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$TELMOR_DRIVES" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
SETUP_PID=""
# Captions of the windows found, one a line (wait_window runs in command substitutions).
SEEN=$E2E_TMP/seen
: >"$SEEN"

cleanup() {
  [ -n "$SETUP_PID" ] && kill -9 "$SETUP_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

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
