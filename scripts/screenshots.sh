#!/usr/bin/env bash
# Screenshots of the main windows for the README, taken from the real program under Xvfb while
# it installs the demonstration medium on a temporary drive C. Writes docs/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
[ -x build/telmor-setup ] || scripts/build.sh
BUILD_DIR=$PWD/build
MEDIUM_DIR=$BUILD_DIR/medium/demo
OUT=$PWD/docs/screenshots
mkdir -p "$OUT"
source tests/e2e/lib.sh

# Cut from the screen, so that windows lying over the one shown stay out of the picture.
shot() {  # window-id name
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/$2.png"
  echo "$OUT/$2.png"
}

# The drive choice window has no caption: the visible unnamed window smaller than the screen.
unnamed_window() {
  local id deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    for id in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "$WIDTH" -lt 1000 ]; then echo "$id"; return 0; fi
    done
    sleep 0.1
  done
  fail "no window without a caption"
}

add_drive C >/dev/null
add_drive D >/dev/null
mkdir -p "$E2E_TMP/drive_d/WTELMORD"
add_drive F >/dev/null
mkdir -p "$E2E_TMP/drive_f/WTELMORD"
add_medium >/dev/null
start_setup
choice=$(unnamed_window)
click "$choice" 182 151   # the item "D": focus
press "$choice" space     # and pick
shot "$choice" drive-choice
click "$choice" 184 272   # "Schließen"
setup=$(wait_window '^Installationsprogramm')
press "$setup" d   # typed over the proposal
shot "$setup" setup-window
press "$setup" Return
shot "$(wait_window '\(9415\)$' 30)" restore-report
press "$(wait_window '\(9415\)$')" Return
shot "$(wait_window '\(32\)$' 30)" installation-done
press "$(wait_window '\(32\)$')" Return
sleep 0.3
closing=$(xdotool search --onlyvisible --name '^Installationsprogramm' | tail -n1)
shot "$closing" closing-screen
wait_exit 20

# The same run at scale factor 2, as on a 192-dpi screen of 1280 x 1024: the drive choice, the
# setup window, the restore report and the closing screen (scaled down to fit the screen).
export TELMOR_SCALE=2
rm -rf "$E2E_TMP/drive_d/WTELMORD"
mkdir -p "$E2E_TMP/drive_d/WTELMORD"
start_setup
choice=$(unnamed_window)
click "$choice" 364 302   # the item "D"
press "$choice" space
shot "$choice" drive-choice-scale-2
click "$choice" 368 544   # "Schließen"
setup=$(wait_window '^Installationsprogramm')
press "$setup" d
shot "$setup" setup-window-scale-2
press "$setup" Return
shot "$(wait_window '\(9415\)$' 30)" restore-report-scale-2
press "$(wait_window '\(9415\)$')" Return
press "$(wait_window '\(32\)$' 30)" Return
sleep 0.3
closing=$(xdotool search --onlyvisible --name '^Installationsprogramm' | tail -n1)
shot "$closing" closing-screen-scale-2
wait_exit 20
