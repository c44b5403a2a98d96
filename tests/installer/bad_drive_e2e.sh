#!/usr/bin/env bash
# A drive that answers slowly (2 s a call) or never, as a network mount whose server is far away
# or gone, in the drive table beside the drives a run needs, or as the medium or the target.
# Usage: bad_drive_e2e.sh BUILD_DIR CASE
#   windowed_slow  the setup window is up at once; the proposal follows without the slow drive,
#                  which the log names; Escape then ends the run with status 0
#   windowed_hang  the same with a drive that never answers, Escape pressed while the scan runs
#   windowed_slow_tab
#                  Tab Tab to "Abbrechen" while the scan waits on the slow drive: the proposal
#                  that follows leaves the focus there, and Space ends the run, nothing installed
#   windowed_slow_enter
#                  Enter at once, while the scan waits on the slow drive: the run waits for the
#                  proposal (F, which holds the installation) and installs there, nothing on C
#   windowed_slow_typed
#                  a letter typed and Enter at once: the run waits for the scan and installs on
#                  the typed drive, the proposal left out
#   unattended_slow, unattended_hang
#                  --unattended --drive C installs without a single call reaching the bad drive
#   unattended_hang_below
#                  two drives whose folders lie inside the silent mount: the start names the
#                  medium's drive and installs, the program's own process never asks them
#   unattended_hang_medium
#                  the medium's reads never answer: the run ends by itself (status 1) naming the
#                  drive, its log ended; the next start of the user is not refused as a second copy
#   unattended_hang_target
#                  --drive C with C silent: "Installation abgebrochen" naming the drive, status 3,
#                  the log ended, twice (the first run leaves no guard taken); once the drive is
#                  back, the next start installs there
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
# its callers, for ever. The drive first answers every call still waiting (a caller in the
# kernel takes no signal before), then its server goes and the mount with it.
release_bad_drive() {
  touch "$CALLS.release" 2>/dev/null || true
  if [ -n "$FS_PID" ]; then kill -9 "$FS_PID" 2>/dev/null || true; fi
  fusermount -u -z "$BAD" 2>/dev/null || umount -l "$BAD" 2>/dev/null || true
  if [ -n "$FS_PID" ]; then wait "$FS_PID" 2>/dev/null || true; fi
  FS_PID=""
}
trap 'release_bad_drive; cleanup' EXIT

mounted() { awk -v m="$BAD" '$2 == m { found = 1 } END { exit !found }' /proc/mounts; }

# mount_bad_drive LETTER [SOURCE]: mounts the bad drive and makes it drive LETTER (with SOURCE:
# that folder as it is, its reads never answering). Only /proc/mounts is read to see it there:
# a look at the drive itself would wait on it.
mount_bad_drive() {
  mkdir -p "$BAD"
  /usr/bin/python3 "$(dirname "$0")/../support/bad_drive_fs.py" "$MODE" "$BAD" "$CALLS" ${2:+"$2"} \
    >"$E2E_TMP/fs.log" 2>&1 &
  FS_PID=$!
  local deadline=$((SECONDS + PATIENCE))
  until mounted; do
    kill -0 "$FS_PID" 2>/dev/null || fail "the test drive did not mount: $(cat "$E2E_TMP/fs.log")"
    [ $SECONDS -lt $deadline ] || fail "the test drive did not mount within ${PATIENCE}s"
    sleep 0.05
  done
  # ln -f would look at the drive to see whether the old link names the same file.
  rm -f "$TELMOR_DRIVES/${1,,}:"
  ln -s "$BAD" "$TELMOR_DRIVES/${1,,}:"
}

# The program in a session of its own, so that the probes it leaves behind can be found.
start_in_session() {
  (cd "${MEDIUM_AT:-$E2E_TMP/medium}" && exec setsid "$BUILD_DIR/telmor-setup" "$@") >"$E2E_TMP/setup.log" 2>&1 &
  SETUP_PID=$!
  SESSIONS="${SESSIONS:-} $SETUP_PID"
}

# The processes of every run started so far.
session_processes() {
  ps -e -o sid=,pid=,stat=,args= | awk -v s="$SESSIONS" 'BEGIN { n = split(s, l, " "); for (i = 1; i <= n; i++) in_run[l[i]] = 1 } $1 in in_run'
}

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

# The log's last line, without its time.
expect_log_end() {
  [ "$(cut -c21- "$LOG" | tail -n1)" = "end: $1" ] || fail "the log's end: $(cat "$LOG")"
}

