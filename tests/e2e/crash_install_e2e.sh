#!/usr/bin/env bash
# A first installation of the real telmor-setup killed at its file operations in turn
# (TELMOR_CRASH_AT_OP), each followed by a normal run on the same drive. Every run that ends with
# I32 must leave the whole installation with the set's data; the run after a kill must end so.
# Usage: crash_install_e2e.sh BUILD_DIR [STRIDE]   (STRIDE 1: every operation)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
BUILD_DIR=$(cd "$1" && pwd)
STRIDE=${2:-1}
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/lib.sh"
export TELMOR_ECHO_MESSAGES=1
SETUP_CAPTION='^Installationsprogramm f.*r TELMOR Quendora$'

c=$(add_drive C)
add_medium >/dev/null
"$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null

# run_setup [CRASH_AT]: one run from the setup window's OK to its end, every window confirmed.
# Leaves the exit status in EXIT_STATUS and the information windows seen in $E2E_TMP/infos.
run_setup() {
  : >"$E2E_TMP/infos"
  if [ -n "${1:-}" ]; then
    (cd "$E2E_TMP/medium" && TELMOR_CRASH_AT_OP=$1 exec "$BUILD_DIR/telmor-setup") >"$E2E_TMP/setup.log" 2>&1 &
  else
    (cd "$E2E_TMP/medium" && exec "$BUILD_DIR/telmor-setup") >"$E2E_TMP/setup.log" 2>&1 &
  fi
  SETUP_PID=$!
  local id deadline=$((SECONDS + 60)) handled="" started=""
  while kill -0 "$SETUP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the run did not end"
    if [ -z "$started" ]; then
      # A kill may come before the window shows.
      id=$(xdotool search --onlyvisible --name "$SETUP_CAPTION" 2>/dev/null | head -n1 || true)
      if [ -n "$id" ]; then
        press "$id" Return 2>/dev/null || true
        started=1
      fi
      sleep 0.1
      continue
    fi
    id=$(xdotool search --onlyvisible --name '\([0-9]+\)$|^TELMOR-Setup$' 2>/dev/null | head -n1 || true)
    if [ -n "$id" ] && [ "$id" != "$handled" ]; then
      xdotool getwindowname "$id" >>"$E2E_TMP/infos" 2>/dev/null || true
      press "$id" Return 2>/dev/null || true
      handled=$id
    fi
    sleep 0.1
  done
  EXIT_STATUS=0
  { wait "$SETUP_PID"; } 2>/dev/null || EXIT_STATUS=$?
  SETUP_PID=""
}

ended_with_i32() { [ "$EXIT_STATUS" = 0 ] && tail -n1 "$E2E_TMP/infos" | grep -q '(32)$'; }

expect_whole_data() {
  local f
  for f in "$E2E_TMP"/expected/*; do
    cmp -s "$c/WTELMORD/TMR/$(basename "$f")" "$f" || fail "$1: $(basename "$f") is not the set's"
  done
  if ls "$c/WTELMORD/TMR/" | grep -q '^~'; then fail "$1: temporary files left"; fi
}

n=1
kills=0
while :; do
  rm -rf "${c:?}"/*
  run_setup "$n"
  [ "$EXIT_STATUS" = 137 ] || break
  kills=$((kills + 1))
  run_setup
  ended_with_i32 || fail "the run after a kill at operation $n ended with $EXIT_STATUS: $(tr '\n' ';' <"$E2E_TMP/infos") $(tail -n3 "$E2E_TMP/setup.log")"
  expect_whole_data "the run after a kill at operation $n"
  n=$((n + STRIDE))
  [ $n -lt 5000 ] || fail "the installation does not end"
done
ended_with_i32 || fail "the undisturbed run ended with $EXIT_STATUS"
expect_whole_data "the undisturbed run"
echo "ok: killed at $kills operations (every ${STRIDE}th up to $n), each repaired by the next run"
