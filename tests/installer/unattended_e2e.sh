#!/usr/bin/env bash
# Unattended runs of the real telmor-setup with no X display at all: per case the exit status,
# what was installed, and the log's lines. Usage: unattended_e2e.sh BUILD_DIR CASE
set -euo pipefail
unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
CASE=$2
MEDIUM_DIR=$BUILD_DIR/medium/demo
SOURCES=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/../e2e/lib.sh"
LOG=$E2E_TMP/run.log
OUT=$E2E_TMP/setup.log

# run_setup ARGS...: the program from the medium's root, stopped after 60 s; leaves STATUS.
run_setup() {
  STATUS=0
  (cd "$E2E_TMP/medium" && exec timeout -k 5 60 "$BUILD_DIR/telmor-setup" "$@") >"$OUT" 2>&1 || STATUS=$?
  [ "$STATUS" != 124 ] && [ "$STATUS" != 137 ] || fail "the run did not end within 60 s"
}

# The log without the time at the start of each line.
log_bodies() { cut -c21- "$LOG"; }

expect_end() {  # STATUS LAST-LINE
  [ "$STATUS" = "$1" ] || fail "exit status $STATUS, expected $1"
  local last
  last=$(log_bodies | tail -n1)
  [ "$last" = "$2" ] || fail "the log ends with '$last', expected '$2'"
}

# expect_in_order LINE...: each line is in the log (whole line), after the one before.
expect_in_order() {
  local at=0 n
  for line in "$@"; do
    n=$(log_bodies | grep -nxF -- "$line" | cut -d: -f1 | awk -v at="$at" '$1 > at {print; exit}' || true)
    [ -n "$n" ] || fail "no '$line' after log line $at: $(cat "$LOG")"
    at=$n
  done
}

# A data folder on D as the application leaves it, with the data version VERSION (3 characters).
data_on_d() {
  local d
  d=$(add_drive D)
  mkdir -p "$d/WTELMORD/TMR"
  "$BUILD_DIR/telmor-medium" demo-data "$d/WTELMORD/TMR" >/dev/null
  printf '\x03%s' "$1" | dd of="$d/WTELMORD/TMR/STAMM.DAT" bs=1 seek=134 conv=notrunc status=none
  echo "$d"
}

c=$(add_drive C)
add_medium >/dev/null
cancelled="end: Installation abgebrochen, exit status 3"

