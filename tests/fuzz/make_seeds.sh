#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/) from the tools of a
# build: a small installation archive, the compiled catalogue, small backup sets, sequence
# records and old-version data for the conversion. Usage: make_seeds.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: make_seeds.sh BUILD_DIR}" && pwd)
medium_tool=$build/telmor-medium
[ -x "$medium_tool" ] || { echo "no $medium_tool: build telmor-medium first" >&2; exit 1; }
corpus=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$corpus"/{fuzz_extract,fuzz_catalogue,fuzz_restore,fuzz_sequence,fuzz_conversion}

# Little-endian 32-bit integer as raw bytes.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
zeros() { head -c "$1" /dev/zero; }

# Catalogue: the medium's catalogue compiled.
"$medium_tool" catalogue "$src/medium/catalogue.txt" "$work/text.txt" >/dev/null
cp "$work/text.txt" "$corpus/fuzz_catalogue/catalogue"

# Archive: the catalogue first, then two small files; directory and stream back to back.
printf 'payload of a small program file\n' > "$work/prog.txt"
head -c 20000 /dev/urandom > "$work/two_chunks.bin"
printf '%s\t%s\n' '\WTELMORD\TDB\text.txt' "$work/text.txt" \
  '\WTELMORD\TMR\prog.txt' "$work/prog.txt" \
  '\WTELMORD\BILDER\two.bin' "$work/two_chunks.bin" > "$work/manifest"
mkdir -p "$work/archive"
"$medium_tool" pack "$work/manifest" "$work/archive" >/dev/null
cat "$work/archive/d_tmrD.000" "$work/archive/d_tmrD.dat" > "$corpus/fuzz_extract/small_archive"
printf '%s\t%s\n' '\WTELMORD\TDB\text.txt' "$work/text.txt" > "$work/manifest1"
mkdir -p "$work/archive1"
"$medium_tool" pack "$work/manifest1" "$work/archive1" >/dev/null
cat "$work/archive1/d_tmrD.000" "$work/archive1/d_tmrD.dat" > "$corpus/fuzz_extract/catalogue_only"

# Backup sets of data folders with few records: every required file present, most of them empty.
"$medium_tool" demo-data "$work/demo" >/dev/null
demo_tmr=$work/demo
make_set() {  # name, then the files that keep their first record
  local name=$1; shift
  local root=$work/set_$name
  mkdir -p "$root/WTELMORD/TMR"
  for f in STAMM.DAT TEICH.DAT HALLE.DAT BRUT.DAT FUTTER.DAT KALK.DAT PP.DAT ERRTEXT.DAT; do
    : > "$root/WTELMORD/TMR/$f"
  done
  for f in "$@"; do
    local size
    case $f in STAMM.DAT) size=608 ;; PP.DAT) size=1198 ;; ERRTEXT.DAT) size=266 ;; esac
    local from
    from=$(find "$demo_tmr" -maxdepth 1 -iname "$f" | head -n 1)
    if [ -n "$from" ]; then head -c "$size" "$from" > "$root/WTELMORD/TMR/$f"; else zeros "$size" > "$root/WTELMORD/TMR/$f"; fi
  done
  "$medium_tool" backup "$root" "$work/out_$name" 1 >/dev/null 2>&1
  cat "$work/out_$name/TMR00001.W01" "$work/out_$name/TMR00001.001" > "$corpus/fuzz_restore/$name"
}
make_set master_only STAMM.DAT
make_set master_and_pp STAMM.DAT PP.DAT

# Sequence files: fresh, in the middle, at the wrap, and a record that is too short.
zeros 24 > "$corpus/fuzz_sequence/fresh"
{ le32 41; le32 1000; le32 2000; le32 3000; le32 4000; le32 5000; } > "$corpus/fuzz_sequence/middle"
{ le32 9998; zeros 20; } > "$corpus/fuzz_sequence/wrap"
zeros 10 > "$corpus/fuzz_sequence/short"

# Conversion: a "1.1" master, the pp record, then five control bytes and the yearly bodies.
stamm=$(find "$demo_tmr" -maxdepth 1 -iname stamm.dat | head -n 1)
pp=$(find "$demo_tmr" -maxdepth 1 -iname pp.dat | head -n 1)
conversion_seed() {  # name, version text, control bytes (printf escapes)
  {
    head -c 134 "$stamm"
    printf "\\x$(printf %02x ${#2})%s" "$2"
    zeros $((4 - ${#2}))
    tail -c +140 "$stamm" | head -c $((608 - 139))
    head -c 1198 "$pp"
    printf "$3"
    printf 'yearly bodies: a few bytes per file, repeated to fill the records.'
  } > "$corpus/fuzz_conversion/$1"
}
conversion_seed v1_1 "1.1" '\x02\x01\x21\x00\x03'
conversion_seed v1_3 "1.3" '\x01\x01\x01\x01\x01'
conversion_seed v2_0 "2.0" '\x00\x00\x00\x00\x00'
conversion_seed v2_01 "2.01" '\x01\x01\x01\x01\x01'
conversion_seed unknown "0.9" '\x01\x01\x01\x01\x01'

ls -l "$corpus"/*/
