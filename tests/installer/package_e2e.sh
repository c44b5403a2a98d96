#!/usr/bin/env bash
# The Debian package: built from this build folder's packaging rules, unpacked into a temporary
# folder with dpkg-deb -x, and the unpacked telmor-setup run unattended (no display) against the
# unpacked medium. Usage: package_e2e.sh BUILD_DIR
set -euo pipefail
unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
MEDIUM_DIR=/nonexistent
source "$(dirname "$0")/../e2e/lib.sh"

(cd "$BUILD_DIR" && cpack -G DEB -B "$E2E_TMP/pkg") >"$E2E_TMP/setup.log" 2>&1 || fail "cpack failed"
deb=$(ls "$E2E_TMP"/pkg/telmor_*.deb)
info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
dep_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root"
# Every shared library the programs load comes from a package the package depends on.
needed=$(readelf -d "$root"/usr/bin/telmor-* | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
grep -q '^libfltk' <<<"$needed" || fail "the unpacked telmor-setup links no FLTK: $needed"
for so in $needed; do
  owners=$(dpkg -S "*/$so" 2>/dev/null | cut -d: -f1 | tr ',' '\n' | sed 's/ //g' | sort -u)
  [ -n "$owners" ] || fail "no package holds $so"
  found=""
  for p in $owners; do grep -qxF "$p" <<<"$dep_names" && found=$p; done
  [ -n "$found" ] || fail "$so ($owners) is not among the dependencies: $depends"
done
for f in usr/bin/telmor-setup usr/bin/telmor-medium usr/share/telmor/medium/d_tmrD.000 \
         usr/share/telmor/medium/TMR00000.001 usr/share/man/man1/telmor-setup.1.gz \
         usr/share/man/man1/telmor-medium.1.gz usr/share/doc/telmor/README.md \
         usr/share/doc/telmor/copyright; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
zcat "$root/usr/share/man/man1/telmor-setup.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page"

# The unpacked medium as drive E, an empty drive C, and the unpacked program.
c=$(add_drive C)
ln -s "$root/usr/share/telmor/medium" "$TELMOR_DRIVES/e:"
status=0
(cd "$root/usr/share/telmor/medium" &&
 exec timeout -k 5 60 "$root/usr/bin/telmor-setup" --unattended --drive C --log "$E2E_TMP/run.log") \
  >"$E2E_TMP/setup.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the unpacked program ended with $status: $(cat "$E2E_TMP/run.log")"
[ -f "$c/WTELMORD/TMR/STAMM.DAT" ] || fail "no data installed"
cmp -s "$c/WTELMORD/TDB/text.txt" "$BUILD_DIR/medium/text.txt" || fail "text.txt differs"
tail -n1 "$E2E_TMP/run.log" | grep -q 'end: installed (I32), exit status 0$' || fail "log end"
echo "ok: $(basename "$deb"), Depends: $depends"
