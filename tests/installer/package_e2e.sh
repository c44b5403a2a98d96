#!/usr/bin/env bash
# The Debian package built by scripts/package.sh (debhelper), unpacked into a temporary folder
# with dpkg-deb -x; its menu entry, metainfo, icons and man pages checked with the tools a
# distribution uses, lintian on the whole package and on the source package (no error, no
# warning, the programs hardened), what the man pages and the README name is in the package, one
# version everywhere, and the examples of the man pages run against the unpacked files from a fresh HOME.
# Usage: package_e2e.sh BUILD_DIR PACKAGE_DIR
set -euo pipefail
unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
MEDIUM_DIR=/nonexistent
source "$(dirname "$0")/../e2e/lib.sh"

deb=$(ls "$2"/telmor_*.deb)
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
         usr/share/doc/telmor/copyright usr/share/doc/telmor/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done

# Man pages: mandoc finds nothing to mend; every exit status a program uses is explained.
for page in telmor-setup telmor-medium; do
  man=$root/usr/share/man/man1/$page.1.gz
  lint=$(zcat "$man" | mandoc -Tlint -W style 2>&1) || true
  [ -z "$lint" ] || fail "mandoc on $page.1: $lint"
  for section in SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
    zcat "$man" | grep -q "^\.SH $section\$" || fail "$page.1 has no $section"
  done
done
exit_statuses() { zcat "$root/usr/share/man/man1/$1.1.gz" | sed -n '/^\.SH EXIT STATUS/,/^\.SH/p' | sed -n 's/^\.B \([0-9]\)$/\1/p' | tr -d '\n'; }
[ "$(exit_statuses telmor-setup)" = 0123 ] || fail "telmor-setup.1 explains the statuses $(exit_statuses telmor-setup)"
[ "$(exit_statuses telmor-medium)" = 012 ] || fail "telmor-medium.1 explains the statuses $(exit_statuses telmor-medium)"
zcat "$root/usr/share/man/man1/telmor-medium.1.gz" | grep -q '^\.BR help ' || fail "telmor-medium.1 lacks help"
# Every file or folder below /usr a man page names is in the package (the menu entry, the medium;
# a backup set is named without the extensions of its files).
named=$(zcat "$root"/usr/share/man/man1/telmor-*.1.gz | grep -o '/usr/[^ ]*' | sed 's/\\-/-/g; s/[.,;)]*$//' | sort -u)
[ -n "$named" ] || fail "the man pages name no installed file"
for path in $named; do
  [ -e "$root$path" ] || compgen -G "$root$path.*" >/dev/null || fail "a man page names $path, which the package lacks"
done

# The README's links lead to files of the package, beside it in /usr/share/doc/telmor.
doc=$root/usr/share/doc/telmor
links=$(grep -oE '\]\([^)#]+\)' "$doc/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*://' | sort -u)
[ "$(wc -l <<<"$links")" -ge 8 ] || fail "the README links only: $links"
for link in $links; do
  [ -e "$doc/$link" ] || fail "the installed README links $link, which the package lacks"
done

# One version: the package's, the programs', the man pages' and the metainfo's newest release.
version=$(sed -n 's/^ Version: //p' <<<"$info")
for program in telmor-setup telmor-medium; do
  [ "$("$root/usr/bin/$program" --version | head -n1)" = "$program (telmor) $version" ] ||
    fail "$program --version: $("$root/usr/bin/$program" --version | head -n1), the package $version"
  zcat "$root/usr/share/man/man1/$program.1.gz" | head -n1 | grep -qF "\"telmor $version\"" ||
    fail "$program.1: $(zcat "$root/usr/share/man/man1/$program.1.gz" | head -n1), the package $version"
done

# The menu entry, its icon in every size, and the metainfo.
desktop=$root/usr/share/applications/de.telmor.setup.desktop
desktop-file-validate "$desktop" >"$E2E_TMP/validate" 2>&1 || fail "desktop-file-validate: $(cat "$E2E_TMP/validate")"
[ ! -s "$E2E_TMP/validate" ] || fail "desktop-file-validate: $(cat "$E2E_TMP/validate")"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = telmor-setup ] && [ -x "$root/usr/bin/telmor-setup" ] || fail "Exec=$(entry Exec)"
[ -f "$root$(entry Path)/d_tmrD.000" ] || fail "Path=$(entry Path) is not the installed medium"
[ "$(entry Terminal)" = false ] || fail "Terminal=$(entry Terminal)"
# The class every window carries (the window test reads it from a shown window).
[ "$(entry StartupWMClass)" = TELMOR-Setup ] || fail "StartupWMClass=$(entry StartupWMClass)"
icon=$(entry Icon)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file "$png")"
done
metainfo=$root/usr/share/metainfo/de.telmor.setup.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$E2E_TMP/validate" 2>&1 || fail "appstreamcli: $(cat "$E2E_TMP/validate")"
# The component's id names the desktop file, and the metainfo names a home page and a screenshot.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ -n "$id" ] && [ "$desktop" = "$root/usr/share/applications/$id.desktop" ] || fail "the component $id, the desktop file $desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q '<url type="homepage">https://' "$metainfo" || fail "the metainfo names no home page"
grep -q '<image>https://.*\.png</image>' "$metainfo" || fail "the metainfo names no screenshot"
newest=$(grep -m1 -o '<release version="[^"]*"' "$metainfo")
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release: $newest, the package $version"

