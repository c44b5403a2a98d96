#!/usr/bin/env bash
# telmor-medium killed (SIGKILL) at each of its file operations in turn, for the commands that
# make temporary files or folders or replace data: after every kill the private temporary folder empties (a
# helper of the tool removes what the run made), no temporary file or half-built medium stays
# beside the output, and a medium is either not there or whole.
# Usage: medium_crash_test.sh TELMOR_MEDIUM
set -u
tool=$1
medium=$(cd "$(dirname "$0")/../../medium" && pwd)
source "$(dirname "$0")/../support/crash_loop.sh"
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/telmor-medium-crash-XXXXXX")
trap 'rm -rf "$work"' EXIT
W=$work/w
export TMPDIR=$work/tmp
mkdir -p "$W" "$TMPDIR"
cd "$W" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}

# What a killed run left: its private temporary folder's entries, and temporary files or
# half-built media beside the output.
leftovers() {
  ls -A "$TMPDIR"
  find "$W" -name '*.tmp-*' -o -name '*.new-*' -o -name '~TMR*' -o -name '~~TMR*' 2>/dev/null
}

# The helper removes all of that right after the kill, while the next check may already look:
# wait until it has, as long as a machine whose cores are both busy may need. Prints what stayed.
leftovers_go() {
  local deadline=$((SECONDS + 60)) left
  until left=$(leftovers) && [ -z "$left" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "$left"
      return 1
    fi
    sleep 0.01
  done
}

"$tool" demo-data root/WTELMORD/TMR >/dev/null || fail "demo-data"
cp -r "$medium" msrc

# Runs "$@" killed at operation 1, 2, ... until a run ends by itself; `check` after every run.
kill_at_each() {
  local check=$1
  shift
  local args=("$@")
  crash_at_each_operation "[$*]" killed_tool checked_tool 1 3000
  echo "[$*] killed at each of $CRASH_KILLS file operations"
}
# The two steps of kill_at_each, which they see through bash's dynamic scope.
killed_tool() {
  { TELMOR_CRASH_AT_OP=$1 "$tool" "${args[@]}" >/dev/null 2>&1; } 2>/dev/null || CRASH_STATUS=$?
}
checked_tool() {
  local left
  left=$(leftovers_go) || fail "[${args[*]}] killed at operation $1 left, after 60 s: $left"
  $check
}

nothing() { :; }
# A medium that is there is whole; one that is not leaves no trace.
medium_whole_or_absent() {
  [ ! -e demo ] && return 0
  "$tool" list demo >/dev/null && "$tool" verify demo/TMR00000 >/dev/null
}

# A backup into a folder, set 0 over a set 0 of other data: after every kill, once the tool's
# helper has cleaned up, the folder holds the old set or the new one, whole, and no temporary
# file. No data file is a failure: the old set was lost.
"$tool" backup root out 5 >/dev/null 2>&1 || fail "backup"
cp -r root other
head -c 608 /dev/urandom >other/WTELMORD/TMR/STAMM.DAT
head -c 19052 /dev/urandom >>other/WTELMORD/TMR/TEICH.DAT  # another directory too
"$tool" backup other old0 0 >/dev/null 2>&1 || fail "backup of other data"
"$tool" backup root new0 0 >/dev/null 2>&1 || fail "backup"
cmp -s old0/TMR00000.001 new0/TMR00000.001 && fail "the two sets are alike"
old_or_new_set() {
  local from ok=1
  case $(ls sets0 | tr '\n' ' ') in
    "TMR00000.001 TMR00000.W01 ")
      for from in old0 new0; do
        cmp -s sets0/TMR00000.001 $from/TMR00000.001 && cmp -s sets0/TMR00000.W01 $from/TMR00000.W01 && ok=0
      done ;;
  esac
  rm -rf sets0
  cp -r old0 sets0
  return $ok
}
cp -r old0 sets0
kill_at_each old_or_new_set backup --force root sets0 0
# Signals from outside at random moments, TERM and KILL, into a backup of some bulk: the same.
cp -r root big
head -c $((19052 * 300)) /dev/urandom >>big/WTELMORD/TMR/TEICH.DAT
rm -rf new0
"$tool" backup big new0 0 >/dev/null 2>&1 || fail "backup of the bulk"
for i in $(seq 1 16); do
  sig=TERM
  [ $((i % 2)) = 0 ] && sig=KILL
  "$tool" backup --force big sets0 0 >/dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
  kill -s $sig "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  left=$(leftovers_go) || fail "backup --force killed by $sig left, after 60 s: $left"
  old_or_new_set || fail "backup --force killed by $sig (run $i): set 0 is neither the old nor the new one: $(ls sets0)"
done
echo "backup --force hit by 16 signals at random moments"
rm -rf big
kill_at_each nothing sets out
# A restore into a new folder: the folder is either gone or holds the whole data (a kill after
# the restore, while the tool ends); a whole one is cleared for the next run.
restored_whole_or_absent() {
  [ ! -e restored ] && return 0
  diff -r -x .telmor.lock root/WTELMORD/TMR restored/WTELMORD/TMR >/dev/null && rm -rf restored
}
kill_at_each restored_whole_or_absent restore out/TMR00005 restored
# A restore over a whole data folder of other data: after every kill a master file stands only
# beside data that are all old or all the set's (the application takes a folder with a master
# file as whole); the old folder comes back for the next run.
mkdir -p old/WTELMORD/TMR
for f in root/WTELMORD/TMR/*; do echo "old ${f##*/}" >"old/WTELMORD/TMR/${f##*/}"; done
master_only_beside_whole_data() {
  local t=forced/WTELMORD/TMR f from=""
  if [ -e "$t/STAMM.DAT" ]; then
    for from in old/WTELMORD/TMR root/WTELMORD/TMR ""; do
      [ -n "$from" ] || return 1
      cmp -s "$t/STAMM.DAT" "$from/STAMM.DAT" && break
    done
    for f in "$from"/*; do cmp -s "$f" "$t/${f##*/}" || return 1; done
  fi
  rm -rf forced
  cp -r old forced
}
cp -r old forced
kill_at_each master_only_beside_whole_data restore --force out/TMR00005 forced
rm -rf demo
kill_at_each medium_whole_or_absent demo demo msrc
echo "ok"