case $CASE in
  install_on_c)
    run_setup --unattended --drive c --log "$LOG"
    expect_end 0 "end: installed (I32), exit status 0"
    head -n1 "$LOG" | grep -q "start: telmor-setup [0-9.]*, unattended, working folder $E2E_TMP/medium (E:\\\\), drive table $TELMOR_DRIVES, target C$" ||
      fail "start line: $(head -n1 "$LOG")"
    expect_in_order "drive letter field: \"C\"" "status: \\WTELMORD\\TDB\\text.txt wird kopiert" \
      "status: Alle Programmdateien erfolgreich kopiert" \
      "status: Sie finden die Programme im Ordner \\WTELMORD auf Laufwerk C" \
      "restore: started [Beispieldaten werden eingespielt]" \
      "information I9415 [Information  (9415)]: Die Datensicherung Nr. 0 von Laufwerk C wurde vollständig zurückgespielt. -> OK" \
      "restore: ended, run_ok 1" \
      "information I32 [Information  (32)]: Die Installation von TELMOR wurde erfolgreich abgeschlossen. -> OK"
    if log_bodies | grep -q '^window '; then fail "an unattended run logged a window"; fi
    grep -qxF "Information  (32): Die Installation von TELMOR wurde erfolgreich abgeschlossen." "$OUT" ||
      fail "the final message was not printed"
    while IFS=$'\t' read -r target source; do
      same_file "$c${target//\\//}" "$SOURCES/medium/program/$source"
    done <"$SOURCES/medium/program/manifest.txt"
    same_file "$c/WSICH-TELMORD/TMR00000.001" "$MEDIUM_DIR/TMR00000.001"
    "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null
    for f in "$E2E_TMP"/expected/*; do same_file "$c/WTELMORD/TMR/$(basename "$f")" "$f"; done
    # A second run appends to the same log.
    run_setup --unattended --drive C --log "$LOG"
    expect_end 0 "end: installed (I32), exit status 0"
    [ "$(grep -c ' start: ' "$LOG")" = 2 ] || fail "the second run did not append"
    ;;
  no_space)
    TELMOR_FREE_SPACE="C=9999999" run_setup --unattended --drive C --log "$LOG"
    expect_end 3 "$cancelled"
    expect_in_order "message box: Auf dem Laufwerk ist nicht genügend Speicherplatz frei. TELMOR benötigt mind. 10 MB -> OK" \
      "message box: Installation abgebrochen -> OK"
    [ ! -e "$c/WTELMORD" ] || fail "folders were created"
    ;;
  bad_letter)
    run_setup --unattended --drive A --log "$LOG"
    expect_end 3 "$cancelled"
    expect_in_order "message box: Ungültige Laufwerkbezeichnung -> OK" "message box: Installation abgebrochen -> OK"
    grep -qxF "TELMOR-Setup: Ungültige Laufwerkbezeichnung" "$OUT" || fail "the message was not printed"
    ;;
  no_example_set)
    rm "$E2E_TMP"/medium/TMR00000.*
    sed -i '/ TMR00000\./d' "$E2E_TMP/medium/SHA256SUMS"  # a medium made without the set
    run_setup --unattended --drive C --log "$LOG"
    expect_end 3 "$cancelled"
    # The medium prompt came back once and was cancelled the second time.
    [ "$(log_bodies | grep -c '^information I9910 .* -> OK$')" = 1 ] || fail "$(cat "$LOG")"
    [ "$(log_bodies | grep -c '^information I9910 .* -> cancel$')" = 1 ] || fail "$(cat "$LOG")"
    expect_in_order "restore: started [Beispieldaten werden eingespielt]" "restore: ended, run_ok 0"
    ;;
  damaged_set)
    # The restore's own report of a damaged set: a medium without a checksum list, which the
    # start would otherwise refuse.
    truncate -s 1000 "$E2E_TMP/medium/TMR00000.001"
    rm "$E2E_TMP/medium/SHA256SUMS"
    run_setup --unattended --drive C --log "$LOG"
    expect_end 3 "$cancelled"
    log_bodies | grep -q '^information I9409 ' || fail "no I9409 in the log: $(cat "$LOG")"
    [ ! -e "$c/WTELMORD/TMR/STAMM.DAT" ] || fail "an incomplete restore left a master file"
    ;;
  no_master)
    # A data folder without its master file: records of the user's are never replaced without a
    # person's choice; files that are the set's already (a killed first installation) are.
    d=$(add_drive D)
    mkdir -p "$d/WTELMORD/TMR"
    "$BUILD_DIR/telmor-medium" demo-data "$d/WTELMORD/TMR" >/dev/null
    "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null
    rm "$d/WTELMORD/TMR/STAMM.DAT"
    head -c 19052 /dev/urandom >>"$d/WTELMORD/TMR/TEICH.DAT"
    cp "$d/WTELMORD/TMR/TEICH.DAT" "$E2E_TMP/users_teich"
    run_setup --unattended --drive D --log "$LOG"
    expect_end 3 "$cancelled"
    same_file "$d/WTELMORD/TMR/TEICH.DAT" "$E2E_TMP/users_teich"
    [ ! -e "$d/WTELMORD/TMR/STAMM.DAT" ] || fail "a master file was restored beside the user's data"
    if ls "$d/WTELMORD/TMR/" | grep -q '^~'; then fail "temporary files left"; fi
    why='holds other data than the set, and no person chose to replace them'
    grep -q "^telmor-setup: .*TEICH.DAT $why" "$OUT" || fail "stderr does not say why: $(cat "$OUT")"
    log_bodies | grep -q "TEICH.DAT $why" || fail "the log does not say why: $(cat "$LOG")"
    # The set's own bytes beside a missing master file: the run completes the installation.
    cp "$E2E_TMP/expected/TEICH.DAT" "$d/WTELMORD/TMR/TEICH.DAT"
    run_setup --unattended --drive D --log "$LOG"
    expect_end 0 "end: installed (I32), exit status 0"
    for f in "$E2E_TMP"/expected/*; do same_file "$d/WTELMORD/TMR/$(basename "$f")" "$f"; done
    ;;
  convert_1_1)
    d=$(data_on_d 1.1)
    run_setup --unattended --drive D --log "$LOG"
    expect_end 0 "end: installed (I32), exit status 0"
    expect_in_order "conversion: started, data version 1.1" "conversion: ended, run_ok 1"
    [ "$(dd if="$d/WTELMORD/TMR/STAMM.DAT" bs=1 skip=134 count=5 status=none)" = $'\x042.01' ] ||
      fail "the data version is not 2.01"
    if log_bodies | grep -q '^restore:'; then fail "old data were restored over"; fi
    ;;
  too_old)
    d=$(data_on_d 1.0)
    cp "$d/WTELMORD/TMR/STAMM.DAT" "$E2E_TMP/stamm.before"
    run_setup --unattended --drive D --log "$LOG"
    expect_end 3 "$cancelled"
    expect_in_order "message box: UPDATE auf Version 1.1 fehlt, bitte zuerst einspielen -> OK"
    same_file "$d/WTELMORD/TMR/STAMM.DAT" "$E2E_TMP/stamm.before"
    ;;
  second_copy)
    # The first copy runs with windows on a display of its own and holds the setup's locks once
    # its log shows the setup window.
    fifo=$E2E_TMP/displayfd
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
    xvfb_pid=$!
    read -r display <"$fifo"
    (cd "$E2E_TMP/medium" && DISPLAY=":$display" exec "$BUILD_DIR/telmor-setup" --log "$E2E_TMP/first.log") \
      >/dev/null 2>&1 &
    first_pid=$!
    trap 'kill "$first_pid" "$xvfb_pid" 2>/dev/null || true; cleanup' EXIT
    deadline=$((SECONDS + PATIENCE))
    until grep -q 'window opened: setup window' "$E2E_TMP/first.log" 2>/dev/null; do
      [ $SECONDS -lt $deadline ] || fail "the first copy did not come up"
      sleep 0.1
    done
    run_setup --unattended --drive C --log "$LOG"
    expect_end 1 "end: start refused, exit status 1"
    expect_in_order "message box: TELMOR läuft bereits! -> OK"
    grep -qxF "TELMOR-Setup: TELMOR läuft bereits!" "$OUT" || fail "the refusal was not printed"
    [ ! -e "$c/WTELMORD" ] || fail "a refused copy installed"
    kill -0 "$first_pid" || fail "the first copy ended"
    ;;
  short_master)
    d=$(add_drive D)
    mkdir -p "$d/WTELMORD/TMR"
    printf 'short' >"$d/WTELMORD/TMR/stamm.dat"
    run_setup --unattended --drive D --log "$LOG"
    expect_end 2 "end: fatal stop, exit status 2"
    # The message keeps its one form; the file is named in the log and on stderr only.
    expect_in_order "fatal stop at step 2, code 100: STAMM.DAT" \
      "information [Schwerer Fehler]: Schwerer Fehler beim Dateizugriff (Schritt:Code)    2:100 -> OK"
    grep -qxF "Schwerer Fehler: Schwerer Fehler beim Dateizugriff (Schritt:Code)    2:100" "$OUT" ||
      fail "the fatal message was not printed in its form: $(cat "$OUT")"
    grep -qxF "telmor-setup: fatal stop at step 2, code 100: STAMM.DAT" "$OUT" ||
      fail "the file was not named on stderr: $(cat "$OUT")"
    ;;
  closed_stdout)
    # A reader that goes after the first line: the run goes on to its end and its log's last line.
    (set +e +o pipefail; cd "$E2E_TMP/medium" && exec timeout -k 5 60 "$BUILD_DIR/telmor-setup" \
       --unattended --drive C --log "$LOG" 2>"$OUT" | head -n1 >/dev/null; echo "${PIPESTATUS[0]}" >"$E2E_TMP/status")
    STATUS=$(cat "$E2E_TMP/status")
    expect_end 0 "end: installed (I32), exit status 0"
    expect_demo_data "$c"
    [ ! -s "$OUT" ] || fail "the run wrote on stderr: $(cat "$OUT")"
    ;;
  full_log)
    # A log on a full file system: refused at the start when not even the first line fits. A
    # small tmpfs of a mount namespace of its own, when this test may make one.
    unshare -m true 2>/dev/null || { echo "skipped: no mount namespace"; exit 77; }
    mnt=$E2E_TMP/full
    mkdir "$mnt"
    STATUS=0
    (cd "$E2E_TMP/medium" && exec unshare -m sh -c '
       mount -t tmpfs -o size=64k tmpfs "$1" || exit 77
       dd if=/dev/zero of="$1/filler" bs=4k status=none 2>/dev/null
       exec timeout -k 5 60 "$2" --unattended --drive C --log "$1/run.log"' sh "$mnt" "$BUILD_DIR/telmor-setup") \
      >"$OUT" 2>&1 || STATUS=$?
    [ "$STATUS" != 77 ] || { echo "skipped: cannot mount a tmpfs"; exit 77; }
    [ "$STATUS" = 1 ] || fail "a log that takes no line: exit status $STATUS: $(cat "$OUT")"
    grep -q '^telmor-setup: cannot write the log .*/full/run.log: No space left on device$' "$OUT" ||
      fail "no refusal on stderr: $(cat "$OUT")"
    [ ! -e "$c/WTELMORD" ] || fail "the run installed without a log"
    # A torn line of an earlier run is ended before the next run's first line.
    printf '2026-01-01 00:00:00 start: telmor-setup 0, torn' >"$LOG"
    run_setup --unattended --drive C --log "$LOG"
    expect_end 0 "end: installed (I32), exit status 0"
    [ "$(sed -n 2p "$LOG" | cut -c21-27)" = "start: " ] || fail "the first line was glued on: $(head -n2 "$LOG")"
    ;;
  usage)
    # Each line: expected status, then the arguments. Nothing may be written before a refusal.
    mkdir "$E2E_TMP/logs"
    ln -s "$E2E_TMP/logs/target" "$E2E_TMP/logs/link"
    while read -r expected args; do
      rm -f "$E2E_TMP/logs/new"
      # shellcheck disable=SC2086
      run_setup $args
      [ "$STATUS" = "$expected" ] || fail "'$args' ended with $STATUS, expected $expected"
      if [ "$expected" = 1 ]; then
        grep -q "^Try 'telmor-setup --help'" "$OUT" || grep -q 'cannot open the log' "$OUT" || fail "'$args': $(cat "$OUT")"
      fi
      [ ! -e "$E2E_TMP/logs/new" ] || [ "$expected" = 0 ] || fail "'$args' created the log"
      [ ! -e "$E2E_TMP/logs/target" ] || fail "'$args' wrote through a link"
      [ ! -e "$c/WTELMORD" ] || fail "'$args' installed"
    done <<LIST
0 --help
0 --version
1 --bogus --log $E2E_TMP/logs/new
1 --log $E2E_TMP/logs/new --unattended
1 --unattended --drive CD --log $E2E_TMP/logs/new
1 --unattended --drive C --log $E2E_TMP/logs/link
1 --unattended --drive C --log $E2E_TMP/logs
1 --unattended --drive C --log $E2E_TMP/nowhere/new
1 --unattended --drive
LIST
    grep -q '^telmor-setup (telmor) [0-9]' <(cd "$E2E_TMP" && "$BUILD_DIR/telmor-setup" --version) || fail "no version"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
