#!/usr/bin/env bash
# telmor-medium run with mistaken and hostile arguments. Each row: the exit status, a pattern of
# what the output must say, the one path the run may change ("-": none) and the arguments. Around
# every run a snapshot of the whole work folder shows that nothing else changed, the private
# temporary folder is empty afterwards, and no message is printed without its text.
# Usage: medium_hostile_test.sh TELMOR_MEDIUM
set -u
tool=$1
medium=$(cd "$(dirname "$0")/../../medium" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
W=$work/w
export TMPDIR=$work/tmp
mkdir -p "$W" "$TMPDIR"
cd "$W" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Type, mode, size, link target and content of everything below W, except the allowed path.
snapshot() {
  local keep=$1
  find "$W" -mindepth 1 \( -path "$W/$keep" -o -path "$W/$keep/*" \) -prune -o \
       -printf '%P %y %m %s %l\n' | sort
  find "$W" -mindepth 1 \( -path "$W/$keep" -o -path "$W/$keep/*" \) -prune -o \
       -type f -print0 | sort -z | xargs -0r md5sum
}

row() {
  local status=$1 gist=$2 may_change=$3
  shift 3
  local before after out got=0
  before=$(snapshot "$may_change")
  out=$(timeout 60 "$tool" "$@" 2>&1) || got=$?
  after=$(snapshot "$may_change")
  [ "$got" = "$status" ] || fail "[$*] ended with $got, not $status: $out"
  grep -Eq -- "$gist" <<<"$out" || fail "[$*] does not say /$gist/: $out"
  if grep -Eq '\([0-9]+\): *$|^: ' <<<"$out"; then fail "[$*] printed a message without text: $out"; fi
  [ "$before" = "$after" ] || fail "[$*] changed files outside $may_change: $(diff <(echo "$before") <(echo "$after") | head -5)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "[$*] left $(ls -A "$TMPDIR") in the temporary folder"
}

# Fixtures: a data drive without ERRTEXT.DAT (so a backup that wrote into it would show), a
# backup folder with set 0 and a name with "S" in the tenth place, a folder of unrelated files,
# a plain file, a FIFO, a victim behind a planted link.
"$tool" demo-data src/WTELMORD/TMR >/dev/null || { echo "FAIL: demo-data"; exit 1; }
rm src/WTELMORD/TMR/ERRTEXT.DAT
"$tool" backup src backups 0 >/dev/null 2>&1 || { echo "FAIL: first backup"; exit 1; }
printf 'x' > backups/TMR00003.S01
mkdir precious empty dir
echo "keep me" > precious/notes.txt
echo "plain" > file.txt
echo "victim" > victim.txt
mkfifo fifo
mkdir medium-src
cp -r "$medium" msrc
"$tool" catalogue msrc/catalogue.txt medium-src/text.txt >/dev/null
printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\a.exe\ta.bin\n' > medium-src/manifest.txt
echo "program" > medium-src/a.bin
for source in /dev/zero ../fifo ../dir; do
  name=$(basename "$source")
  printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\x.exe\t%s\n' "$source" > "medium-src/$name.txt"
done
mkdir planted
ln -s ../victim.txt planted/d_tmrD.dat.tmp
ln -s ../victim.txt planted/d_tmrD.dat
chmod -R a-w src

# 1. demo checks its inputs before it touches anything and replaces only what it may
row 1 'not a folder of medium sources' - demo precious /nonexistent
row 1 'not a folder of medium sources' - demo . /nonexistent
row 1 'precious is not empty; --force' - demo precious
row 1 'exists and is not a folder' - demo file.txt
row 1 'symbolic link' - demo planted/d_tmrD.dat
row 1 'lie in' - demo --force "$W" "$W/msrc"
row 0 'medium written to' empty demo empty msrc
row 0 'medium written to' fresh demo fresh msrc
# 2. a name with S in the tenth place is reported, not an abort
row 0 'Programmfehler Nr\. 201' - sets backups
# 3. numbers are digits only, in range, and do not name an existing set without --force
for n in abc 7x 1e3 0x10 -1 +1 10000 '' ' 5'; do
  row 1 'digits and lie in 0\.\.9999, not "' - backup src backups "$n"
done
row 1 'already holds set TMR00000 \(--force' - backup src backups 0
row 1 'unknown option --frce' - backup --frce src backups 0
# 4. messages come with their words; 8. the source is only read (it lacks ERRTEXT.DAT and is
# read-only, and the snapshot covers it)
# (Set 0 is written by the engine as set 1 in a folder of the tool's own: its message names 1.)
row 0 'Die Datensicherung Nr\. 1 .*wurde erstellt' out8 backup src out8
row 0 'Die Datensicherung Nr\. 1 .*wurde erstellt' backups backup --force src backups 0
[ -f out8/TMR00000.001 ] && [ -f out8/TMR00000.W01 ] && [ ! -e out8/TMR00001.001 ] ||
  fail "backup src out8 did not write set TMR00000"
# 5. missing folders and files, folders for files, unknown commands
row 1 'sets: missing: no such folder' - sets missing
row 1 'file.txt is not a folder' - sets file.txt
row 1 'no such set' - verify missing/TMR00000
row 1 'no such set' - verify backups/TMR00009.W01
row 1 'cannot read dir: is a folder' - catalogue --list dir
row 1 'cannot read dir: is a folder' - catalogue dir out.txt
row 1 'line 2: cannot read .*dir: is a folder' - pack medium-src/dir.txt packed
row 1 'unknown command "bogus"' - bogus
row 1 'holds no folder WTELMORD' - backup precious
# 6. no exception escapes, no endless read
row 1 'file.txt is not a folder' - demo-data file.txt
row 1 'line 2: cannot read /dev/zero: is not a regular file' - pack medium-src/zero.txt packed
row 1 'line 2: cannot read .*fifo: is not a regular file' - pack medium-src/fifo.txt packed
# 7. planted links in the output folder are replaced, not written through
row 0 '2 files' planted pack medium-src/manifest.txt planted
[ -f planted/d_tmrD.dat ] && [ ! -L planted/d_tmrD.dat ] || fail "d_tmrD.dat is still a link"
# 10. help on one command
row 0 'SET is the set.s directory file \(TMR[0-9]+\.W01\).*' - help verify
row 0 'example:' - help sets
row 1 'unknown command "nonsense"' - help nonsense

# The demonstration medium took the empty folder's place whole.
"$tool" verify empty/TMR00000 >/dev/null || fail "the medium in empty/ holds no whole set"
"$tool" list fresh >/dev/null || fail "the medium in fresh/ holds no whole archive"
# The forced backup wrote over set 0; the numbered one went to the new folder.
"$tool" verify backups/TMR00000 >/dev/null || fail "set 0 after --force is not whole"
"$tool" verify out8/TMR00000 >/dev/null || fail "the set of a read-only source is not whole"
[ "$failures" = 0 ] || exit 1
echo "ok"
