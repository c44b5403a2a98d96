#!/bin/sh
# telmor-medium backup / sets / verify on a small data folder: a whole set verifies, a spoiled
# block, a cut data file and a directory that climbs out of the data folder do not; a set
# replaced with --force is replaced whatever the letter case of its old names.
set -eu
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/WTELMORD/TMR" "$work/out"
for spec in STAMM.DAT:608:3 TEICH.DAT:19052:2 HALLE.DAT:4042:4 BRUT.DAT:1682:0 \
            FUTTER.DAT:4902:1 KALK.DAT:2942:5 PP.DAT:1198:9 ERRTEXT.DAT:266:7; do
  name=${spec%%:*}; size=$(echo "$spec" | cut -d: -f2); count=${spec##*:}
  head -c $((size * count)) /dev/urandom > "$work/root/WTELMORD/TMR/$name"
done
fail() { echo "FAIL: $*"; exit 1; }

"$tool" backup "$work/root" "$work/out" 2>/dev/null | grep -q "TMR00000 written" || fail "backup"
"$tool" verify "$work/out/TMR00000" | grep -q "whole, 8 files" || fail "verify of a whole set"
"$tool" verify "$work/out/TMR00000" | grep -q "PP.DAT .*records 9" || fail "record count"
"$tool" sets "$work/out" | grep -q "^    0 .*8 files STAMM.DAT" || fail "sets"

cp "$work/out/TMR00000.001" "$work/good.001"
# The first block of TEICH.DAT starts behind STAMM.DAT's single block: claim 65535 items.
printf '\377\377' | dd of="$work/out/TMR00000.001" bs=1 seek=20480 conv=notrunc 2>/dev/null
if "$tool" verify "$work/out/TMR00000.001" >/dev/null; then fail "spoiled block accepted"; fi

head -c 30000 "$work/good.001" > "$work/out/TMR00000.001"
if "$tool" verify "$work/out/TMR00000" >/dev/null; then fail "cut data file accepted"; fi

cp "$work/good.001" "$work/out/TMR00000.001"
# Entry 1's path becomes \WTELMORD\TMR\..\STAMM (same length byte area, new text).
printf '\026\\WTELMORD\\TMR\\..\\STAMM' | dd of="$work/out/TMR00000.W01" bs=1 seek=9 conv=notrunc 2>/dev/null
if "$tool" verify "$work/out/TMR00000" >/dev/null; then fail "escaping path accepted"; fi
# Names that differ only in letter case: the maker and the program's engine meet the same one,
# the first in byte order, whichever was made first. Tmr holds one master record, tmr five.
for order in "Tmr tmr" "tmr Tmr"; do
  rm -rf "$work/case" "$work/case-out"
  for folder in $order; do
    count=1; [ "$folder" = tmr ] && count=5
    mkdir -p "$work/case/WTELMORD/$folder"
    for spec in STAMM.DAT:608:$count TEICH.DAT:19052:1 HALLE.DAT:4042:1 BRUT.DAT:1682:1 \
                FUTTER.DAT:4902:1 KALK.DAT:2942:1 PP.DAT:1198:1; do
      name=${spec%%:*}; size=$(echo "$spec" | cut -d: -f2); n=${spec##*:}
      head -c $((size * n)) /dev/urandom > "$work/case/WTELMORD/$folder/$name"
    done
  done
  "$tool" backup "$work/case" "$work/case-out" 2>/dev/null | grep -q "TMR00000 written" || fail "backup ($order)"
  "$tool" verify "$work/case-out/TMR00000" | grep -q "STAMM.DAT .*records 1\b" ||
    fail "the maker took the other data folder ($order)"
  "$tool" backup "$work/case" 2>/dev/null | grep -q "written" || fail "backup in place ($order)"
  "$tool" verify "$work/case/WSICH-TELMORD/TMR00001" | grep -q "STAMM.DAT .*records 1\b" ||
    fail "the program took the other data folder ($order)"
  # A spoiled set beside the whole one, its names in other letter case.
  head -c 100 /dev/urandom > "$work/case-out/tmr00000.w01"
  cp "$work/case-out/TMR00000.001" "$work/case-out/tmr00000.001"
  "$tool" verify "$work/case-out/Tmr00000" >/dev/null || fail "the maker took the spoiled set ($order)"
done
# A set 0 stored under lower-case names (as another system may have copied it) is replaced, not
# joined by a second pair of files.
mkdir "$work/lower"
cp "$work/good.001" "$work/lower/tmr00000.001"
printf 'old directory' > "$work/lower/tmr00000.w01"
"$tool" backup --force "$work/root" "$work/lower" 0 >/dev/null 2>&1 || fail "backup --force over lower-case names"
[ "$(ls "$work/lower")" = "$(printf 'tmr00000.001\ntmr00000.w01')" ] || fail "files after --force: $(ls "$work/lower")"
"$tool" verify "$work/lower/TMR00000" | grep -q "whole, 8 files" || fail "the replaced set is not whole"
[ "$("$tool" sets "$work/lower" | grep -c '^    0 ')" = 1 ] || fail "set 0 is listed more than once"

# 1001 sets, set 0 the newest by date though first by name: the 1000 newest are listed, and
# stderr says one older set was left out.
mkdir "$work/many"
for n in $(seq 1 1000); do : >"$work/many/$(printf 'TMR%05d.001' "$n")"; done
touch -d '2020-01-01 00:00:00' "$work/many"/TMR*.001
touch -d '2020-01-01 00:00:01' "$work/many/TMR00002.001"
"$tool" backup "$work/root" "$work/many" 0 >/dev/null 2>&1 || fail "backup beside 1000 sets"
"$tool" sets "$work/many" >"$work/many.out" 2>"$work/many.err"
[ "$(grep -c '^ *[0-9]\{1,5\}  ' "$work/many.out")" = 1000 ] || fail "sets of 1001: $(grep -c '^ *[0-9]' "$work/many.out") rows"
grep -q "^    0 .*8 files STAMM.DAT" "$work/many.out" || fail "the newest set is not listed"
grep -q "^    2 " "$work/many.out" || fail "the second newest set is not listed"
grep -q "1 older sets .* left out" "$work/many.err" || fail "nothing said of the set left out: $(cat "$work/many.err")"
echo "ok"
