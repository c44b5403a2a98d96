#!/usr/bin/env bash
# A drive that answers slowly (2 s a call) or never, as a network mount whose server is far away
# or gone, in the drive table beside the drives a run needs. Usage: bad_drive_e2e.sh BUILD_DIR CASE
#   windowed_slow  the setup window is up at once; the proposal follows without the slow drive,
#                  which the log names; Escape then ends the run with status 0
#   windowed_hang  the same with a drive that never answers, Escape pressed while the scan runs
#   windowed_slow_tab
#                  Tab Tab to "Abbrechen" while the scan waits on the slow drive: the proposal
#                  that follows leaves the focus there, and Space ends the run, nothing installed
#   unattended_slow, unattended_hang
#                  --unattended --drive C installs without a single call reaching the bad drive
# In every case no call reaches the bad drive from the program's own process (only from the
# probes it leaves behind), and no process of the program is left once the drive is gone.
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
CASE=$2
MODE=${CASE#*_}
MODE=${MODE%%_*}
if [ ! -e /dev/fuse ]; then
  echo "skipped: /dev/fuse is missing, so no test drive can be mounted"
  exit 77
fi
if [ "${CASE%%_*}" = windowed ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/../e2e/lib.sh"
LOG=$E2E_TMP/run.log
BAD=$E2E_TMP/bad
CALLS=$E2E_TMP/bad_calls
FS_PID=""

# The bad drive goes before anything else is removed: a hanging mount would hold rm -rf, and
# its callers, for ever.
release_bad_drive() {
  if [ -n "$FS_PID" ]; then kill -9 "$FS_PID" 2>/dev/null || true; fi
  umount -l "$BAD" 2>/dev/null || true
  if [ -n "$FS_PID" ]; then wait "$FS_PID" 2>/dev/null || true; fi
  FS_PID=""
}
trap 'release_bad_drive; cleanup' EXIT

mounted() { awk -v m="$BAD" '$2 == m { found = 1 } END { exit !found }' /proc/mounts; }

# Mounts the bad drive as D. Only /proc/mounts is read to see it there: a look at the drive
# itself would wait on it.
mount_bad_drive() {
  mkdir -p "$BAD"
  /usr/bin/python3 "$(dirname "$0")/../support/bad_drive_fs.py" "$MODE" "$BAD" "$CALLS" \
    >"$E2E_TMP/fs.log" 2>&1 &
  FS_PID=$!
  local deadline=$((SECONDS + PATIENCE))
  until mounted; do
    kill -0 "$FS_PID" 2>/dev/null || fail "the test drive did not mount: $(cat "$E2E_TMP/fs.log")"
    [ $SECONDS -lt $deadline ] || fail "the test drive did not mount within ${PATIENCE}s"
    sleep 0.05
  done
  ln -sfn "$BAD" "$TELMOR_DRIVES/d:"
}

# The program in a session of its own, so that the probes it leaves behind can be found.
start_in_session() {
  (cd "$E2E_TMP/medium" && exec setsid "$BUILD_DIR/telmor-setup" "$@") >"$E2E_TMP/setup.log" 2>&1 &
  SETUP_PID=$!
  SESSION=$SETUP_PID
}

session_processes() { ps -e -o sid=,pid=,stat=,args= | awk -v s="$SESSION" '$1 == s'; }

# No process of the program remains once the bad drive is gone.
expect_no_process_left() {
  release_bad_drive
  local deadline=$((SECONDS + PATIENCE))
  while [ -n "$(session_processes)" ]; do
    [ $SECONDS -lt $deadline ] || fail "processes of the program left: $(session_processes)"
    sleep 0.1
  done
}

# No call reached the bad drive from the program's own process.
expect_main_untouched() {
  if awk -v p="$1" '$1 == p' "$CALLS" | grep -q .; then
    fail "the program's own process called the bad drive: $(awk -v p="$1" '$1 == p' "$CALLS" | head -n3)"
  fi
}

wait_log() {
  local deadline=$((SECONDS + PATIENCE))
  until grep -qF "$1" "$LOG" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the log never said '$1': $(cat "$LOG" 2>/dev/null)"
    sleep 0.05
  done
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

c=$(add_drive C)
add_medium >/dev/null
f=$(add_drive F)
mkdir "$f/WTELMORD"
mount_bad_drive

case $CASE in
  windowed_slow | windowed_hang)
    started=$(now_ms)
    start_in_session --log "$LOG"
    id=$(wait_window "$SETUP_CAPTION")
    shown=$(($(now_ms) - started))
    echo "setup window up after ${shown} ms"
    # The scan gives a drive 2 s; a window that waited for it would come later.
    [ "$shown" -lt 2000 ] || fail "the setup window took ${shown} ms to come up"
    main=$SETUP_PID
    if [ "$MODE" = slow ]; then
      wait_log "drive scan: no answer within 2 s from D:, left out of the proposal"
      wait_log 'drive letter field: "F"'
    fi
    # Escape: at once, during the scan when the drive hangs.
    press "$id" Escape
    expect_exit 0
    [ "$(cut -c21- "$LOG" | tail -n1)" = "end: closed in the setup window, exit status 0" ] ||
      fail "log: $(cat "$LOG")"
    expect_main_untouched "$main"
    [ -s "$CALLS" ] || fail "the scan never asked the bad drive"
    expect_no_process_left
    ;;
  windowed_slow_tab)
    start_in_session --log "$LOG"
    id=$(wait_window "$SETUP_CAPTION")
    press "$id" Tab Tab
    if grep -qF 'drive letter field:' "$LOG"; then
      echo "skipped: the scan ended before the keys were sent (a very slow machine); nothing shown"
      exit 77
    fi
    wait_log 'drive letter field: "F"'
    press "$id" space
    expect_exit 0
    [ "$(cut -c21- "$LOG" | tail -n1)" = "end: closed in the setup window, exit status 0" ] ||
      fail "log: $(cat "$LOG")"
    [ ! -e "$c/WTELMORD" ] || fail "something was installed on C"
    expect_no_process_left
    ;;
  unattended_slow | unattended_hang)
    start_in_session --unattended --drive C --log "$LOG"
    main=$SETUP_PID
    expect_exit 0
    expect_demo_data "$c"
    [ ! -s "$CALLS" ] || fail "the run asked the bad drive, which it does not need: $(head -n3 "$CALLS")"
    head -n1 "$LOG" | grep -q "start: .*(E:\\\\)" || fail "the first log line: $(head -n1 "$LOG")"
    expect_no_process_left
    ;;
  *) fail "unknown case $CASE" ;;
esac
echo "ok: $CASE"
