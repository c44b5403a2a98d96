#!/usr/bin/env bash
# Two unattended runs of the real telmor-setup on one target at once: the same user with and
# without XDG_RUNTIME_DIR and HOME (a desktop session and a cron job), and two users with homes
# of their own on a shared drive. Never two installers on one installation folder; a run that
# ends with 0 leaves a whole installation; a refused run writes nothing.
# The runs' users are real users of this test (made once, reused), so that each has a home in the
# password database, where its lock folder lies whatever HOME says. Needs root for that; else
# skipped (77).
# Usage: concurrent_e2e.sh BUILD_DIR CASE [ROUNDS]
set -euo pipefail
unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
CASE=$2
ROUNDS=${3:-20}
MEDIUM_DIR=$BUILD_DIR/medium/demo
source "$(dirname "$0")/../e2e/lib.sh"
[ "$(id -u)" = 0 ] || { echo "skipped: needs root to run as other users"; exit 77; }

# Users of this case alone: the cases run at the same time.
USER_A=t34c${CASE:0:4}a
USER_B=t34c${CASE:0:4}b
for u in "$USER_A" "$USER_B"; do
  id -u "$u" >/dev/null 2>&1 || useradd -M -d /nonexistent -s /usr/sbin/nologin "$u"
  mkdir -m 700 "$E2E_TMP/home_$u"
  chown "$u:$u" "$E2E_TMP/home_$u"
  usermod -d "$E2E_TMP/home_$u" "$u"
done
LOCKS_A=$E2E_TMP/home_$USER_A/.local/state/telmor/locks

chmod 755 "$E2E_TMP"
add_medium >/dev/null
chmod -R a+rX "$E2E_TMP/medium"
mkdir -p "$E2E_TMP/bin"
cp "$BUILD_DIR/telmor-setup" "$E2E_TMP/bin/"
chmod 755 "$E2E_TMP/bin" "$E2E_TMP/bin/telmor-setup"
"$BUILD_DIR/telmor-medium" demo-data "$E2E_TMP/expected" >/dev/null
TARGET=$E2E_TMP/target
REFUSED_GUARD='TELMOR-Setup: TELMOR läuft bereits!'
REFUSED_LOCK='TELMOR-Setup: Ein anderes Setup installiert gerade auf Laufwerk D. Starten Sie das Setup bitte erneut, wenn es beendet ist.'

# new_run NAME USER [xdg]: a home, a drive table (C its own, D the shared target, E the medium)
# and, with "xdg", a session folder for the run NAME of USER.
new_run() {
  local name=$1 user=$2 dir=$E2E_TMP/$1
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/drives" "$dir/drive_c" "$dir/xdg"
  ln -s "$dir/drive_c" "$dir/drives/c:"
  ln -s "$TARGET" "$dir/drives/d:"
  ln -s "$E2E_TMP/medium" "$dir/drives/e:"
  chown -R "$user:$user" "$dir"
  chmod 700 "$dir/xdg"
  echo "$user ${3:-}" >"$dir.who"
}

# start_run NAME: the run in the background; its process number in PID_<NAME>.
start_run() {
  local name=$1 dir=$E2E_TMP/$1 user xdg
  read -r user xdg <"$dir.who"
  local env=(PATH=/usr/bin:/bin HOME="$dir/home" TELMOR_DRIVES="$dir/drives")
  [ -z "$xdg" ] || env+=(XDG_RUNTIME_DIR="$dir/xdg")
  # umask 0: the users share the target as a group would.
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i "${env[@]}" \
    sh -c 'umask 0; cd "$1" && exec timeout -k 5 60 "$2" --unattended --drive D --log "$3"' sh \
    "$E2E_TMP/medium" "$E2E_TMP/bin/telmor-setup" "$dir/run.log" >"$dir/out" 2>&1 &
  eval "PID_$name=$!"
}

# end_run NAME: waits for the run; its status in STATUS_<NAME>.
end_run() {
  local pid status=0
  pid=$(eval echo "\$PID_$1")
  wait "$pid" || status=$?
  [ "$status" != 124 ] && [ "$status" != 137 ] || fail "$1 did not end within 60 s"
  eval "STATUS_$1=$status"
}

