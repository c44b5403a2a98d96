#!/usr/bin/env bash
# Trusted media and known installations, with the real programs and the real sha256sum and
# minisign: the medium maker's lists and its check, a table of damaged or falsely signed media
# refused at start with nothing created (unattended and with windows), and --verify, --repair
# and --uninstall of an installation, also from another medium.
# Usage: medium_trust_e2e.sh BUILD_DIR CASE
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
CASE=$2
if [ "$CASE" = refused_windowed ]; then
  if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
else
  unset DISPLAY
fi
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/../e2e/lib.sh"
export TELMOR_ECHO_MESSAGES=1
# No key is trusted unless a case sets one up.
export TELMOR_TRUSTED_KEYS=$E2E_TMP/keys
LOG=$E2E_TMP/run.log
OUT=$E2E_TMP/setup.log
MEDIUM=$E2E_TMP/medium

# Every file and folder of every drive but the medium, with sizes.
drives_snapshot() { find -L "$E2E_TMP"/drive_* -printf '%P %y %s\n' 2>/dev/null | sort; }

# new_key NAME: a minisign key pair without a password, made by minisign itself.
new_key() {
  minisign -G -W -p "$E2E_TMP/$1.pub" -s "$E2E_TMP/$1.sec" >/dev/null || fail "minisign -G"
}
# sign KEYNAME [TRUSTED COMMENT]: SHA256SUMS of the medium signed by minisign.
sign() {
  minisign -S -s "$E2E_TMP/$1.sec" -m "$MEDIUM/SHA256SUMS" -t "${2:-TELMOR demo medium}" >/dev/null ||
    fail "minisign -S"
}
trust() {
  mkdir -p "$TELMOR_TRUSTED_KEYS"
  cp "$E2E_TMP/$1.pub" "$TELMOR_TRUSTED_KEYS/$1.pub"
}

# run_unattended ARGS...: the setup from the medium's root without a display; leaves STATUS.
run_unattended() {
  STATUS=0
  (cd "$MEDIUM" && exec timeout -k 5 60 "$BUILD_DIR/telmor-setup" "$@") >"$OUT" 2>"$E2E_TMP/err" || STATUS=$?
  cat "$E2E_TMP/err" >>"$OUT"
  [ "$STATUS" != 124 ] && [ "$STATUS" != 137 ] || fail "the run did not end within 60 s"
}

# damage CASE: the copied medium changed as the case says; prints the file the refusal names.
damage() {
  local f
  case $1 in
    byte:*)
      f=${1#byte:}
      printf '\xa5' | dd of="$MEDIUM/$f" bs=1 seek=$(($(stat -c %s "$MEDIUM/$f") / 2)) conv=notrunc status=none
      echo "$f"
      ;;
    removed) rm "$MEDIUM/d_tmrD.dat" && echo d_tmrD.dat ;;
    added)
      # The example set on a medium whose list does not name it.
      grep -v 'TMR00000\.W01$' "$MEDIUM/SHA256SUMS" >"$E2E_TMP/list" && cp "$E2E_TMP/list" "$MEDIUM/SHA256SUMS"
      echo TMR00000.W01
      ;;
    list_line)
      sed -i '1s/^./0/; 1s/^0\(.*\)/f\1/' "$MEDIUM/SHA256SUMS"
      head -n1 "$MEDIUM/SHA256SUMS" | cut -c67-
      ;;
    list_broken) printf 'kein Listeneintrag\n' >>"$MEDIUM/SHA256SUMS" && echo SHA256SUMS ;;
    other_key) trust vendor && sign stranger && echo SHA256SUMS.minisig ;;
    comment)
      trust vendor && sign vendor
      sed -i '3s/.*/trusted comment: TELMOR demo medium, approved/' "$MEDIUM/SHA256SUMS.minisig"
      echo SHA256SUMS.minisig
      ;;
    unsigned) trust vendor && echo SHA256SUMS.minisig ;;
    unlisted_keyed) trust vendor && rm "$MEDIUM/SHA256SUMS" && echo SHA256SUMS ;;
  esac
}

table_cases() {
  cut -c67- "$MEDIUM_DIR/SHA256SUMS" | sed 's/^/byte:/'
  echo removed added list_line list_broken other_key comment unsigned unlisted_keyed | tr ' ' '\n'
}

fresh_medium() {
  rm -rf "$MEDIUM" "$TELMOR_TRUSTED_KEYS"
  add_medium >/dev/null
}

