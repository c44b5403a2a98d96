#!/usr/bin/env bash
# The medium maker takes the installation lock on every folder it writes into (an installation's
# in its folder WTELMORD, as the setup does). A command whose
# folder is locked (by a setup, here flock(1) on the folder's lock file as the setup takes it, or by
# another run of the tool) is refused with status 1, the folder named, nothing changed; two
# restores into one root at once never leave a mix of two sets, and a run that says "restored"
# leaves a whole set with its master file.
# Usage: medium_lock_test.sh TELMOR_MEDIUM MEDIUM_SOURCES
set -u
tool=$1
sources=$2
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/telmor-medium-lock-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}

# Two sets of different data, with some bulk so that a restore takes a while.
"$tool" demo-data a/WTELMORD/TMR >/dev/null || fail "demo-data"
cp -r a b
head -c $((19052 * 150)) /dev/urandom >>a/WTELMORD/TMR/TEICH.DAT
head -c $((19052 * 150)) /dev/urandom >>b/WTELMORD/TMR/TEICH.DAT
head -c 608 /dev/urandom >b/WTELMORD/TMR/STAMM.DAT
"$tool" backup a sets 1 >/dev/null || fail "backup of a"
# A folder the tool made for the caller holds what was asked for, no lock file; one that was
# there keeps the lock file, as an installation's folder does.
[ ! -e a/WTELMORD/TMR/.telmor.lock ] || fail "demo-data left its lock file in the folder it made"
[ ! -e sets/.telmor.lock ] || fail "backup left its lock file in the folder it made"
"$tool" backup b sets 2 >/dev/null || fail "backup of b"
[ -e sets/.telmor.lock ] || fail "backup took no lock in a folder that was there"

# Which set's data the root's data folder holds whole, with its master file: a, b or "mixed".
holds() {
  local from f
  for from in a b; do
    for f in $from/WTELMORD/TMR/*; do cmp -s "$f" "$1/WTELMORD/TMR/${f##*/}" || continue 2; done
    echo $from
    return
  done
  echo mixed
}

# Snapshot of a folder: names, sizes and contents.
snapshot() { (cd "$1" && find . -type f ! -name .telmor.lock -exec md5sum {} + | sort); }

# hold FOLDER: the lock a setup takes, held by this shell on descriptor 9 until release.
hold() {
  exec 9>>"$1/.telmor.lock"
  flock -n 9 || fail "the lock on $1 was not taken"
}
release() { exec 9<&-; }

# Every writing command, refused while its folder is locked: command | folder locked.
"$tool" restore sets/TMR00001 root >/dev/null || fail "restore into a new root"
mkdir -p out && "$tool" backup a out 1 >/dev/null || fail "backup into out"
"$tool" demo medium "$sources" >/dev/null || fail "demo"
while IFS='|' read -r what folder; do
  before=$(snapshot "$folder")
  hold "$folder"
  status=0
  # shellcheck disable=SC2086
  "$tool" $what >out.log 2>err.log 9<&- || status=$?
  release
  [ "$status" = 1 ] || fail "[$what] while $folder is locked: status $status"
  grep -qF "$folder is in use" err.log || fail "[$what] does not name $folder: $(cat err.log)"
  [ "$(snapshot "$folder")" = "$before" ] || fail "[$what] changed $folder while it was locked"
done <<ROWS
restore --force sets/TMR00002 root|root/WTELMORD
backup root|root/WTELMORD
backup --force a out 1|out
backup b out 2|out
demo-data root/WTELMORD/TMR|root/WTELMORD/TMR
demo --force medium $sources|medium
ROWS
echo "locked folders refused"

# Two restores of different sets into one root at once, many times: the root holds one set whole;
# every run that said "restored" ended before the other one wrote, or was alone.
for round in $(seq 1 12); do
  "$tool" restore --force sets/TMR00001 root >ra.out 2>ra.err &
  pa=$!
  "$tool" restore --force sets/TMR00002 root >rb.out 2>rb.err &
  pb=$!
  sa=0 sb=0
  wait $pa || sa=$?
  wait $pb || sb=$?
  got=$(holds root)
  [ "$got" != mixed ] || fail "round $round: the data folder holds a mix of the two sets ($sa, $sb)"
  for r in "a $sa ra" "b $sb rb"; do
    set -- $r
    if [ "$2" = 0 ]; then
      grep -q restored "$3.out" || fail "round $round: status 0 without 'restored'"
    else
      [ "$2" = 1 ] || fail "round $round: status $2"
      grep -qF "root/WTELMORD is in use" "$3.err" || fail "round $round: refused for another reason: $(cat "$3.err")"
    fi
  done
  [ "$sa" = 0 ] || [ "$sb" = 0 ] || fail "round $round: both restores refused"
  # A single winner's set is what the folder holds.
  if [ "$sa" = 0 ] && [ "$sb" != 0 ]; then [ "$got" = a ] || fail "round $round: a said restored, root holds $got"; fi
  if [ "$sb" = 0 ] && [ "$sa" != 0 ]; then [ "$got" = b ] || fail "round $round: b said restored, root holds $got"; fi
done
echo "ok"
