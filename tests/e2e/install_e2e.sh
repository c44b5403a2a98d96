#!/usr/bin/env bash
# End-to-end runs of the real telmor-setup on the demonstration medium, driven with real key
# presses under Xvfb. Usage: install_e2e.sh BUILD_DIR SCENARIO
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
BUILD_DIR=$(cd "$1" && pwd)
SCENARIO=$2
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/lib.sh"
export TELMOR_ECHO_MESSAGES=1

# Every archive entry, the documents and the data of a fresh installation on a drive root.
expect_installed() {
  local root=$1 name
  same_file "$root/WTELMORD/TDB/text.txt" "$BUILD_DIR/medium/text.txt"
  while IFS=$'\t' read -r target source; do
    target=${target//\\//}
    same_file "$root$target" "$SOURCES/medium/program/$source"
  done <"$SOURCES/medium/program/manifest.txt"
  for name in "TELMOR-Handbuch.pdf" "Informationen zu TELMOR-Demo.pdf" \
              "Ratgeber für Vereinsbuchführung.pdf" "Struktur des Kontenrahmens.pdf"; do
    same_file "$root/WTELMORD/$name" "$MEDIUM_DIR/$name"
  done
}

install_with_keys() {  # the setup window's keys before OK
  start_setup
  local id
  id=$(wait_window "$SETUP_CAPTION")
  if [ $# -gt 0 ]; then press "$id" "$@"; fi
  press "$id" Return
}

SOURCES=$(cd "$(dirname "$0")/../.." && pwd)
c=$(add_drive C)
add_medium >/dev/null

case $SCENARIO in
  first_install_on_c)
    install_with_keys
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    expect_installed "$c"
    same_file "$c/WSICH-TELMORD/TMR00000.W01" "$MEDIUM_DIR/TMR00000.W01"
    same_file "$c/WSICH-TELMORD/TMR00000.001" "$MEDIUM_DIR/TMR00000.001"
    expect_demo_data "$c"
    [ "$(od -An -tx1 -v "$c/WTELMORD/ss.dat" | tr -d ' \n')" = "$(printf '00%.0s' $(seq 24))" ] ||
      fail "ss.dat is not 24 zero bytes"

    # A second run on the same drive: no restore, no conversion, the data unchanged.
    cp -a "$c/WTELMORD/TMR" "$E2E_TMP/before"
    install_with_keys
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    for f in "$E2E_TMP"/before/*; do same_file "$c/WTELMORD/TMR/$(basename "$f")" "$f"; done
    [ "$(grep -c '(9415)$' "$SEEN")" = 1 ] || fail "the second run restored again"
    ;;
  install_on_d)
    d=$(add_drive D)
    install_with_keys BackSpace d
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    expect_installed "$d"
    same_file "$c/WSICH-TELMORD/TMR00000.001" "$MEDIUM_DIR/TMR00000.001"
    [ ! -e "$c/WTELMORD" ] || fail "drive C received an installation"
    expect_demo_data "$d"
    ;;
  convert_on_d)
    d=$(add_drive D)
    mkdir -p "$d/WTELMORD/TMR"
    "$BUILD_DIR/telmor-medium" demo-data "$d/WTELMORD/TMR" >/dev/null
    printf '\x031.1' | dd of="$d/WTELMORD/TMR/STAMM.DAT" bs=1 seek=134 conv=notrunc status=none
    install_with_keys BackSpace D
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    [ "$(dd if="$d/WTELMORD/TMR/STAMM.DAT" bs=1 skip=134 count=5 status=none)" = $'\x042.01' ] ||
      fail "the data version is not 2.01"
    [ "$(od -An -tu1 -j208 -N1 "$d/WTELMORD/TMR/STAMM.DAT" | tr -d ' ')" = 1 ] || fail "backup note not set"
    if grep -q '(9415)$' "$SEEN"; then fail "old data were restored over"; fi
    ;;
  bad_letter)
    install_with_keys BackSpace a
    confirm_message "Ungültige Laufwerkbezeichnung"
    confirm_message "Installation abgebrochen"
    wait_closing_screen
    expect_exit 0
    [ ! -e "$c/WTELMORD" ] || fail "something was installed"
    ;;
  empty_field)
    install_with_keys BackSpace
    confirm_message "Ungültige Laufwerkbezeichnung"
    confirm_message "Installation abgebrochen"
    wait_closing_screen
    expect_exit 0
    ;;
  no_free_space)
    export TELMOR_FREE_SPACE="C=9999999"
    install_with_keys
    confirm_message "Auf dem Laufwerk ist nicht genügend Speicherplatz frei. TELMOR benötigt mind. 10 MB"
    confirm_message "Installation abgebrochen"
    wait_closing_screen
    expect_exit 0
    [ ! -e "$c/WTELMORD" ] || fail "folders were created"
    ;;
  drive_and_log)
    # With windows: --drive D selects D, Enter installs there, and the log holds the unattended
    # run's events plus the windows. The unattended run works on a second, identical drive table.
    d=$(add_drive D)
    start_setup --drive D --log "$E2E_TMP/windows.log"
    press "$(wait_window "$SETUP_CAPTION")" Return
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    expect_installed "$d"
    [ ! -e "$c/WTELMORD" ] || fail "drive C received an installation"
    u=$E2E_TMP/unattended
    mkdir -p "$u/drives" "$u/run" "$u/drive_c" "$u/drive_d"
    chmod 700 "$u/run"
    ln -s "$u/drive_c" "$u/drives/c:"
    ln -s "$u/drive_d" "$u/drives/d:"
    ln -s "$E2E_TMP/medium" "$u/drives/e:"
    status=0
    (cd "$E2E_TMP/medium" && env -u DISPLAY TELMOR_DRIVES="$u/drives" TELMOR_LOCK_DIR="$u/run" \
       timeout 60 "$BUILD_DIR/telmor-setup" --unattended --drive d --log "$u/run.log") \
      >"$u/out" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "the unattended run ended with $status: $(cat "$u/out")"
    diff -r "$c" "$u/drive_c" >&2 || fail "drive C differs between the two runs"
    diff -r "$d" "$u/drive_d" >&2 || fail "drive D differs between the two runs"
    # Same events in the same order; only the windows, the start line, the drive table's folders
    # and the end differ.
    events() { cut -c21- "$1" | grep -v -e '^window ' -e '^start: ' -e '^drive [A-Z]: ' -e '^end: '; }
    diff <(events "$u/run.log") <(events "$E2E_TMP/windows.log") >&2 || fail "the logs differ"
    cut -c21- "$E2E_TMP/windows.log" | grep -q '^window opened: setup window' || fail "no setup window logged"
    cut -c21- "$E2E_TMP/windows.log" | grep -q '^window opened: closing screen' || fail "no closing screen logged"
    cut -c21- "$E2E_TMP/windows.log" | head -n1 | grep -q ', with windows, .*, target D$' || fail "start line"
    [ "$(tail -n1 "$E2E_TMP/windows.log" | cut -c21-)" = "end: installed (I32), exit status 0" ] ||
      fail "last line: $(tail -n1 "$E2E_TMP/windows.log")"
    ;;
  *)
    fail "unknown scenario $SCENARIO"
    ;;
esac
echo "ok: $SCENARIO ($(tr '\n' ';' <"$SEEN"))"