c=$(add_drive C)
d=$(add_drive D)

case $CASE in
  tools)
    # Every medium the tool makes passes sha256sum -c; check agrees, with and without a key.
    (cd "$MEDIUM_DIR" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c on the demo medium"
    [ "$(wc -l <"$MEDIUM_DIR/SHA256SUMS")" = "$(find "$MEDIUM_DIR" -maxdepth 1 -type f ! -name SHA256SUMS | wc -l)" ] ||
      fail "the list does not name every file of the medium"
    "$BUILD_DIR/telmor-medium" check "$MEDIUM_DIR" >"$OUT" || fail "check: $(cat "$OUT")"
    fresh_medium
    new_key vendor
    new_key stranger
    sign vendor
    "$BUILD_DIR/telmor-medium" check "$MEDIUM" --key "$E2E_TMP/vendor.pub" >"$OUT" || fail "check --key: $(cat "$OUT")"
    (cd "$MEDIUM" && minisign -Vm SHA256SUMS -p "$E2E_TMP/vendor.pub" -q) || fail "minisign -Vm"
    status=0
    "$BUILD_DIR/telmor-medium" check "$MEDIUM" --key "$E2E_TMP/stranger.pub" >"$OUT" 2>&1 || status=$?
    [ $status = 1 ] && grep -q '^SHA256SUMS.minisig: ' "$OUT" || fail "another key: $status $(cat "$OUT")"
    # Every bad, missing or unlisted file named at once.
    printf x >>"$MEDIUM/TELMOR-Handbuch.pdf"
    rm "$MEDIUM/TMR00000.001"
    echo extra >"$MEDIUM/extra.txt"
    status=0
    "$BUILD_DIR/telmor-medium" check "$MEDIUM" >"$OUT" 2>&1 || status=$?
    [ $status = 1 ] || fail "a damaged medium: status $status"
    for line in "TELMOR-Handbuch.pdf: stimmt nicht mit SHA256SUMS überein" "TMR00000.001: fehlt" \
      "extra.txt: steht nicht in SHA256SUMS"; do
      grep -qxF "$line" "$OUT" || fail "check did not say '$line': $(cat "$OUT")"
    done
    # pack writes a list; a set written into a listed medium renews it and drops the old signature.
    mkdir -p "$E2E_TMP/src"
    cp "$BUILD_DIR/medium/text.txt" "$E2E_TMP/src/text.txt"
    printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n' >"$E2E_TMP/src/manifest.txt"
    "$BUILD_DIR/telmor-medium" pack "$E2E_TMP/src/manifest.txt" "$E2E_TMP/packed" >/dev/null || fail "pack"
    (cd "$E2E_TMP/packed" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c after pack"
    [ "$(wc -l <"$E2E_TMP/packed/SHA256SUMS")" = 2 ] || fail "pack's list: $(cat "$E2E_TMP/packed/SHA256SUMS")"
    fresh_medium
    sign vendor
    "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/data/WTELMORD/TMR" >/dev/null
    "$BUILD_DIR/telmor-medium" backup "$E2E_TMP/data" "$MEDIUM" 7 >/dev/null || fail "backup into the medium"
    (cd "$MEDIUM" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c after a set was added"
    grep -q ' TMR00007.W01$' "$MEDIUM/SHA256SUMS" || fail "the new set is not listed"
    [ ! -e "$MEDIUM/SHA256SUMS.minisig" ] || fail "a signature of the old list was left"
    "$BUILD_DIR/telmor-medium" check "$MEDIUM" >"$OUT" || fail "check after backup: $(cat "$OUT")"
    ;;
  refused_unattended | refused_windowed)
    new_key vendor
    new_key stranger
    table_cases >"$E2E_TMP/cases"
    while read -r case_name <&3; do
      fresh_medium
      named=$(damage "$case_name")
      before=$(drives_snapshot)
      rm -f "$LOG"
      if [ "$CASE" = refused_unattended ]; then
        run_unattended --unattended --drive D --log "$LOG"
        [ "$STATUS" = 1 ] || fail "$case_name: status $STATUS: $(cat "$OUT")"
        grep -q "^telmor-setup: TELMOR-Setup: Das Installationsmedium in $MEDIUM ist beschädigt oder verändert: $named " \
          "$OUT" || fail "$case_name: stderr does not name $named: $(cat "$OUT")"
        grep -q "message box: Das Installationsmedium .*: $named " "$LOG" || fail "$case_name: log: $(cat "$LOG")"
      else
        : >"$OUT"
        (cd "$MEDIUM" && exec "$BUILD_DIR/telmor-setup" --log "$LOG") >"$OUT" 2>&1 &
        SETUP_PID=$!
        deadline=$((SECONDS + PATIENCE))
        until grep -q "^message_box: Das Installationsmedium in $MEDIUM ist beschädigt oder verändert: $named " "$OUT"; do
          [ $SECONDS -lt $deadline ] || fail "$case_name: no refusal naming $named: $(cat "$OUT")"
          sleep 0.1
        done
        id=$(wait_window '^TELMOR-Setup$')
        press "$id" Return
        expect_exit 1
        if grep -q 'window opened: setup window' "$LOG"; then fail "$case_name: the setup window showed"; fi
      fi
      [ "$(cut -c21- "$LOG" | tail -n1)" = "end: start refused, exit status 1" ] ||
        fail "$case_name: log ends $(tail -n1 "$LOG")"
      [ "$before" = "$(drives_snapshot)" ] || fail "$case_name: files were created: $(drives_snapshot)"
      [ -z "$(find "$c" "$d" -mindepth 1)" ] || fail "$case_name: the drives are not empty"
    done 3<"$E2E_TMP/cases"
    # One byte in each of the medium's eight files, and the eight other cases.
    [ "$(wc -l <"$E2E_TMP/cases")" = 16 ] || fail "the table lost its cases: $(cat "$E2E_TMP/cases")"
    ;;
  unchecked_and_signed)
    # A medium without a list, and no key set up: installed, and the log says it was not checked.
    fresh_medium
    rm "$MEDIUM/SHA256SUMS"
    run_unattended --unattended --drive C --log "$LOG"
    [ "$STATUS" = 0 ] || fail "unlisted medium: status $STATUS: $(cat "$OUT")"
    grep -q "medium not checked: $MEDIUM holds no SHA256SUMS" "$LOG" || fail "log: $(cat "$LOG")"
    # A medium signed by a trusted key is installed, and the log names the key.
    rm -rf "$c"/* "$d"/*
    new_key vendor
    fresh_medium
    sign vendor
    trust vendor
    run_unattended --unattended --drive D --log "$LOG"
    [ "$STATUS" = 0 ] || fail "signed medium: status $STATUS: $(cat "$OUT")"
    grep -q "medium checked: 8 files of SHA256SUMS whole, signed by $TELMOR_TRUSTED_KEYS/vendor.pub" "$LOG" ||
      fail "log: $(cat "$LOG")"
    ;;
  maintenance)
    fresh_medium
    run_unattended --unattended --drive D --log "$LOG"
    [ "$STATUS" = 0 ] || fail "install: status $STATUS: $(cat "$OUT")"
    w=$d/WTELMORD
    (cd "$w" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c on the record"
    grep -q ' TDB/text.txt$' "$w/SHA256SUMS" && grep -q ' TELMOR-Handbuch.pdf$' "$w/SHA256SUMS" ||
      fail "record: $(cat "$w/SHA256SUMS")"
    if grep -q ' TMR/' "$w/SHA256SUMS"; then fail "data files in the record"; fi
    run_unattended --verify --drive D
    [ "$STATUS" = 0 ] || fail "verify of a whole installation: $STATUS $(cat "$OUT")"
    # Each task takes the installation lock: while another run holds it, nothing happens.
    for task in --verify --repair --uninstall; do
      status=0
      (cd "$MEDIUM" && exec flock "$d/WTELMORD/.telmor.lock" timeout -k 5 60 "$BUILD_DIR/telmor-setup" $task --drive D) >"$OUT" 2>&1 ||
        status=$?
      [ $status = 1 ] && grep -qxF "Ein anderes Setup arbeitet gerade auf Laufwerk D." "$OUT" ||
        fail "$task under another run's lock: $status $(cat "$OUT")"
    done
    # Repair and uninstall wait for the application: while it runs they change nothing.
    for task in --repair --uninstall; do
      status=0
      (cd "$MEDIUM" && exec flock "$TELMOR_LOCK_DIR/TELMOR.EXE.lock" timeout -k 5 60 "$BUILD_DIR/telmor-setup" $task --drive D) >"$OUT" 2>&1 ||
        status=$?
      [ $status = 1 ] && grep -qF "TELMOR läuft bereits!" "$OUT" ||
        fail "$task while the application runs: $status $(cat "$OUT")"
    done
    (cd "$w" && sha256sum --quiet -c SHA256SUMS) || fail "a task under the lock changed the installation"
    # The user's files change: never reported. Program files change: each named.
    cp -a "$w/TMR" "$E2E_TMP/data-before"
    printf 'x' >>"$w/TMR/STAMM.DAT"
    cp -a "$w/TMR" "$E2E_TMP/data-changed"
    cp -a "$c/WSICH-TELMORD" "$E2E_TMP/sets-before"
    printf 'X' | dd of="$w/TELMOR.EXE" bs=1 seek=3 conv=notrunc status=none
    rm "$w/TDB/text.txt"
    run_unattended --verify --drive D --log "$LOG"
    [ "$STATUS" = 1 ] || fail "verify of a changed installation: $STATUS $(cat "$OUT")"
    grep -qxF 'Geändert: \WTELMORD\TELMOR.EXE' "$OUT" && grep -qxF 'Fehlt: \WTELMORD\TDB\text.txt' "$OUT" ||
      fail "verify did not name the files: $(cat "$OUT")"
    [ "$(grep -c '^Geändert\|^Fehlt' "$OUT")" = 2 ] || fail "verify named more: $(cat "$OUT")"
    grep -q 'Geändert: \\WTELMORD\\TELMOR.EXE' "$LOG" || fail "verify's lines are not in the log"
    [ "$(tail -n1 "$LOG" | cut -c21-)" = "end: verify: not whole or refused, exit status 1" ] ||
      fail "the log ends $(tail -n1 "$LOG")"
    # Repair from a damaged medium is refused before anything is written.
    printf 'x' >>"$MEDIUM/d_tmrD.dat"
    run_unattended --repair --drive D
    [ "$STATUS" = 1 ] && [ ! -e "$w/TDB/text.txt" ] || fail "repair from a damaged medium: $STATUS $(cat "$OUT")"
    fresh_medium
    run_unattended --repair --drive D --medium "$MEDIUM"
    [ "$STATUS" = 0 ] || fail "repair: $STATUS $(cat "$OUT")"
    (cd "$w" && sha256sum --quiet -c SHA256SUMS) || fail "the record is not whole after the repair"
    diff -r "$E2E_TMP/data-changed" "$w/TMR" >/dev/null || fail "repair touched the data files"
    run_unattended --verify --drive D
    [ "$STATUS" = 0 ] || fail "verify after repair: $STATUS $(cat "$OUT")"
    # Uninstall: program files gone, data files and backup sets kept byte for byte.
    expected=$(cd "$w" && find . -type f | cut -c3- | grep -vxF -f <(cut -c67- SHA256SUMS; echo SHA256SUMS; echo .telmor.lock) |
      sort | tr '\n' ' ')
    [[ $expected == *TMR/STAMM.DAT* ]] || fail "no data files to keep: $expected"
    run_unattended --uninstall --drive D --log "$LOG"
    [ "$STATUS" = 0 ] || fail "uninstall: $STATUS $(cat "$OUT")"
    diff -r "$E2E_TMP/data-changed" "$w/TMR" >/dev/null || fail "uninstall touched the data files"
    diff -r "$E2E_TMP/sets-before" "$c/WSICH-TELMORD" >/dev/null || fail "uninstall touched the backup sets"
    remaining=$(cd "$w" && find . -type f | cut -c3- | sort | tr '\n' ' ')
    [ "$remaining" = "$expected" ] || fail "left after uninstall: '$remaining', expected '$expected'"
    [ ! -e "$w/BILDER" ] && [ ! -e "$w/TDB" ] || fail "emptied folders were left"
    grep -q "^Behalten in $w: .*TMR/STAMM.DAT" "$OUT" || fail "uninstall did not say what it kept: $(cat "$OUT")"
    grep -q "^Datensicherungen behalten in " "$OUT" || fail "uninstall did not name the backups: $(cat "$OUT")"
    run_unattended --verify --drive D
    [ "$STATUS" = 1 ] || fail "verify after uninstall: $STATUS"
    ;;
  uninstall_through_link)
    # A folder of the installation swapped for a link to someone else's folder: uninstall removes
    # nothing there.
    fresh_medium
    run_unattended --unattended --drive D --log "$LOG"
    [ "$STATUS" = 0 ] || fail "install: status $STATUS: $(cat "$OUT")"
    w=$d/WTELMORD
    mkdir "$E2E_TMP/elsewhere"
    cp -a "$w/TDB/." "$E2E_TMP/elsewhere/"
    rm -rf "$w/TDB"
    ln -s "$E2E_TMP/elsewhere" "$w/TDB"
    [ -e "$E2E_TMP/elsewhere/text.txt" ] || fail "no text.txt to keep"
    run_unattended --uninstall --drive D --log "$LOG"
    [ -e "$E2E_TMP/elsewhere/text.txt" ] || fail "uninstall removed a file through a link"
    [ "$STATUS" = 1 ] && grep -qxF 'Nicht entfernt: \WTELMORD\TDB\text.txt (Fehler 5)' "$OUT" ||
      fail "uninstall did not say what it left: $STATUS $(cat "$OUT")"
    [ ! -e "$w/TELMOR.EXE" ] || fail "uninstall left the program"
    ;;
  repair_other_medium)
    # Repair puts files back as the record has them: a medium whose files differ from the record
    # (another version, or one without a file the record names) is refused, the first such file
    # named, and neither the installation nor its record changes.
    fresh_medium
    run_unattended --unattended --drive D --log "$LOG"
    [ "$STATUS" = 0 ] || fail "install: status $STATUS: $(cat "$OUT")"
    w=$d/WTELMORD
    f=$(add_drive F)
    cp -r "$(dirname "$0")/../../medium" "$E2E_TMP/sources"
    echo "Version 2" >>"$E2E_TMP/sources/program/TELMOR.EXE.txt"
    "$BUILD_DIR/telmor-medium" demo "$f/version2" "$E2E_TMP/sources" >/dev/null || fail "the medium of version 2"
    cp -a "$MEDIUM" "$f/short"
    rm "$f/short/TELMOR-Handbuch.pdf"
    grep -v ' TELMOR-Handbuch.pdf$' "$MEDIUM/SHA256SUMS" >"$f/short/SHA256SUMS"
    printf 'X' | dd of="$w/TELMOR.EXE" bs=1 seek=3 conv=notrunc status=none
    rm "$w/TDB/text.txt" "$w/TELMOR-Handbuch.pdf"
    cp "$w/SHA256SUMS" "$E2E_TMP/record"
    installation() { (cd "$w" && find . -type f ! -name .telmor.lock -exec sha256sum {} + | sort -k2); }
    before=$(installation)
    #   medium    named
    rows='version2  \WTELMORD\TELMOR.EXE stimmt nicht mit \WTELMORD\SHA256SUMS überein.
short     \WTELMORD\TELMOR-Handbuch.pdf fehlt auf dem Medium.'
    while read -r other named; do
      run_unattended --repair --drive D --medium "$f/$other"
      [ "$STATUS" = 1 ] || fail "repair from $other: status $STATUS: $(cat "$OUT")"
      grep -qxF "Das Installationsmedium in $f/$other gehört nicht zu der Installation auf Laufwerk D: $named Es wird nichts repariert." \
        "$OUT" || fail "repair from $other did not name the file: $(cat "$OUT")"
      cmp -s "$E2E_TMP/record" "$w/SHA256SUMS" || fail "repair from $other changed the record: $(diff "$E2E_TMP/record" "$w/SHA256SUMS")"
      [ "$before" = "$(installation)" ] || fail "repair from $other changed the installation"
    done <<<"$rows"
    # The installation's own medium puts every file back; the record stays as it was.
    run_unattended --repair --drive D --medium "$MEDIUM"
    [ "$STATUS" = 0 ] || fail "repair from the right medium: $STATUS $(cat "$OUT")"
    for name in 'TELMOR.EXE' 'TDB\text.txt' 'TELMOR-Handbuch.pdf'; do
      grep -qxF "Wiederhergestellt: \\WTELMORD\\$name" "$OUT" || fail "repair did not name $name: $(cat "$OUT")"
    done
    cmp -s "$E2E_TMP/record" "$w/SHA256SUMS" || fail "the repair changed the record"
    (cd "$w" && sha256sum --quiet -c SHA256SUMS) || fail "the installation is not whole after the repair"
    ;;
  *) fail "unknown case $CASE" ;;
esac
echo "ok: $CASE"
