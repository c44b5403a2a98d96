#!/usr/bin/env bash
# Crash consistency of the backup: telmor-medium backup is killed (SIGKILL) at every one of its
# file operations in turn, and by kill -9 from outside at random moments. After every crash the
# sequence file may only name a set that is whole, and the next backup must succeed. A backup
# that reuses an existing number is killed the same way: the set of that number stays whole, the
# old one or the new one, and every set the restore lists stays whole.
# Usage: crash_e2e.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/crash_loop.sh"
TOOL=$BUILD_DIR/telmor-medium
# A memory file system where there is one: the runs flush their sets to stable storage.
tmp=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
ROOT=$(mktemp -d "$tmp/telmor-crash-XXXXXX")
trap 'rm -rf "$ROOT"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The set the sequence file names must decode whole.
check_named_set() {
  local seq=$ROOT/WTELMORD/ss.dat last
  [ -f "$seq" ] || return 0
  [ "$(stat -c %s "$seq")" -ge 4 ] || return 0
  last=$(od -An -td4 -N4 "$seq" | tr -d ' ')
  [ "$last" -gt 0 ] || return 0
  local name
  name=$(printf 'TMR%05d' "$last")
  "$TOOL" verify "$ROOT/WSICH-TELMORD/$name" >"$ROOT/verify.log" 2>&1 ||
    fail "after $1 the sequence file names $name, which is not whole: $(tail -1 "$ROOT/verify.log")"
}

backup() {
  "$TOOL" backup "$ROOT" >/dev/null 2>&1
}

"$TOOL" demo-data "$ROOT/WTELMORD/TMR" >/dev/null
backup || fail "the first backup failed"

# crash_each_operation WHAT BEFORE CHECK: kills a backup at its operations 1, 2, ... in turn
# until one runs past its last operation; BEFORE runs ahead of each backup, CHECK after it (the
# two helpers below see the three through bash's dynamic scope).
crash_each_operation() {
  local what=$1 before=$2 check=$3
  crash_at_each_operation "the backup$what" killed_backup checked_backup
  echo "killed$what at each of $CRASH_KILLS file operations"
}
killed_backup() {
  $before
  { TELMOR_CRASH_AT_OP=$1 "$TOOL" backup "$ROOT" >/dev/null 2>&1; } 2>/dev/null || CRASH_STATUS=$?
}
checked_backup() { $check "a crash at operation $1$what"; }

crash_each_operation "" true check_named_set

# Some bulk, so that a backup lasts long enough to be hit from outside.
head -c $((19052 * 200)) /dev/urandom >>"$ROOT/WTELMORD/TMR/TEICH.DAT"

for i in $(seq 1 12); do
  "$TOOL" backup "$ROOT" >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true
  check_named_set "kill -9 number $i"
done

backup || fail "the backup after the crashes failed"
check_named_set "the final backup"

# Every set the restore would list (a data file named TMRnnnnn.001) must verify whole.
check_listable_sets() {
  local f
  for f in "$ROOT"/WSICH-TELMORD/TMR[0-9][0-9][0-9][0-9][0-9].001; do
    [ -e "$f" ] || continue
    "$TOOL" verify "${f%.001}" >"$ROOT/verify.log" 2>&1 ||
      fail "after $1 the listed set $(basename "$f") is damaged: $(tail -1 "$ROOT/verify.log")"
  done
}

# A sequence file that starts again at 0 while set 1 exists: each backup reuses number 1, with
# other data than the set it replaces. Later sets are removed and the small demo data come back,
# which keeps the runs short.
rm -f "$ROOT"/WSICH-TELMORD/TMR0000[2-9].* "$ROOT"/WSICH-TELMORD/TMR000[1-9][0-9].*
"$TOOL" demo-data "$ROOT/WTELMORD/TMR" >/dev/null
check_listable_sets "the backups before"

# After a kill of a backup reusing number 1: once the tool's helper has put back what the run
# kept aside, set 1 is there and whole, the old one or the new one; never lost.
set1_whole() {
  local deadline=$((SECONDS + 60))
  while ls "$ROOT"/WSICH-TELMORD | grep -q '^~~TMR'; do
    [ $SECONDS -lt $deadline ] || fail "after $1 the kept files of set 1 stayed for 60 s"
    sleep 0.01
  done
  [ -e "$ROOT/WSICH-TELMORD/TMR00001.001" ] || fail "after $1 set 1 has no data file: $(ls "$ROOT/WSICH-TELMORD")"
  check_listable_sets "$1"
}

# Before each run: the sequence restarts at 0 while set 1 exists, and the data change.
restart_sequence() {
  printf '\0%.0s' $(seq 24) >"$ROOT/WTELMORD/ss.dat"
  if [ ! -e "$ROOT/WSICH-TELMORD/TMR00001.001" ]; then
    backup || fail "no set 1 to reuse"
    printf '\0%.0s' $(seq 24) >"$ROOT/WTELMORD/ss.dat"
  fi
  # Other bytes, the same size: every run has as many operations as the last.
  head -c 608 /dev/urandom | dd of="$ROOT/WTELMORD/TMR/STAMM.DAT" bs=608 count=1 conv=notrunc status=none
}
crash_each_operation " of a backup reusing number 1" restart_sequence set1_whole
echo "ok"
