#!/usr/bin/env bash
# An upgrade of the real telmor-setup that does not succeed leaves the previous installation as
# it was: an older installation on C, a newer medium over it.
# Usage: upgrade_e2e.sh BUILD_DIR CASE [STRIDE]
#   crash             the upgrade killed at its file operations in turn (TELMOR_CRASH_AT_OP; every
#                     STRIDEth, 1 by default);
#                     after each kill --verify finds the old or the new installation whole, and
#                     the next upgrade ends with I32 and the new one
#   full_unattended   C a small tmpfs that holds the old installation and part of the new one:
#                     "Installation abgebrochen", the old installation whole (root only, else 77)
#   full_windows      the same through the setup window, confirmed with Enter as a person does
set -euo pipefail
CASE=$2
STRIDE=${3:-1}
if [ "$CASE" = full_windows ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
[ "$CASE" = full_windows ] || unset DISPLAY
if [ "$CASE" != crash ] && [ "$(id -u)" != 0 ]; then
  echo "skipped: mounting a small tmpfs needs root"
  exit 77
fi
BUILD_DIR=$(cd "$1" && pwd)
MEDIUM_DIR=$BUILD_DIR/medium/demo
SOURCES=$(cd "$(dirname "$0")/../../medium" && pwd)
[ "$CASE" = crash ] && [ -d /dev/shm ] && [ -w /dev/shm ] && E2E_BASE=/dev/shm
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../support/crash_loop.sh"
export TELMOR_ECHO_MESSAGES=1
LOG=$E2E_TMP/run.log

c=$(add_drive C)
MOUNTED=""
trap '[ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null || true; cleanup' EXIT

# make_medium NAME EDIT: the demonstration medium built from a copy of its sources that the
# function EDIT changed (in the current folder); prints the medium's folder.
make_medium() {
  rm -rf "$E2E_TMP/src-$1"
  cp -a "$SOURCES" "$E2E_TMP/src-$1"
  (cd "$E2E_TMP/src-$1" && $2)
  "$BUILD_DIR/telmor-medium" demo --force "$E2E_TMP/$1" "$E2E_TMP/src-$1" >/dev/null ||
    fail "the medium $1 cannot be built"
  echo "$E2E_TMP/$1"
}
# The older version: other program files, another closing text in the catalogue, other documents.
older() {
  local f
  for f in program/*.txt documents/*.txt; do
    [ "$(basename "$f")" = manifest.txt ] || printf 'Version 1.0\n' >>"$f"
  done
  sed -i 's/^T 9610 .*/T 9610 Alte Version/' catalogue.txt
  grep -q '^T 9610 Alte Version$' catalogue.txt || fail "the catalogue source has no T 9610"
}
# The newer version as the demonstration medium has it, with a large last file.
larger() {
  head -c 16000000 /dev/zero | tr '\0' 'x' >program/BIG.DLL.txt
  printf '\\WTELMORD\\BIG.DLL\tBIG.DLL.txt\n' >>program/manifest.txt
}

use_medium() {
  rm -rf "$E2E_TMP/medium"
  MEDIUM_DIR=$1 add_medium >/dev/null
}

# run_unattended [ARGS...]: a run to its end; its status in STATUS.
run_unattended() {
  STATUS=0
  (cd "$E2E_TMP/medium" && exec timeout -k 5 120 "$BUILD_DIR/telmor-setup" --log "$LOG" "$@") \
    >"$E2E_TMP/setup.log" 2>&1 || STATUS=$?
  [ "$STATUS" != 124 ] || fail "the run did not end within 120 s"
}

# The installation's program files with their sums: all but the data folder, the sequence file
# and lock files.
program_tree() {
  (cd "$c/WTELMORD" && find . -path ./TMR -prune -o \( -type f -o -type l \) ! -name .telmor.lock \
    ! -name ss.dat -print | LC_ALL=C sort | while IFS= read -r f; do
    printf '%s %s\n' "$(sha256sum <"$f" | cut -d' ' -f1)" "$f"
  done)
}

install_old() {
  use_medium "$(make_medium old older)"
  run_unattended --unattended --drive C
  [ "$STATUS" = 0 ] || fail "the old installation ended with $STATUS"
  program_tree >"$E2E_TMP/old.tree"
  grep -q ' ./SHA256SUMS$' "$E2E_TMP/old.tree" || fail "the old installation has no record"
}

expect_old_installation() {
  program_tree >"$E2E_TMP/now.tree"
  diff "$E2E_TMP/old.tree" "$E2E_TMP/now.tree" >"$E2E_TMP/tree.diff" ||
    fail "$1: not the old installation: $(tr '\n' ' ' <"$E2E_TMP/tree.diff")"
  run_unattended --verify --drive C
  [ "$STATUS" = 0 ] || fail "$1: --verify says $STATUS: $(cat "$E2E_TMP/setup.log")"
}

expect_rollback_logged() {
  grep -q 'rolled back: put back \\WTELMORD\\TDB\\text.txt' "$LOG" || fail "the log names no file put back"
  grep -q 'the run is rolled back$' "$LOG" || fail "the log says no rollback"
}

case $CASE in
crash)
  install_old
  cp -a "$c" "$E2E_TMP/old_c"
  use_medium "$MEDIUM_DIR"
  run_unattended --unattended --drive C
  [ "$STATUS" = 0 ] || fail "the undisturbed upgrade ended with $STATUS"
  program_tree >"$E2E_TMP/new.tree"
  cmp -s "$E2E_TMP/old.tree" "$E2E_TMP/new.tree" && fail "the two versions install the same files"

  killed_upgrade() {
    rm -rf "$c"
    cp -a "$E2E_TMP/old_c" "$c"
    CRASH_STATUS=0
    { (cd "$E2E_TMP/medium" && exec env TELMOR_CRASH_AT_OP="$1" timeout -k 5 120 "$BUILD_DIR/telmor-setup" \
      --log "$LOG" --unattended --drive C) >"$E2E_TMP/setup.log" 2>&1 || CRASH_STATUS=$?; } 2>/dev/null
  }
  olds=0
  after_kill() {
    if [ "$CRASH_STATUS" = 137 ]; then
      # The next start completes what the kill left: whole, the old version or the new one.
      run_unattended --verify --drive C
      [ "$STATUS" = 0 ] || fail "after a kill at operation $1 --verify says $STATUS: $(cat "$E2E_TMP/setup.log")"
      program_tree >"$E2E_TMP/now.tree"
      if cmp -s "$E2E_TMP/now.tree" "$E2E_TMP/old.tree"; then
        olds=$((olds + 1))
      elif ! cmp -s "$E2E_TMP/now.tree" "$E2E_TMP/new.tree"; then
        diff "$E2E_TMP/old.tree" "$E2E_TMP/now.tree" >"$E2E_TMP/tree.diff" || true
        fail "after a kill at operation $1 the installation is mixed: $(tr '\n' ' ' <"$E2E_TMP/tree.diff")"
      fi
      run_unattended --unattended --drive C
      [ "$STATUS" = 0 ] || fail "the upgrade after a kill at operation $1 ended with $STATUS"
    fi
    program_tree >"$E2E_TMP/now.tree"
    cmp -s "$E2E_TMP/now.tree" "$E2E_TMP/new.tree" || fail "the upgrade after a kill at operation $1 is not whole"
    if find "$c/WTELMORD" -name '~*' | grep -q .; then fail "kept versions or a journal left after $1"; fi
  }
  crash_at_each_operation "the upgrade" killed_upgrade after_kill "$STRIDE"
  [ "$olds" -gt 0 ] || fail "no kill left the old version"
  echo "ok: killed at $CRASH_KILLS operations (every ${STRIDE}th up to $CRASH_LAST); $olds found the old version, the others the new one"
  ;;