# Hardened programs, and lintian finds nothing (overrides only where it errs).
for program in telmor-setup telmor-medium; do
  bin=$root/usr/bin/$program
  dynamic=$(readelf -d "$bin") segments=$(readelf -lW "$bin") symbols=$(readelf --dyn-syms -W "$bin")
  grep -Eq '\(FLAGS(_1)?\).*\bNOW\b' <<<"$dynamic" || fail "$program is not bound at once (-z now)"
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO segment"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -Eq '__[a-z]+_chk(@|$)' <<<"$symbols" || fail "$program has no fortified calls"
done
lintian --no-cfg --fail-on error,warning --display-level '>=info' "$deb" >"$E2E_TMP/lintian" 2>&1 ||
  fail "lintian: $(cat "$E2E_TMP/lintian")"
if grep -E '^[EW]: ' "$E2E_TMP/lintian"; then fail "lintian: $(cat "$E2E_TMP/lintian")"; fi
# Every override still meets the false positive it is there for.
if grep -E 'unused-override|mismatched-override' "$E2E_TMP/lintian"; then fail "lintian overrides"; fi
# The source package as well.
dsc=$(ls "$2"/telmor_*.dsc)
lintian --no-cfg --fail-on error,warning --display-level '>=info' "$dsc" >"$E2E_TMP/lintian" 2>&1 ||
  fail "lintian on the source: $(cat "$E2E_TMP/lintian")"
if grep -E '^[EW]: ' "$E2E_TMP/lintian"; then fail "lintian on the source: $(cat "$E2E_TMP/lintian")"; fi

# The man pages' examples, run as written (installed paths pointing into the unpacked package)
# from a fresh HOME with the default drive table; the window example needs a display and is left.
examples() {
  zcat "$1" | awk '/^\.SH EXAMPLES/ {on = 1; next} /^\.SH/ {on = 0}
                   on && /^\.EX/ {ex = 1; next} on && /^\.EE/ {ex = 0; next} on && ex {print}' |
    sed -e 's/\\-/-/g' -e ':a' -e '/\\e$/{N;s/\\e\n *//;ba}'
}
# The default table lies in XDG_DATA_HOME when it is absolute (HOME alone does not move it).
export HOME=$E2E_TMP/home XDG_DATA_HOME=$E2E_TMP/home/.local/share
mkdir -p "$HOME"
unset TELMOR_DRIVES
ran=0
for page in telmor-setup telmor-medium; do
  while read -r line; do
    case $line in telmor-setup*) [[ $line == *--unattended* ]] || continue ;; esac
    line=${line//\/usr\/share/$root/usr/share}
    (cd "$HOME" && PATH=$root/usr/bin:$PATH timeout -k 5 60 bash -c "$line") >"$E2E_TMP/example.out" 2>&1 ||
      fail "the example '$line' failed: $(cat "$E2E_TMP/example.out")"
    ran=$((ran + 1))
  done < <(examples "$root/usr/share/man/man1/$page.1.gz")
done
[ "$ran" -ge 6 ] || fail "only $ran examples ran"
c=$HOME/.local/share/telmor/drive_c
[ -f "$c/WTELMORD/TMR/STAMM.DAT" ] || fail "the example installed no data"
cmp -s "$c/WTELMORD/TDB/text.txt" "$BUILD_DIR/medium/text.txt" || fail "text.txt differs"
tail -n1 "$HOME/telmor-setup.log" | grep -q 'end: installed (I32), exit status 0$' || fail "log end"
"$root/usr/bin/telmor-medium" verify "$HOME/telmor-backups/TMR00000" >/dev/null || fail "the example backup"
echo "ok: $(basename "$deb"), Depends: $depends"
