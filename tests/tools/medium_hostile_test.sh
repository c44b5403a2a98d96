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

# Type, mode, size, link target and content of everything below W, except the allowed path and
# the empty lock file that a run leaves in a folder it locked.
snapshot() {
  local keep=$1
  find "$W" -mindepth 1 \( -path "$W/$keep" -o -path "$W/$keep/*" -o -name .telmor.lock \) -prune -o \
       -printf '%P %y %m %s %l\n' | sort
  find "$W" -mindepth 1 \( -path "$W/$keep" -o -path "$W/$keep/*" -o -name .telmor.lock \) -prune -o \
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
# Sets for the restore: directory files too short and all 0xFF, a data file cut short, one all
# 0xFF (whole in size, no block decodes), a directory file alone, a set under another name.
mkdir damaged part
mkdir part/WTELMORD
printf 'not a set directory' > damaged/TMR00001.W01
cp backups/TMR00000.001 damaged/TMR00001.001
head -c "$(stat -c %s backups/TMR00000.W01)" /dev/zero | tr '\0' '\377' > damaged/TMR00006.W01
cp backups/TMR00000.001 damaged/TMR00006.001
cp backups/TMR00000.W01 damaged/TMR00002.W01
head -c 100 backups/TMR00000.001 > damaged/TMR00002.001
cp backups/TMR00000.W01 damaged/TMR00004.W01
head -c "$(stat -c %s backups/TMR00000.001)" /dev/zero | tr '\0' '\377' > damaged/TMR00004.001
cp backups/TMR00000.W01 damaged/TMR00005.W01
cp backups/TMR00000.W01 damaged/set.W01
cp backups/TMR00000.001 damaged/set.001
# Sets whose sizes are right but that the restore refuses: an entry named with the temporary
# mark (~EICH.DAT), a master file of another record size (609), two entries naming one file
# (TEICH.DAT and teich.dat); and a data folder that holds data already.
for n in 7 8 10; do
  cp backups/TMR00000.W01 "damaged/TMR000$(printf %02d $n).W01"
  cp backups/TMR00000.001 "damaged/TMR000$(printf %02d $n).001"
done
printf '~' | dd of=damaged/TMR00007.W01 bs=1 seek=72 conv=notrunc status=none
printf '\x61\x02' | dd of=damaged/TMR00008.W01 bs=1 seek=52 conv=notrunc status=none
printf 'teich.dat' | dd of=damaged/TMR00010.W01 bs=1 seek=120 conv=notrunc status=none
"$tool" demo-data have/WTELMORD/TMR >/dev/null || { echo "FAIL: demo-data"; exit 1; }
chmod -R a-w src

# 1. demo checks its inputs before it touches anything and replaces only what it may
row 1 'not a folder of medium sources' - demo precious /nonexistent
row 1 'not a folder of medium sources' - demo . /nonexistent
row 1 'precious is not empty; --force' - demo precious "$medium"
row 1 'exists and is not a folder' - demo file.txt "$medium"
row 1 'symbolic link' - demo planted/d_tmrD.dat "$medium"
row 1 'lie in' - demo --force "$W" "$W/msrc"
row 0 'medium written to' empty demo empty msrc
# --force replaces an empty folder or a medium, nothing else: not a folder of someone's files,
# not a medium with a file of someone's beside it.
row 1 'precious holds notes.txt, which is not a file of a medium; --force replaces only' - demo --force precious msrc
cp -r empty medium_plus && echo "keep me" >medium_plus/notes.txt
row 1 'medium_plus holds notes.txt, which is not a file of a medium' - demo --force medium_plus msrc
row 0 'medium written to' empty demo --force empty msrc
row 0 'medium written to' fresh demo fresh msrc
# 2. a name with S in the tenth place is reported, not an abort
row 0 'Programmfehler Nr\. 201' - sets backups
# 3. numbers are digits only, in range, and do not name an existing set without --force
for n in abc 7x 1e3 0x10 +1 10000 '' ' 5'; do
  row 1 'digits and lie in 0\.\.9999, not "' - backup src backups "$n"
done
row 1 'digits and lie in 0\.\.9999, not "-1"' - backup src backups -- -1
row 2 "unknown option '-1'" - backup src backups -1
row 1 'already holds set TMR00000 \(--force' - backup src backups 0
row 2 "unknown option '--frce'" - backup --frce src backups 0
# 4. messages come with their words; 8. the source is only read (it lacks ERRTEXT.DAT and is
# read-only, and the snapshot covers it)
# (Set 0 is written by the engine as set 1 on a drive of the tool's own: the tool says what it
# wrote, not the engine's message about that set 1.)
row 0 '^TMR00000 written to out8$' out8 backup src out8
row 0 '^TMR00000 written to backups$' backups backup --force src backups 0
if "$tool" backup --force src backups 0 2>&1 | grep -q 'Datensicherung Nr'; then
  fail "backup printed the engine's message about its own drive"
fi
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
row 2 "unknown command 'bogus'" - bogus
row 1 'holds no folder WTELMORD' - backup precious
# 6. no exception escapes, no endless read
row 1 'file.txt is not a folder' - demo-data file.txt
row 1 'line 2: cannot read /dev/zero: is not a regular file' - pack medium-src/zero.txt packed
row 1 'line 2: cannot read .*fifo: is not a regular file' - pack medium-src/fifo.txt packed
# 7. planted links in the output folder are replaced, not written through
row 0 '2 files' planted pack medium-src/manifest.txt planted
[ -f planted/d_tmrD.dat ] && [ ! -L planted/d_tmrD.dat ] || fail "d_tmrD.dat is still a link"
# 11. restore: the set and the target are checked before anything is written; a failed restore
# takes the folders it made away again
row 1 'no such set' - restore missing/TMR00000 r
row 1 'no such set' - restore backups/TMR00009 r
row 1 'TMR00001 is damaged: directory file too short' - restore damaged/TMR00001 r
row 1 'TMR00006 is damaged: directory does not describe a set' - restore damaged/TMR00006 r
row 1 'TMR00002 is damaged: data file cut short' - restore damaged/TMR00002.001 r
row 1 'TMR00005 is damaged: no data file' - restore damaged/TMR00005.W01 r
row 1 'a set is named TMR and a number' - restore damaged/set r
row 1 'file.txt is not a folder' - restore backups/TMR00000 file.txt
row 1 'fifo is not a folder' - restore backups/TMR00000 fifo
row 1 'holds files already \(--force' - restore backups/TMR00000 src
# Every block and name is checked as the restore checks it before anything is written: verify
# and restore agree, and a refused restore leaves the target as it was.
while IFS='|' read -r set why; do
  row 1 "$set: damaged: $why" - verify "damaged/$set"
  row 1 "$set is damaged: $why" - restore "damaged/$set" r
  row 1 "$set is damaged: $why" - restore "damaged/$set" part
  row 1 "$set is damaged: $why" - restore --force "damaged/$set" have
done <<'SETS'
TMR00004|\\WTELMORD\\TMR\\STAMM\.DAT: block 1 does not decode
TMR00007|~EICH\.DAT: a name beginning with ~
TMR00008|STAMM\.DAT: record size 609, not 608
TMR00010|teich\.dat: named twice
SETS
[ ! -e part/WTELMORD/TMR ] || fail "a refused restore left part/WTELMORD/TMR"
row 2 'usage: telmor-medium restore' - restore backups/TMR00000
row 2 "unknown option '--frce'" - restore --frce backups/TMR00000 r
row 0 'TMR00000 restored into' r restore backups/TMR00000 r
# No list file of the set choice stays (the sequence file is the restore's own).
[ "$(ls r/WTELMORD | tr '\n' ' ')" = "TMR ss.dat " ] || fail "the restore left $(ls r/WTELMORD) in r/WTELMORD"
# The round trip: every data file comes back byte for byte; the set holds the missing optional
# ERRTEXT.DAT as an empty file.
same_as_source() {
  local f
  for f in src/WTELMORD/TMR/*; do cmp -s "$f" "r/WTELMORD/TMR/${f##*/}" || return 1; done
  [ "$(ls r/WTELMORD/TMR)" = "$( (ls src/WTELMORD/TMR; echo ERRTEXT.DAT) | sort)" ] &&
    [ ! -s r/WTELMORD/TMR/ERRTEXT.DAT ]
}
same_as_source || fail "the restored data differ from the source"
echo changed > r/WTELMORD/TMR/STAMM.DAT
row 0 'TMR00000 restored into' r restore --force backups/TMR00000.W01 r
same_as_source || fail "--force did not write the set over the data"
# 10. help on one command
row 0 'SET is the set.s directory file \(TMR[0-9]+\.W01\).*' - help verify
row 0 'example:' - help sets
row 0 'telmor-medium restore backups/TMR00003 ' - help restore
row 2 "unknown command 'nonsense'" - help nonsense

# The demonstration medium took the empty folder's place whole.
"$tool" verify empty/TMR00000 >/dev/null || fail "the medium in empty/ holds no whole set"
"$tool" list fresh >/dev/null || fail "the medium in fresh/ holds no whole archive"
# The forced backup wrote over set 0; the numbered one went to the new folder.
"$tool" verify backups/TMR00000 >/dev/null || fail "set 0 after --force is not whole"
"$tool" verify out8/TMR00000 >/dev/null || fail "the set of a read-only source is not whole"
[ "$failures" = 0 ] || exit 1
echo "ok"
