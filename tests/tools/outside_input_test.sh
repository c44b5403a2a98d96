#!/usr/bin/env bash
# The real programs given hostile outside input: a backup of a data folder whose files are links
# or FIFOs, a start folder whose drive path is longer than 255 characters, files far larger than
# their formats allow under a memory limit, and the medium maker's default sources.
# Usage: outside_input_test.sh BUILD_DIR SOURCE_DIR CASE
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
CASE=$3
tool=$BUILD/telmor-medium
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case $CASE in
  # The backup copies the files in the data folder, never what a link there names (root backing
  # up a user's folder would hand the user /etc/shadow), and refuses FIFOs without waiting.
  backup_links)
    secret=/etc/shadow
    [ -r "$secret" ] || { secret=$work/secret; echo "secret line" >"$secret"; }
    # In the folder of a backup by the application itself (in place) and by a copy (--force).
    #    ERRTEXT.DAT or STAMM.DAT   status  set written
    rows="plain                       0       yes
link                        1       no
dangling                    1       no
fifo                        0       yes
master_link                 1       no"
    for mode in copy in_place; do
      while read -r what want_status want_set; do
        rm -rf src out
        "$tool" demo-data src/WTELMORD/TMR >/dev/null
        case $what in
          link) ln -sfn "$secret" src/WTELMORD/TMR/ERRTEXT.DAT ;;
          dangling) ln -sfn "$work/nothing" src/WTELMORD/TMR/ERRTEXT.DAT ;;
          fifo) rm -f src/WTELMORD/TMR/ERRTEXT.DAT; mkfifo src/WTELMORD/TMR/ERRTEXT.DAT ;;
          master_link) mv src/WTELMORD/TMR/STAMM.DAT "$work/stamm"; ln -s "$work/stamm" src/WTELMORD/TMR/STAMM.DAT ;;
        esac
        status=0
        if [ $mode = copy ]; then
          mkdir out
          timeout 60 "$tool" backup --force src out 0 >"$work/log" 2>&1 || status=$?
          sets=$(ls out)
        else
          [ "$what" = fifo ] && continue  # the application's engine refuses it like a link
          timeout 60 "$tool" backup src >"$work/log" 2>&1 || status=$?
          sets=$(ls src/WSICH-TELMORD 2>/dev/null || true)
        fi
        [ "$status" = "$want_status" ] || fail "[$mode $what] ended with $status: $(cat "$work/log")"
        if [ "$want_set" = yes ]; then
          grep -q '^TMR0000[01]\.001$' <<<"$sets" || fail "[$mode $what] no set: $sets $(cat "$work/log")"
        else
          grep -q '^TMR0000' <<<"$sets" && fail "[$mode $what] a set was written: $sets"
        fi
        if [ -n "$sets" ] && [ -r "$secret" ]; then
          grep -rqaF "$(head -c 20 "$secret")" out src/WSICH-TELMORD 2>/dev/null && fail "[$mode $what] the set holds the secret"
        fi
        case $what in link | dangling) [ -L src/WTELMORD/TMR/ERRTEXT.DAT ] || fail "[$mode $what] the link was replaced" ;; esac
      done <<<"$rows"
    done
    ;;

  # A medium folder whose drive path is longer than source_dir holds: refused at the start,
  # naming the folder, before anything is written; the cut name would lead to the folder beside.
  long_start_folder)
    mkdir -p drives target
    ln -s "$work/target" drives/d:
    ln -s "$work/e" drives/e:
    part=$(printf 'm%.0s' {1..60})
    deep=$work/e/$part/$part/$part/$part/$part
    mkdir -p "$deep"
    cp -a "$BUILD/medium/demo/." "$deep/"
    # What the cut path names: the first 254 characters after "E:\".
    status=0
    (cd "$deep" && env -u DISPLAY TELMOR_DRIVES="$work/drives" TELMOR_LOCK_DIR="$work/locks" \
      timeout 60 "$BUILD/telmor-setup" --unattended --drive D) >"$work/log" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "ended with $status: $(cat "$work/log")"
    grep -q "länger als 255 Zeichen" "$work/log" || fail "no message: $(cat "$work/log")"
    grep -qF "$deep" "$work/log" || fail "the folder is not named: $(cat "$work/log")"
    [ -z "$(ls -A target)" ] || fail "the refused run wrote: $(ls -A target)"
    ;;

  # Files far larger than their formats allow: refused or walked with bounded memory.
  memory)
    limit=$((300 * 1024 * 1024))
    truncate -s 600M big.txt
    status=0
    prlimit --as=$limit "$tool" catalogue --list big.txt >"$work/log" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "catalogue --list of 600 MB ended with $status: $(head -c 300 "$work/log")"
    grep -q 'at most 5000 records' "$work/log" || fail "catalogue --list: $(head -c 300 "$work/log")"
    [ "$(wc -l <"$work/log")" -lt 5 ] || fail "catalogue --list printed $(wc -l <"$work/log") lines"
    mkdir big
    cp "$BUILD/medium/demo/d_tmrD.000" big/
    cp "$BUILD/medium/demo/d_tmrD.dat" big/
    truncate -s 1G big/d_tmrD.dat
    truncate -s 600M big/d_tmrD.000
    status=0
    prlimit --as=$limit "$tool" list big >"$work/log" 2>&1 || status=$?
    [ "$status" -le 1 ] || fail "list of 1 GB ended with $status: $(head -c 300 "$work/log")"
    grep -q 'bytes after the last chunk' "$work/log" || fail "list: $(head -c 300 "$work/log")"
    ;;

  # The medium maker reads the installed medium sources unless given others, never the
  # builder's checkout: the binary holds no path of it.
  installed_sources)
    status=0
    "$tool" demo out >"$work/log" 2>&1 || status=$?
    if [ -d "$(sed -n 's/.*: \(\/.*\) is not a folder of medium sources/\1/p' "$work/log")" ]; then
      echo "the installed sources are present; only the binary is checked"
    else
      [ "$status" = 1 ] || fail "demo without sources ended with $status: $(cat "$work/log")"
      grep -q 'share/telmor/medium-sources is not a folder of medium sources' "$work/log" ||
        fail "demo without sources: $(cat "$work/log")"
    fi
    grep -qF "$SOURCE" "$work/log" && fail "demo names the source folder: $(cat "$work/log")"
    "$tool" demo --help >"$work/help" 2>&1 || true
    grep -qF "$SOURCE" "$work/help" && fail "the help names the source folder"
    objcopy -O binary --only-section=.rodata "$tool" rodata
    grep -qaF "$SOURCE" rodata && fail "the binary's constants hold $SOURCE"
    ;;
  *) fail "unknown case $CASE" ;;
esac
[ "$failures" = 0 ] || exit 1
echo ok
