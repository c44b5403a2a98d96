#!/usr/bin/env bash
# A first installation of the real telmor-setup killed at its file operations in turn
# (TELMOR_CRASH_AT_OP), each followed by a normal run on the same drive. A run after a kill must
# end with I32 and the whole installation with the set's data; with windows it may also end with
# "Installation abgebrochen" and no success claimed. An unattended run must complete what the
# killed one left: the data files it finds are the set's own.
# Usage: crash_install_e2e.sh BUILD_DIR unattended|windows [STRIDE]   (STRIDE 1: every operation)
#   unattended  no display: the runs are fast, so every operation is covered
#   windows     the real windows under Xvfb, each confirmed with Enter as a person does
set -euo pipefail
MODE=$2
if [ "$MODE" = windows ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
[ "$MODE" = unattended ] && unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
STRIDE=${3:-1}
MEDIUM_DIR=$BUILD_DIR/medium/demo
# Hundreds of runs: their drives on a memory file system where there is one.
[ -d /dev/shm ] && [ -w /dev/shm ] && E2E_BASE=/dev/shm
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../support/crash_loop.sh"
export TELMOR_ECHO_MESSAGES=1

c=$(add_drive C)
add_medium >/dev/null
"$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null

# Confirms every window of a run with windows as it comes, until the program ends; the captions
# of the numbered windows go to $E2E_TMP/infos.
confirm_every_window() {
  local id deadline=$((SECONDS + 120)) handled="" started=""
  while kill -0 "$SETUP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the run did not end within 120 s"
    if [ -z "$started" ]; then
      # A kill may come before the window shows.
      id=$(xdotool search --onlyvisible --name "$SETUP_CAPTION" 2>/dev/null | head -n1 || true)
      if [ -n "$id" ] && press "$id" Return 2>/dev/null; then started=1; fi
    else
      id=$(xdotool search --onlyvisible --name '\([0-9]+\)$|^TELMOR-Setup$' 2>/dev/null | head -n1 || true)
      if [ -n "$id" ] && [ "$id" != "$handled" ]; then
        xdotool getwindowname "$id" >>"$E2E_TMP/infos" 2>/dev/null || true
        press "$id" Return 2>/dev/null || true
        handled=$id
      fi
    fi
    sleep 0.1
  done
}

# run_setup [CRASH_AT]: one run to its end. Leaves the exit status in EXIT_STATUS and the
# numbered windows seen (captions) in $E2E_TMP/infos.
run_setup() {
  : >"$E2E_TMP/infos"
  local crash=()
  [ -n "${1:-}" ] && crash=(TELMOR_CRASH_AT_OP="$1")
  if [ "$MODE" = unattended ]; then
    EXIT_STATUS=0
    (cd "$E2E_TMP/medium" && exec env "${crash[@]}" timeout -k 5 120 "$BUILD_DIR/telmor-setup" \
      --unattended --drive C) >"$E2E_TMP/setup.log" 2>&1 || EXIT_STATUS=$?
    [ "$EXIT_STATUS" != 124 ] || fail "the run did not end within 120 s"
    sed -n 's/^\(\(Information\|Frage\|Fehler\)  ([0-9]*)\):.*/\1/p' "$E2E_TMP/setup.log" >"$E2E_TMP/infos"
    return 0
  fi
  (cd "$E2E_TMP/medium" && exec env "${crash[@]}" "$BUILD_DIR/telmor-setup") >"$E2E_TMP/setup.log" 2>&1 &
  SETUP_PID=$!
  confirm_every_window
  EXIT_STATUS=0
  { wait "$SETUP_PID"; } 2>/dev/null || EXIT_STATUS=$?
  SETUP_PID=""
}

ended_with_i32() { [ "$EXIT_STATUS" = 0 ] && tail -n1 "$E2E_TMP/infos" | grep -q '(32)$'; }
ended_cancelled() {
  [ "$MODE" = unattended ] && [ "$EXIT_STATUS" = 3 ] && ! grep -q '(32)$' "$E2E_TMP/infos"
}

expect_whole_data() {
  local f
  for f in "$E2E_TMP"/expected/*; do
    cmp -s "$c/WTELMORD/TMR/$(basename "$f")" "$f" || fail "$1: $(basename "$f") is not the set's"
  done
  if ls "$c/WTELMORD/TMR/" | grep -q '^~'; then fail "$1: temporary files left"; fi
}

# A first installation killed at operation N, on an empty drive.
killed_setup() {
  rm -rf "${c:?}"/*
  run_setup "$1"
  CRASH_STATUS=$EXIT_STATUS
}

# After a kill, a normal run on what the killed one left.
cancelled=0
next_run_repairs() {
  [ "$CRASH_STATUS" = 137 ] || return 0
  run_setup
  if ended_with_i32; then
    expect_whole_data "the run after a kill at operation $1"
  elif ended_cancelled && [ "$MODE" != unattended ]; then
    cancelled=$((cancelled + 1))
  else
    fail "the run after a kill at operation $1 ended with $EXIT_STATUS: $(tr '\n' ';' <"$E2E_TMP/infos") $(tail -n3 "$E2E_TMP/setup.log")"
  fi
}

crash_at_each_operation "the installation" killed_setup next_run_repairs "$STRIDE"
kills=$CRASH_KILLS
n=$CRASH_LAST
ended_with_i32 || fail "the undisturbed run ended with $EXIT_STATUS: $(tail -n3 "$E2E_TMP/setup.log")"
expect_whole_data "the undisturbed run"
echo "ok ($MODE): killed at $kills operations (every ${STRIDE}th up to $n); $((kills - cancelled)) next runs installed, $cancelled cancelled"
