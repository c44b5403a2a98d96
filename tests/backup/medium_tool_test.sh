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
# A set 0 stored under lower-case names (as another system may have copied it) is replaced, not
# joined by a second pair of files.
mkdir "$work/lower"
cp "$work/good.001" "$work/lower/tmr00000.001"
printf 'old directory' > "$work/lower/tmr00000.w01"
"$tool" backup --force "$work/root" "$work/lower" 0 >/dev/null 2>&1 || fail "backup --force over lower-case names"
[ "$(ls "$work/lower")" = "$(printf 'tmr00000.001\ntmr00000.w01')" ] || fail "files after --force: $(ls "$work/lower")"
"$tool" verify "$work/lower/TMR00000" | grep -q "whole, 8 files" || fail "the replaced set is not whole"
[ "$("$tool" sets "$work/lower" | grep -c '^    0 ')" = 1 ] || fail "set 0 is listed more than once"
echo "ok"
