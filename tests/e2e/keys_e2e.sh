#!/usr/bin/env bash
# The real telmor-setup driven as a person drives it: letters typed over the proposed one,
# Tab to a button and Enter or Space, Escape, mouse clicks on buttons, F1 and then Enter in the
# window below the help window. Each case runs with no window manager and under openbox.
# Usage: keys_e2e.sh BUILD_DIR none|openbox CASE
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
BUILD_DIR=$(cd "$1" && pwd)
WM=$2
CASE=$3
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/lib.sh"
export TELMOR_ECHO_MESSAGES=1

# Button places (client area of their windows), clicked in their middle.
SETUP_ABBRECHEN=(336 351)
FRAGE_JA=(88 104)
LW_ABBRECHEN=(264 144)
CHOICE_FIRST_ITEM=(150 114)
CHOICE_SCHLIESSEN=(184 272)

c=$(add_drive C)
medium=$(add_medium)
start_window_manager "$WM"
# The pointer rests mid-screen, over the centred windows.
xdotool mousemove 640 512

# open_setup: the program started, its window's id in WIN.
open_setup() {
  start_setup
  WIN=$(wait_window "$SETUP_CAPTION")
}

# The setup ended through "Abbrechen": status 0, no message, no closing screen, nothing installed.
expect_left_quietly() {
  expect_exit 0
  if grep -q 'message_box: ' "$E2E_TMP/setup.log"; then fail "a message was shown"; fi
  if grep -q 'closing screen' "$SEEN"; then fail "the closing screen showed"; fi
  [ ! -e "$c/WTELMORD" ] || fail "something was installed"
}

# The restore was cancelled: I9408, "Installation abgebrochen", the closing screen, status 0.
expect_restore_cancelled() {
  confirm_info 9408
  confirm_message "Installation abgebrochen"
  wait_closing_screen
  expect_exit 0
  [ ! -e "$c/WTELMORD/TMR/stamm.dat" ] || fail "data were restored"
}

expect_restored_on_c() {
  confirm_info 9415
  confirm_info 32
  wait_closing_screen
  expect_exit 0
  expect_demo_data "$c"
}

# Without the example set the restore finds nothing on C: I9910, then the question F9910,
# whose id is left in WIN.
to_question() {
  rm -f "$medium"/TMR00000.*
  sed -i '/ TMR00000\./d' "$medium/SHA256SUMS"  # a medium made without the set
  open_setup
  press "$WIN" Return
  confirm_info 9910
  WIN=$(wait_window '^Frage  \(9910\)$')
}

# "Ja" clicked in the question: the drive entry window, its id in WIN.
to_drive_entry() {
  to_question
  click "$WIN" "${FRAGE_JA[@]}"
  WIN=$(wait_window '^Sicherungslaufwerk$')
}

# wait_second_window REGEX: the id of a window whose caption matches, once two such windows are
# on screen (the newer one, by its higher id).
wait_second_window() {
  local deadline=$((SECONDS + PATIENCE)) ids
  while [ $SECONDS -lt $deadline ]; do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | sort -n || true)
    if [ "$(echo "$ids" | grep -c .)" -ge 2 ] && managed "$(echo "$ids" | tail -n1)"; then
      echo "second window of '$1'" >>"$SEEN"
      echo "$ids" | tail -n1
      return 0
    fi
    sleep 0.1
  done
  fail "no second window matching '$1'"
}

# The help window just opened: Enter closes it, and once it has gone a second Enter goes to
# whatever has the keyboard then, as a person presses it without clicking anything first.
help_then_enter() {
  local help
  help=$(wait_window '^Hilfe \(')
  wait_keyboard "$help"
  keys Return
  wait_closed "$help"
  keys Return
}

