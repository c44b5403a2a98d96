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
    confirm_info 32 40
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
  *)
    fail "unknown scenario $SCENARIO"
    ;;
esac
echo "ok: $SCENARIO ($(tr '\n' ';' <"$SEEN"))"