full_unattended | full_windows)
  mount -t tmpfs -o size=12m tmpfs "$c"
  MOUNTED=$c
  install_old
  [ "$(df -B1 --output=avail "$c" | tail -n1)" -ge 10000000 ] || fail "the tmpfs leaves less than 10 MB"
  use_medium "$(make_medium new larger)"
  : >"$LOG"
  full='Probleme bei der Installation;Fehler :6/112\WTELMORD\BIG.DLL Bitte wenden Sie sich an KALVEN'
  if [ "$CASE" = full_unattended ]; then
    run_unattended --unattended --drive C
    [ "$STATUS" = 3 ] || fail "the upgrade on a full drive ended with $STATUS"
    grep -qxF "TELMOR-Setup: $full" "$E2E_TMP/setup.log" || fail "no report of the full drive"
    grep -qxF "TELMOR-Setup: Installation abgebrochen" "$E2E_TMP/setup.log" || fail "no Installation abgebrochen"
  else
    start_setup --log "$LOG" --drive C
    press "$(wait_window "$SETUP_CAPTION")" Return
    confirm_message "$full"
    confirm_message "Installation abgebrochen"
    wait_closing_screen
    expect_exit 0
  fi
  expect_old_installation "the upgrade on a full drive"
  expect_rollback_logged
  if find "$c" -name '~*' | grep -q .; then fail "kept versions or a journal left"; fi
  echo "ok ($CASE): the full drive ended the upgrade; the old installation is whole"
  ;;
*) fail "unknown case $CASE" ;;
esac
