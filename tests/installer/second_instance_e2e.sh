#!/usr/bin/env bash
# A second telmor-setup started while the first runs says "TELMOR läuft bereits!" and ends with
# status 1; the first goes on and still leaves through Escape (status 0, no closing screen).
# Usage: second_instance_e2e.sh BUILD_DIR
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-noreset" "$0" "$@"; fi
BUILD_DIR=$(cd "$1" && pwd)
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/../e2e/lib.sh"

add_drive c >/dev/null
add_medium >/dev/null

start_setup
first=$(wait_window '^Installationsprogramm')

second_log=$E2E_TMP/second.log
(cd "$E2E_TMP/medium" && TELMOR_ECHO_MESSAGES=1 exec "$BUILD_DIR/telmor-setup") >"$second_log" 2>&1 &
second_pid=$!
deadline=$((SECONDS + PATIENCE))
until grep -q 'message_box: ' "$second_log"; do
  kill -0 "$second_pid" 2>/dev/null || fail "the second copy ended without a message: $(cat "$second_log")"
  [ $SECONDS -lt $deadline ] || fail "the second copy showed no message"
  sleep 0.1
done
grep -qx 'message_box: TELMOR läuft bereits!' "$second_log" || fail "wrong message: $(cat "$second_log")"
box=$(wait_window '^TELMOR-Setup$')
press "$box" Return
# exit_status PID WHAT: waits (in this shell, which is the parent) and prints the status.
exit_status() {
  local pid=$1 status=0
  local deadline=$((SECONDS + PATIENCE))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$2 did not end"
    sleep 0.1
  done
  wait "$pid" || status=$?
  echo "$status"
}
exit_status "$second_pid" "the second copy" >"$E2E_TMP/status"
status=$(cat "$E2E_TMP/status")
[ "$status" = 1 ] || fail "the second copy ended with status $status, not 1"
# The second copy showed no setup window of its own.
[ "$(xdotool search --onlyvisible --name '^Installationsprogramm' | wc -l)" = 1 ] ||
  fail "more than one setup window"

kill -0 "$SETUP_PID" || fail "the first copy ended too"
press "$first" Escape
exit_status "$SETUP_PID" "the first copy after Escape" >"$E2E_TMP/status"
SETUP_PID=""
status=$(cat "$E2E_TMP/status")
[ "$status" = 0 ] || fail "Escape ended the first copy with status $status"
echo "ok"
