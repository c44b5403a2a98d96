#!/usr/bin/env bash
# The bytes of a backup set stay as they were: of two data folders, telmor-medium backup writes
# set 0 and set 7 into a folder of their own and the application's own backup writes set 1 into
# WSICH-TELMORD; every .001 and .W01 must carry the SHA-256 that fixtures/backup_bytes.sha256
# holds, taken from the sets an earlier build wrote of the same data. The data: the demonstration
# data, and the same grown to several megabytes (many read and write runs) with a record cut
# short at the end of PP.DAT and ERRTEXT.DAT missing. The folder written from is only read.
# Usage: backup_bytes_test.sh TELMOR_MEDIUM [--print]   (--print prints the sums instead)
set -euo pipefail
tool=$1
expected=$(cd "$(dirname "$0")" && pwd)/fixtures/backup_bytes.sha256
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$tool" demo-data "$work/demo/WTELMORD/TMR" >/dev/null || fail "demo-data"
mkdir -p "$work/grown/WTELMORD/TMR"
for f in "$work"/demo/WTELMORD/TMR/*; do
  name=${f##*/}
  case $name in
    ERRTEXT.DAT) ;;
    STAMM.DAT) cp "$f" "$work/grown/WTELMORD/TMR/" ;;
    *) cat "$f" "$f" "$f" "$f" >"$work/grown/WTELMORD/TMR/$name" ;;
  esac
done
head -c 100 /dev/zero | tr '\0' 'x' >>"$work/grown/WTELMORD/TMR/PP.DAT"

# sums CASE FOLDER BASE: the sum lines of BASE.001 and BASE.W01, named after CASE.
sums() {
  local ext
  for ext in 001 W01; do
    [ -f "$2/$3.$ext" ] || fail "$1: no $3.$ext in $2"
    echo "$(sha256sum <"$2/$3.$ext" | cut -d' ' -f1)  $1.$ext"
  done
}

for data in demo grown; do
  before=$(cd "$work/$data" && find . -type f -exec sha256sum {} + | sort)
  for number in 0 7; do
    "$tool" backup "$work/$data" "$work/out-$data-$number" "$number" >/dev/null 2>&1 ||
      fail "backup of $data as set $number"
    sums "$data" "$work/out-$data-$number" "$(printf 'TMR%05d' "$number")" >"$work/$data-$number.sums"
  done
  [ "$(cd "$work/$data" && find . -type f -exec sha256sum {} + | sort)" = "$before" ] ||
    fail "the backups of $data wrote into the folder they read"
  cp -r "$work/$data" "$work/in-place-$data"
  "$tool" backup "$work/in-place-$data" >/dev/null 2>&1 || fail "the application's backup of $data"
  sums "$data" "$work/in-place-$data/WSICH-TELMORD" TMR00001 >"$work/$data-in-place.sums"
done

# A data file larger than the memory the backups may use (sparse: records of zeros) is read
# where it lies, never held whole: both backups run in 250 MB of address space.
mkdir -p "$work/big/WTELMORD/TMR"
cp "$work"/demo/WTELMORD/TMR/* "$work/big/WTELMORD/TMR/"
truncate -s $((19052 * 21000)) "$work/big/WTELMORD/TMR/TEICH.DAT"
# AddressSanitizer reserves far more address space than that: under it the backups run unlimited.
limit=(ulimit -v 250000)
if grep -q __asan_init < <(nm "$tool" 2>/dev/null); then limit=(true); fi
("${limit[@]}" && "$tool" backup "$work/big" "$work/out-big" 0) >"$work/big.log" 2>&1 ||
  fail "backup SRC OUT of a 400 MB data file in 250 MB: $(cat "$work/big.log")"
("${limit[@]}" && "$tool" backup "$work/big") >"$work/big.log" 2>&1 ||
  fail "backup ROOT of a 400 MB data file in 250 MB: $(cat "$work/big.log")"
cmp -s "$work/out-big/TMR00000.001" "$work/big/WSICH-TELMORD/TMR00001.001" ||
  fail "the two backups of the large data file differ"

if [ "${2:-}" = --print ]; then
  cat "$work"/demo-0.sums "$work"/grown-0.sums
  exit 0
fi
for way in 0 7 in-place; do
  actual=$(cat "$work/demo-$way.sums" "$work/grown-$way.sums")
  [ "$actual" = "$(cat "$expected")" ] ||
    fail "the sets written as $way differ from the fixture:"$'\n'"$(diff "$expected" - <<<"$actual")"
done
echo "ok"
