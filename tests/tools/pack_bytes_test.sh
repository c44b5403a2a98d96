#!/usr/bin/env bash
# telmor-medium pack writes the chunk stream byte for byte: each file cut into chunks of 16,384
# bytes with a shorter last one, each behind its two-byte length (little-endian), in manifest
# order; an empty file takes no chunk. A pack that fails on a later file leaves the archive that
# was there, and no temporary file beside it.
# Usage: pack_bytes_test.sh TELMOR_MEDIUM CATALOGUE
set -euo pipefail
tool=$1
catalogue=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
cd "$work"
cp "$catalogue" text.txt
head -c 40000 <(yes 'Karpfen Forelle Zander') >three.bin  # 16384 + 16384 + 7232
head -c 16384 <(yes 'Schleie') >one.bin                     # exactly one full chunk
: >empty.bin
mkfifo fifo.bin
printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\THREE.BIN\tthree.bin\n' >manifest.txt
printf '\\WTELMORD\\EMPTY.BIN\tempty.bin\n\\WTELMORD\\ONE.BIN\tone.bin\n' >>manifest.txt

/usr/bin/python3 - text.txt three.bin empty.bin one.bin >expected.dat <<'PY'
import struct, sys
out = sys.stdout.buffer
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    for pos in range(0, len(data), 16384):
        piece = data[pos:pos + 16384]
        out.write(struct.pack("<H", len(piece)) + piece)
PY

"$tool" pack manifest.txt out >/dev/null || fail "pack of a sound manifest failed"
cmp out/d_tmrD.dat expected.dat || fail "the chunk stream differs from the files' bytes"
listing=$("$tool" list out) || fail "list of the packed archive failed: $listing"
for row in 'THREE.BIN +40000 bytes +3 chunks' 'EMPTY.BIN +0 bytes +0 chunks' 'ONE.BIN +16384 bytes +1 chunks'; do
  grep -Eq "$row" <<<"$listing" || fail "the directory does not say $row: $listing"
done

cp out/d_tmrD.dat before.dat
printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\THREE.BIN\tthree.bin\n' >broken.txt
printf '\\WTELMORD\\FIFO.BIN\tfifo.bin\n' >>broken.txt
if "$tool" pack broken.txt out >/dev/null 2>&1; then fail "pack of a fifo succeeded"; fi
cmp out/d_tmrD.dat before.dat || fail "a failed pack changed the archive that was there"
leftovers=$(find out -name '*.tmp-*')
[ -z "$leftovers" ] || fail "a failed pack left $leftovers"
echo "pack bytes: ok"