case $CASE in
  letter_over_proposal)
    d=$(add_drive D)
    open_setup
    type_text "$WIN" d
    keys Return
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    [ -e "$d/WTELMORD/TDB/text.txt" ] || fail "nothing was installed on D"
    [ ! -e "$c/WTELMORD" ] || fail "drive C received an installation"
    expect_demo_data "$d"
    ;;
  wrong_letter_over_proposal)
    open_setup
    type_text "$WIN" a
    keys Return
    confirm_message "Ungültige Laufwerkbezeichnung"
    confirm_message "Installation abgebrochen"
    wait_closing_screen
    expect_exit 0
    [ ! -e "$c/WTELMORD" ] || fail "something was installed"
    ;;
  tab_to_abbrechen_enter)
    open_setup
    press "$WIN" Tab Tab Return
    expect_left_quietly
    ;;
  tab_to_abbrechen_space)
    open_setup
    press "$WIN" Tab Tab space
    expect_left_quietly
    ;;
  escape)
    open_setup
    press "$WIN" Escape
    expect_left_quietly
    ;;
  click_abbrechen)
    open_setup
    click "$WIN" "${SETUP_ABBRECHEN[@]}"
    expect_left_quietly
    ;;
  question_help_then_enter)
    # The default answer is "Nein": after the help window Enter answers no, and the search
    # starts again with I9910 instead of the drive entry window.
    to_question
    press "$WIN" F1
    help_then_enter
    id=$(wait_window '^Information  \(9910\)$')
    [ "$(grep -c '^Information  (9910)$' "$SEEN")" = 2 ] || fail "I9910 did not come again"
    if grep -q '^Sicherungslaufwerk$' "$SEEN"; then fail "Enter answered yes"; fi
    press "$id" Escape
    expect_restore_cancelled
    ;;
  drive_entry_escape)
    to_drive_entry
    press "$WIN" Escape
    expect_restore_cancelled
    ;;
  drive_entry_click_abbrechen)
    to_drive_entry
    click "$WIN" "${LW_ABBRECHEN[@]}"
    expect_restore_cancelled
    ;;
  drive_entry_tab_to_abbrechen_enter)
    to_drive_entry
    press "$WIN" Tab Tab Return
    expect_restore_cancelled
    ;;
  drive_entry_letter_over_proposal)
    # The set lies on D; C has an empty backup folder: both are offered, the person picks C,
    # then types d over the proposed C.
    d=$(add_drive D)
    mkdir -p "$c/WSICH-TELMORD" "$d/WSICH-TELMORD"
    cp "$MEDIUM_DIR"/TMR00000.* "$d/WSICH-TELMORD/"
    to_question
    click "$WIN" "${FRAGE_JA[@]}"
    choice=$(wait_window_sized 478 315)
    click "$choice" "${CHOICE_FIRST_ITEM[@]}"
    click "$choice" "${CHOICE_SCHLIESSEN[@]}"
    type_text "$(wait_window '^Sicherungslaufwerk$')" d
    keys Return
    expect_restored_on_c
    ;;
  drive_choice_space_tab_enter)
    # C and D hold an installation: the setup offers both. Space picks the focused first item,
    # Tab goes to "Schließen", and the first Enter closes the window; the run then installs on C.
    d=$(add_drive D)
    mkdir -p "$c/WTELMORD" "$d/WTELMORD"
    start_setup
    choice=$(wait_window_sized 416 315)
    press "$choice" space Tab Return
    wait_closed "$choice"
    WIN=$(wait_window "$SETUP_CAPTION")
    press "$WIN" Return
    expect_restored_on_c
    [ -z "$(ls -A "$d/WTELMORD")" ] || fail "drive D received files"
    ;;
  drive_choice_ten_click_last)
    # Ten drives hold an installation (E is the medium): the items share the group's height, and
    # the last one, clicked with the mouse, is still the one picked; the run installs on M.
    for letter in D F G H I J K L M; do mkdir -p "$(add_drive $letter)/WTELMORD"; done
    mkdir -p "$c/WTELMORD"
    m=$E2E_TMP/drive_m
    start_setup
    choice=$(wait_window_sized 416 315)
    click "$choice" 150 229
    click "$choice" "${CHOICE_SCHLIESSEN[@]}"
    wait_closed "$choice"
    WIN=$(wait_window "$SETUP_CAPTION")
    press "$WIN" Return
    confirm_info 9415
    confirm_info 32
    wait_closing_screen
    expect_exit 0
    [ -e "$m/WTELMORD/TDB/text.txt" ] || fail "nothing was installed on M"
    [ -z "$(ls -A "$c/WTELMORD")" ] || fail "drive C received an installation"
    ;;
  viewer_help_then_enter)
    # Two sets on C: the viewer offers them; after the help window Enter chooses the newest.
    mkdir -p "$c/WSICH-TELMORD"
    for f in "$MEDIUM_DIR"/TMR00000.*; do cp "$f" "$c/WSICH-TELMORD/TMR00001.${f##*.}"; done
    touch -d '2020-01-01' "$c"/WSICH-TELMORD/TMR00001.*
    open_setup
    press "$WIN" Return
    # The viewer has the backup window's caption and opens over it: wait for the second one.
    viewer=$(wait_second_window '^Beispieldaten werden eingespielt$')
    press "$viewer" F1
    help_then_enter
    expect_restored_on_c
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE under $WM ($(tr '\n' ';' <"$SEEN"))"
