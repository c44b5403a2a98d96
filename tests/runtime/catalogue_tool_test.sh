#!/bin/bash
# telmor-medium catalogue: compiles the shipped source, lists the file back, refuses a broken
# source with the line named and leaves no output file behind.
# Usage: catalogue_tool_test.sh TELMOR_MEDIUM SOURCE_DIR
set -u
tool=$1
src=$2/medium/catalogue.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" catalogue "$src" "$tmp/text.txt" || fail "the shipped catalogue does not compile"
size=$(stat -c %s "$tmp/text.txt")
[ $((size % 94)) -eq 0 ] || fail "text.txt is $size bytes, not whole 94-byte records"
records=$(grep -c '^[EFHIKTU] ' "$src")
[ $((size / 94)) -eq "$records" ] || fail "$((size / 94)) records for $records source lines"

"$tool" catalogue --list "$tmp/text.txt" > "$tmp/listed.txt" || fail "--list failed"
grep '^[EFHIKTU] ' "$src" | diff - "$tmp/listed.txt" > /dev/null || fail "listing differs from the source"
"$tool" catalogue "$tmp/listed.txt" "$tmp/again.txt" || fail "the listing does not compile"
cmp -s "$tmp/text.txt" "$tmp/again.txt" || fail "compiling the listing gives another file"

printf 'E 1 e\nF 1 f\nH 1 h\nI 1 %s\nK 1 k\nT 1 t\nU 1 u\n' "$(printf 'x%.0s' $(seq 91))" > "$tmp/long.txt"
msg=$("$tool" catalogue "$tmp/long.txt" "$tmp/long.out" 2>&1) && fail "a 91-byte text was accepted"
case "$msg" in *"line 4:"*) ;; *) fail "message does not name line 4: $msg" ;; esac
[ -z "$(find "$tmp" -name 'long.out*')" ] || fail "output written for a refused source"

printf 'E 1 e\n' > "$tmp/part.bin"; head -c 50 /dev/zero >> "$tmp/part.bin"
"$tool" catalogue --list "$tmp/part.bin" > /dev/null 2>&1 && fail "a partial record was not reported"
"$tool" catalogue "$tmp/missing.txt" "$tmp/x" 2>/dev/null && fail "a missing source was accepted"
echo "ok"