c=$(add_drive C)
add_medium >/dev/null
f=$(add_drive F)
mkdir "$f/WTELMORD"
case $CASE in
  unattended_hang_medium)
    MODE=hang_reads
    mount_bad_drive E "$E2E_TMP/medium"
    MEDIUM_AT=$BAD
    ;;
  unattended_hang_target) mount_bad_drive C ;;
  unattended_hang_below)
    mount_bad_drive D
    # Drives whose folders lie inside the silent mount: only a look at the mount tells where
    # their links lead.
    ln -sfn "$BAD/WTELMORD" "$TELMOR_DRIVES/g:"
    ln -sfn "$BAD/WSICH-TELMORD" "$TELMOR_DRIVES/h:"
    ;;
  *) mount_bad_drive D ;;
esac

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
  windowed_slow_enter | windowed_slow_typed)
    start_in_session --log "$LOG"
    id=$(wait_window "$SETUP_CAPTION")
    main=$SETUP_PID
    if [ "$CASE" = windowed_slow_enter ]; then
      press "$id" Return
    else
      type_text "$id" c
      press "$id" Return
    fi
    if grep -qF 'drive letter field:' "$LOG"; then
      echo "skipped: the scan ended before the keys were sent (a very slow machine); nothing shown"
      exit 77
    fi
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    expect_log_end "installed (I32), exit status 0"
    if [ "$CASE" = windowed_slow_enter ]; then
      grep -qF 'drive letter field: "F"' "$LOG" || fail "no proposal before the run: $(cat "$LOG")"
      expect_demo_data "$f"
      [ ! -e "$c/WTELMORD" ] || fail "installed on C, which nobody proposed"
    else
      grep -qF "drive proposal left out: a letter was typed" "$LOG" || fail "the proposal was not left out: $(cat "$LOG")"
      expect_demo_data "$c"
      [ ! -e "$f/WTELMORD/TMR" ] || fail "installed on F, not on the typed drive C"
    fi
    expect_main_untouched "$main"
    expect_no_process_left
    ;;
  unattended_hang_below)
    start_in_session --unattended --drive C --log "$LOG"
    main=$SETUP_PID
    expect_exit 0
    expect_demo_data "$c"
    head -n1 "$LOG" | grep -q "start: .*(E:\\\\)" || fail "the first log line: $(head -n1 "$LOG")"
    expect_main_untouched "$main"
    expect_no_process_left
    ;;
  unattended_hang_medium)
    for run in first next; do
      start_in_session --unattended --drive C --log "$LOG"
      main=$SETUP_PID
      # Ends by itself: the medium's drive gets the scan's bound, and no more.
      expect_exit 1
      grep -qF "Das Laufwerk E antwortet nicht (Installationsmedium in E:\\)" "$LOG" ||
        fail "the $run run did not name the silent drive: $(cat "$LOG")"
      grep -qF "läuft bereits" "$LOG" && fail "the $run run was refused as a second copy: $(cat "$LOG")"
      expect_log_end "start refused, exit status 1"
      # The program's own process finds its way to the medium's folder, but never reads there.
      if awk -v p="$main" '$1 == p && $2 == "read"' "$CALLS" | grep -q .; then
        fail "the program's own process read from the silent medium"
      fi
      [ ! -e "$c/WTELMORD" ] || fail "something was installed on C"
      : >"$LOG"
    done
    # The user's next start from a medium that answers installs.
    ln -sfn "$E2E_TMP/medium" "$TELMOR_DRIVES/e:"
    MEDIUM_AT=$E2E_TMP/medium
    start_in_session --unattended --drive C --log "$LOG"
    expect_exit 0
    expect_demo_data "$c"
    expect_no_process_left
    ;;
  unattended_hang_target)
    for run in first next; do
      start_in_session --unattended --drive C --log "$LOG"
      main=$SETUP_PID
      expect_exit 3
      grep -qF "Das Laufwerk C antwortet nicht." "$LOG" || fail "the $run run did not name the silent target: $(cat "$LOG")"
      grep -qF "Installation abgebrochen" "$LOG" || fail "no 'Installation abgebrochen' in the $run run: $(cat "$LOG")"
      grep -qF "läuft bereits" "$LOG" && fail "the $run run was refused as a second copy: $(cat "$LOG")"
      expect_log_end "Installation abgebrochen, exit status 3"
      expect_main_untouched "$main"
      : >"$LOG"
    done
    [ -s "$CALLS" ] || fail "the silent target was never looked at"
    # Once the drive is back, the user's next start installs there.
    expect_no_process_left
    rm -f "$TELMOR_DRIVES/c:"
    ln -s "$c" "$TELMOR_DRIVES/c:"
    start_in_session --unattended --drive C --log "$LOG"
    expect_exit 0
    expect_demo_data "$c"
    ;;
  *) fail "unknown case $CASE" ;;
esac
echo "ok: $CASE"