whole_installation() {
  local f
  [ -f "$TARGET/WTELMORD/TDB/text.txt" ] || return 1
  for f in "$E2E_TMP"/expected/*; do
    cmp -s "$TARGET/WTELMORD/TMR/$(basename "$f")" "$f" || return 1
  done
}

# check_run NAME: what its status says holds.
check_run() {
  local name=$1 status out=$E2E_TMP/$1/out
  status=$(eval echo "\$STATUS_$name")
  case $status in
    0) grep -q '(32)' "$out" || fail "$name ended with 0 without I32: $(cat "$out")"
       whole_installation || fail "$name ended with 0, the installation is not whole: $(cat "$out")" ;;
    1) grep -qxF "$REFUSED_GUARD" "$out" || fail "$name ended with 1: $(cat "$out")" ;;
    3) if ! grep -qxF "$REFUSED_LOCK" "$out"; then
         # A run that started after the other user's installation had ended finds its folder
         # closed to it: it claims nothing (rounds checks that the other one installed).
         [ -n "${OTHER_USERS_FOLDER:-}" ] && ! grep -q '(32)' "$out" ||
           fail "$name ended with 3 but not refused: $(cat "$out")"
         return 0
       fi ;;
    *) fail "$name ended with $status: $(cat "$out")" ;;
  esac
  # A refused run wrote nothing.
  if [ "$status" != 0 ] && grep -q '^Status: .* wird kopiert$' "$out"; then
    fail "$name was refused after it had written: $(cat "$out")"
  fi
}

# rounds NAME1 NAME2: both runs started together on an empty target, ROUNDS times.
rounds() {
  local round refused=0
  for round in $(seq "$ROUNDS"); do
    rm -rf "$TARGET"
    mkdir -m 777 "$TARGET"
    start_run "$1"
    start_run "$2"
    end_run "$1"
    end_run "$2"
    check_run "$1"
    check_run "$2"
    local s1 s2
    s1=$(eval echo "\$STATUS_$1")
    s2=$(eval echo "\$STATUS_$2")
    [ "$s1" = 0 ] || [ "$s2" = 0 ] || fail "round $round: neither run installed"
    [ "$s1" = 0 ] && [ "$s2" = 0 ] || refused=$((refused + 1))
  done
  echo "$refused of $ROUNDS rounds had a run refused"
}

# Whether the target holds nothing but perhaps the installation folder with its lock file.
wrote_nothing() {
  [ -z "$(cd "$TARGET" && find . -mindepth 1 ! -path ./WTELMORD ! -path ./WTELMORD/.telmor.lock)" ]
}

# held PATH: the file or folder is there and another process holds its lock.
held() {
  local status=0
  [ -e "$1" ] || return 1
  flock -n -E 99 "$1" true || status=$?
  [ "$status" = 99 ]
}

# hold USER PATH: a process of USER holds the lock on PATH (a folder, or a file made when missing)
# until let_go.
# The holder locks, then becomes "sleep" with the lock: ending it lets go.
hold() {
  setpriv --reuid="$1" --regid="$1" --clear-groups sh -c \
    'umask 0; if [ -d "$1" ]; then exec 9<"$1"; else exec 9>>"$1"; fi && flock 9 && exec sleep infinity' \
    sh "$2" >/dev/null 2>&1 &
  HOLDER=$!
  local deadline=$((SECONDS + 60))
  until held "$2"; do
    [ $SECONDS -lt $deadline ] || fail "$2 was not held"
    sleep 0.1
  done
}
let_go() {
  kill "$HOLDER"
  wait "$HOLDER" 2>/dev/null || true
}

case $CASE in
  # A desktop session's run and a cron job's run of one user meet in one lock folder.
  same_user_rounds)
    new_run desktop "$USER_A" xdg
    new_run cron "$USER_A"
    rounds desktop cron
    ;;
  # Two users with homes of their own install on one shared drive.
  two_users_rounds)
    new_run first "$USER_A" xdg
    new_run second "$USER_B"
    # The run that takes the installation's lock makes its folders (mode 0755): the other
    # user's run is refused, or, when it starts only after the first has ended, cannot write
    # into that folder and ends with status 3.
    OTHER_USERS_FOLDER=1
    rounds first second
    ;;
  # Held locks, without a race: the user's guard held by a run of another environment, and the
  # target drive held by another user.
  held)
    mkdir -m 777 "$TARGET" "$TARGET/WTELMORD"
    new_run desktop "$USER_A" xdg
    new_run cron "$USER_A"
    setpriv --reuid="$USER_A" --regid="$USER_A" --clear-groups mkdir -p -m 700 "$LOCKS_A"
    hold "$USER_A" "$LOCKS_A/TELMOR.EXE.lock"
    start_run cron
    end_run cron
    [ "$STATUS_cron" = 1 ] || fail "the second run of the user was not refused: $(cat "$E2E_TMP/cron/out")"
    check_run cron
    wrote_nothing || fail "the refused run wrote: $(ls -R "$TARGET")"
    let_go

    hold "$USER_B" "$TARGET/WTELMORD/.telmor.lock"
    start_run desktop
    end_run desktop
    [ "$STATUS_desktop" = 3 ] || fail "the run on a held drive was not refused: $(cat "$E2E_TMP/desktop/out")"
    check_run desktop
    wrote_nothing || fail "the refused run wrote: $(ls -R "$TARGET")"
    let_go
    start_run desktop
    end_run desktop
    [ "$STATUS_desktop" = 0 ] || fail "the run after the holder ended: $(cat "$E2E_TMP/desktop/out")"
    check_run desktop
    ;;
  # A drive whose root the user may only read, with an installation folder of the user's own:
  # the run installs. Another user who may only read that folder can take no lock there: its
  # run is refused before it writes, and blocks nobody.
  read_only_root)
    mkdir -m 755 "$TARGET"
    mkdir -m 755 "$TARGET/WTELMORD"
    chown "$USER_A:$USER_A" "$TARGET/WTELMORD"
    new_run reader "$USER_B" xdg
    new_run owner "$USER_A" xdg
    start_run reader
    end_run reader
    [ "$STATUS_reader" = 3 ] || fail "a reader's run was not refused: $(cat "$E2E_TMP/reader/out")"
    grep -qxF 'TELMOR-Setup: Die Installation auf Laufwerk D kann nicht gesperrt werden;Fehler :5' \
      "$E2E_TMP/reader/out" || fail "the reader's run was refused for another reason: $(cat "$E2E_TMP/reader/out")"
    wrote_nothing || fail "the reader's run wrote: $(ls -R "$TARGET")"
    start_run owner
    end_run owner
    [ "$STATUS_owner" = 0 ] || fail "the run on a read-only root did not install: $(cat "$E2E_TMP/owner/out")"
    check_run owner
    [ "$(ls -A "$TARGET")" = WTELMORD ] || fail "the run wrote into the root: $(ls -A "$TARGET")"
    ;;
  *) fail "unknown case $CASE" ;;
esac
echo "ok"
