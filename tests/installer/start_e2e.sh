#!/usr/bin/env bash
# How the real programs start: from a folder that is no medium, from $HOME with --medium,
# without an X display, and a table of command lines of both programs (status, what goes to
# stdout and to stderr). Usage: start_e2e.sh BUILD_DIR CASE
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
CASE=$2
if [ "$CASE" = empty_folder ] || [ "$CASE" = medium_from_home ]; then
  if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
else
  unset DISPLAY
fi
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/../e2e/lib.sh"
export TELMOR_ECHO_MESSAGES=1
LOG=$E2E_TMP/run.log

# Every file and folder of every drive, with sizes.
drives_snapshot() { find -L "$E2E_TMP"/drive_* -printf '%P %y %s\n' 2>/dev/null | sort; }

# The medium copied to a folder that no drive letter names but z: (the whole file system).
medium_outside_drives() {
  mkdir -p "$E2E_TMP/cd"
  cp -a "$MEDIUM_DIR/." "$E2E_TMP/cd/"
  ln -s / "$TELMOR_DRIVES/z:"
  echo "$E2E_TMP/cd"
}

c=$(add_drive C)
d=$(add_drive D)

case $CASE in
  empty_folder)
    # Started from an empty folder: the refusal comes first, before the setup window or any
    # drive proposal, and nothing is written anywhere.
    mkdir "$d/leer"
    before=$(drives_snapshot)
    : >"$E2E_TMP/setup.log"
    (cd "$d/leer" && exec "$BUILD_DIR/telmor-setup" --log "$LOG") >"$E2E_TMP/setup.log" 2>&1 &
    SETUP_PID=$!
    confirm_message "Im Ordner $d/leer liegt kein Installationsmedium (d_tmrD.000 fehlt). Starten Sie das Setup im Ordner des Mediums oder mit --medium ORDNER."
    expect_exit 1
    if grep -q "$SETUP_CAPTION" "$SEEN" || grep -q 'window opened' "$LOG"; then
      fail "the setup window showed before the refusal"
    fi
    [ "$(cut -c21- "$LOG" | tail -n1)" = "end: start refused, exit status 1" ] || fail "log: $(cat "$LOG")"
    [ "$before" = "$(drives_snapshot)" ] || fail "files were written: $(diff <(echo "$before") <(drives_snapshot))"
    ;;
  medium_from_home)
    # A menu entry starts programs in $HOME: --medium names the medium.
    cd_dir=$(medium_outside_drives)
    mkdir -p "$E2E_TMP/home"
    (cd "$E2E_TMP/home" && exec "$BUILD_DIR/telmor-setup" --medium "$cd_dir") >"$E2E_TMP/setup.log" 2>&1 &
    SETUP_PID=$!
    press "$(wait_window "$SETUP_CAPTION" 60)" Return
    confirm_info 9415 60
    confirm_info 32 60
    wait_closing_screen
    expect_exit 0
    expect_demo_data "$c"
    same_file "$c/WTELMORD/TDB/text.txt" "$BUILD_DIR/medium/text.txt"
    ;;
  no_display)
    # No X display: one line that names the program and the way without one; nothing written,
    # not even the drive table of a fresh HOME.
    unset TELMOR_DRIVES
    export HOME=$E2E_TMP/fresh-home XDG_DATA_HOME=$E2E_TMP/fresh-home/.local/share
    mkdir -p "$HOME"
    for display in "" ":9797"; do
      status=0
      (cd "$MEDIUM_DIR" && DISPLAY=$display exec timeout -k 5 60 "$BUILD_DIR/telmor-setup") \
        >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
      [ "$status" = 1 ] || fail "DISPLAY='$display': status $status"
      [ ! -s "$E2E_TMP/out" ] || fail "DISPLAY='$display': stdout: $(cat "$E2E_TMP/out")"
      [ "$(wc -l <"$E2E_TMP/err")" = 1 ] || fail "DISPLAY='$display': stderr: $(cat "$E2E_TMP/err")"
      grep -Eq "^telmor-setup: no X display found .*'telmor-setup --unattended --drive X' installs" \
        "$E2E_TMP/err" || fail "DISPLAY='$display': $(cat "$E2E_TMP/err")"
    done
    [ -z "$(ls -A "$HOME")" ] || fail "a start without a display wrote $(find "$HOME")"
    ;;
  command_lines)
    cd_dir=$(medium_outside_drives)
    mkdir -p "$E2E_TMP/home" "$E2E_TMP/empty" "$E2E_TMP/m中"
    "$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/data/WTELMORD/TMR" >/dev/null
    # A master file too short to read: the installation on D ends in the fatal stop.
    mkdir -p "$d/WTELMORD/TMR"
    printf 'short' >"$d/WTELMORD/TMR/stamm.dat"
    # STATUS|PROGRAM ARGS|STDOUT|STDERR: the outputs as extended regular expressions for the
    # first line, "-" for nothing at all, "USAGE:regex" for a usage error (that line and the hint
    # at --help, nothing else). Run from an empty $HOME; E is this test's folder.
    while IFS='|' read -r expected command out err; do
      [ -n "$expected" ] || continue
      command=${command//E\//$E2E_TMP/} out=${out//E\//$E2E_TMP/} err=${err//E\//$E2E_TMP/}
      status=0
      # shellcheck disable=SC2086
      (cd "$E2E_TMP/home" && exec timeout -k 5 60 $command) >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
      what="[$command] stdout: $(head -c 600 "$E2E_TMP/out") stderr: $(head -c 600 "$E2E_TMP/err")"
      [ "$status" = "$expected" ] || fail "status $status, expected $expected: $what"
      program=$(basename "${command%% *}")
      for stream in out err; do
        want=${!stream}
        file=$E2E_TMP/$stream
        if [ "$want" = - ]; then
          [ ! -s "$file" ] || fail "std$stream is not empty: $what"
        elif [ "${want#USAGE:}" != "$want" ]; then
          [ "$(wc -l <"$file")" = 2 ] || fail "a usage error is not two lines: $what"
          head -n1 "$file" | grep -Eq -- "^$program: ${want#USAGE:}" || fail "std$stream: $what"
          tail -n1 "$file" | grep -Eq -- "^Try '$program (--help|help [a-z-]+)' for more information\.$" ||
            fail "no hint at the help: $what"
        else
          head -n1 "$file" | grep -Eq -- "$want" || fail "std$stream /$want/: $what"
        fi
      done
    done <<TABLE
0|$BUILD_DIR/telmor-setup --help|^Usage: telmor-setup \[--medium DIR\]|-
0|$BUILD_DIR/telmor-setup -h|^Usage: telmor-setup|-
0|$BUILD_DIR/telmor-setup --version|^telmor-setup \(telmor\) [0-9]+\.[0-9]+\.[0-9]+$|-
1|$BUILD_DIR/telmor-setup --bogus|-|USAGE:unknown option '--bogus'$
1|$BUILD_DIR/telmor-setup --drive=CD|-|USAGE:--drive takes one letter, not 'CD'$
1|$BUILD_DIR/telmor-setup --unattended|-|USAGE:--unattended needs --drive$
1|$BUILD_DIR/telmor-setup --unattended=1 --drive C|-|USAGE:option '--unattended' takes no value$
1|$BUILD_DIR/telmor-setup --drive C -- --unattended|-|USAGE:unexpected argument '--unattended'$
1|$BUILD_DIR/telmor-setup C|-|USAGE:unexpected argument 'C'$
1|$BUILD_DIR/telmor-setup --medium|-|USAGE:option '--medium' needs a value$
1|$BUILD_DIR/telmor-setup --unattended --drive=C --medium=E/empty|^TELMOR-Setup: Im Ordner E/empty liegt kein Installationsmedium|^telmor-setup: TELMOR-Setup: Im Ordner E/empty liegt kein
1|$BUILD_DIR/telmor-setup --unattended --drive=C --medium E/m中|^TELMOR-Setup: Der Startordner [^ ]*/m中 liegt auf keinem|^telmor-setup: TELMOR-Setup: Der Startordner [^ ]*/m中 liegt
1|$BUILD_DIR/telmor-setup --unattended --drive=C --medium E/nowhere|^TELMOR-Setup: Der Ordner E/nowhere \(--medium\) ist nicht vorhanden|^telmor-setup: TELMOR-Setup: Der Ordner
3|$BUILD_DIR/telmor-setup --unattended --drive=A --medium=E/cd|.|^telmor-setup: TELMOR-Setup: Ungültige Laufwerkbezeichnung$
0|$BUILD_DIR/telmor-setup --medium=E/cd --unattended --drive=c --|.|-
2|$BUILD_DIR/telmor-setup --medium=E/cd --unattended --drive=D|.|^telmor-setup: fatal stop at step 2, code 100: STAMM\.DAT$
0|$BUILD_DIR/telmor-medium --help|^usage: telmor-medium COMMAND|-
0|$BUILD_DIR/telmor-medium -h|^usage: telmor-medium COMMAND|-
0|$BUILD_DIR/telmor-medium --version|^telmor-medium \(telmor\) [0-9]+\.[0-9]+\.[0-9]+$|-
2|$BUILD_DIR/telmor-medium|-|USAGE:no command given$
2|$BUILD_DIR/telmor-medium bogus|-|USAGE:unknown command 'bogus'$
2|$BUILD_DIR/telmor-medium --bogus|-|USAGE:unknown option '--bogus'$
2|$BUILD_DIR/telmor-medium --help sets|-|USAGE:'--help' takes no arguments$
2|$BUILD_DIR/telmor-medium sets|-|USAGE:usage: telmor-medium sets DIR$
2|$BUILD_DIR/telmor-medium sets --force E/cd|-|USAGE:sets: unknown option '--force'$
2|$BUILD_DIR/telmor-medium help nonsense|-|USAGE:unknown command 'nonsense'$
0|$BUILD_DIR/telmor-medium help sets|^usage: telmor-medium sets DIR$|-
0|$BUILD_DIR/telmor-medium sets -- E/cd|^ *set +written|-
1|$BUILD_DIR/telmor-medium verify E/cd/TMR00009|-|^telmor-medium: verify: .*no such set
1|$BUILD_DIR/telmor-medium list E/empty|-|^telmor-medium: list: cannot read
1|$BUILD_DIR/telmor-medium sets E/nowhere|-|^telmor-medium: sets: 
0|$BUILD_DIR/telmor-medium backup E/data E/sets 7|^TMR00007 written to E/sets$|-
0|$BUILD_DIR/telmor-medium backup --force -- E/data E/sets 7|^TMR00007 written to E/sets$|-
1|$BUILD_DIR/telmor-medium backup E/data E/sets 7|-|^telmor-medium: backup: .*already holds set TMR00007
0|$BUILD_DIR/telmor-medium restore E/sets/TMR00007 E/back|^TMR00007 restored into E/back/WTELMORD/TMR$|-
1|$BUILD_DIR/telmor-medium restore E/sets/TMR00007 E/back|-|holds files already
0|$BUILD_DIR/telmor-medium catalogue --list $BUILD_DIR/medium/text.txt|.|-
2|$BUILD_DIR/telmor-medium catalogue --list|-|USAGE:usage: telmor-medium catalogue
TABLE
    # --version as GNU programs give it: program and package, version, copyright, licence.
    for program in telmor-setup telmor-medium; do
      "$BUILD_DIR/$program" --version >"$E2E_TMP/out"
      sed -n 2p "$E2E_TMP/out" | grep -q '^Copyright (C) 20[0-9][0-9] ' || fail "$program --version: $(cat "$E2E_TMP/out")"
      sed -n 3p "$E2E_TMP/out" | grep -q '^License: ' || fail "$program --version: $(cat "$E2E_TMP/out")"
    done
    # A full standard output: status 1 and one line that says so.
    while read -r program args; do
      status=0
      # shellcheck disable=SC2086
      (cd "$E2E_TMP/home" && exec timeout -k 5 60 "$BUILD_DIR/$program" $args) >/dev/full 2>"$E2E_TMP/err" || status=$?
      what="[$program $args >/dev/full] status $status, stderr: $(cat "$E2E_TMP/err")"
      [ "$status" = 1 ] || fail "$what"
      [ "$(tail -n1 "$E2E_TMP/err")" = "$program: write error on standard output: No space left on device" ] || fail "$what"
    done <<FULL
telmor-setup --help
telmor-setup --version
telmor-medium --help
telmor-medium --version
telmor-medium help sets
telmor-medium list $BUILD_DIR/medium/demo
telmor-medium catalogue --list $BUILD_DIR/medium/text.txt
FULL
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
