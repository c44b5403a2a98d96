#!/usr/bin/env bash
# Two (three) real local users on one machine, one of them hostile: the hostile user prepares what
# a shared /tmp or a readable drive lets them, then the victim runs the real telmor-setup
# unattended. The victim installs where its own drive table says, or is refused with a clear
# message; it never installs where the other user chose, and a user who can only read a drive
# cannot stop installations on it. The victim's installation is changed only through its own
# folder, never through a link planted in its place, and uninstall and repair say what they could
# not do. Needs root to make the users (t34victim, t34writer, t34hostile); else skipped (77).
# Usage: hostile_users_e2e.sh BUILD_DIR
set -euo pipefail
unset DISPLAY
BUILD_DIR=$(cd "$1" && pwd)
MEDIUM_DIR=$BUILD_DIR/medium/demo
E2E_BASE=/tmp
source "$(dirname "$0")/../e2e/lib.sh"
[ "$(id -u)" = 0 ] || { echo "skipped: needs root to make the users t34victim, t34writer, t34hostile"; exit 77; }

# The users and /tmp are the machine's: one run at a time on it, whichever build runs it.
exec 9>/run/lock/telmor-hostile-users.lock
flock 9
# Users made once and reused; their homes are folders of this run.
groupadd -f t34share
for u in t34victim t34writer t34hostile; do
  id -u "$u" >/dev/null 2>&1 || useradd -M -d /nonexistent -s /usr/sbin/nologin "$u"
done
usermod -aG t34share t34victim
usermod -aG t34share t34writer
VICTIM_UID=$(id -u t34victim)
HOSTILE_TMP=()
cleanup_hostile() {
  local p
  for p in "${HOSTILE_TMP[@]}"; do rm -rf "$p"; done
  if declare -F stop_display >/dev/null; then stop_display; fi
  cleanup
}
trap cleanup_hostile EXIT

chmod 755 "$E2E_TMP"
add_medium >/dev/null
chmod -R a+rX "$E2E_TMP/medium"
# The victim's runs find their own tables and locks.
unset TELMOR_DRIVES TELMOR_LOCK_DIR
mkdir -p "$E2E_TMP/bin"
cp "$BUILD_DIR/telmor-setup" "$E2E_TMP/bin/"
chmod -R a+rX "$E2E_TMP/bin"
REFUSED_LOCK='TELMOR-Setup: Ein anderes Setup installiert gerade auf Laufwerk D. Starten Sie das Setup bitte erneut, wenn es beendet ist.'

# fresh_home USER: an empty home of this run for USER, in the password database.
fresh_home() {
  local home=$E2E_TMP/home_$1
  rm -rf "$home"
  mkdir -m 700 "$home"
  chown "$1:$1" "$home"
  usermod -d "$home" "$1" >/dev/null 2>&1 || true
  echo "$home"
}

# as USER CMD...: CMD as USER with the user's groups and an environment of nothing but PATH.
as() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --init-groups env -i PATH=/usr/bin:/bin "$@"
}

# run_as USER [VAR=VALUE...] -- ARGS...: the setup as USER, from the medium's root; its output in
# OUT, its status in STATUS. victim_run: the same as the victim.
run_as() {
  local user=$1 env=()
  shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  OUT=$E2E_TMP/victim.out
  STATUS=0
  (cd "$E2E_TMP/medium" && as "$user" "${env[@]}" timeout -k 5 60 "$E2E_TMP/bin/telmor-setup" \
    --unattended "$@") >"$OUT" 2>&1 || STATUS=$?
}
victim_run() { run_as t34victim "$@"; }
installed() { [ -f "$1/WTELMORD/TMR/STAMM.DAT" ] && [ -f "$1/WTELMORD/TDB/text.txt" ]; }
mode_of() { stat -c %a "$1"; }

# drives_of USER DRIVE_D: a fresh home for USER whose drive table has C, Z and D -> DRIVE_D.
drives_of() {
  local home
  home=$(fresh_home "$1")
  as "$1" sh -c 'umask 077; mkdir -p "$1/drives" "$1/drive_c" && ln -s ../drive_c "$1/drives/c:" &&
    ln -s / "$1/drives/z:" && ln -s "$2" "$1/drives/d:"' sh "$home/.local/share/telmor" "$2"
  echo "$home"
}

# hold USER PATH...: a process of USER holds a flock on each PATH it can open (a folder for
# reading, a file for appending, made when missing) until let_go.
hold() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --init-groups sh -c '
    umask 007; n=3
    for p; do
      n=$((n + 1))
      if [ -d "$p" ]; then
        [ -r "$p" ] || continue
        eval "exec $n<\"\$p\""
      else
        (: >>"$p") 2>/dev/null || continue
        eval "exec $n>>\"\$p\""
      fi
      flock -n "$n" || exit 1
    done
    echo held; exec sleep infinity' sh "$@" >"$E2E_TMP/holder.out" 2>&1 &
  HOLDER=$!
  local deadline=$((SECONDS + 60))
  until grep -q held "$E2E_TMP/holder.out"; do
    kill -0 "$HOLDER" 2>/dev/null || fail "the holder of $* ended: $(cat "$E2E_TMP/holder.out")"
    [ $SECONDS -lt $deadline ] || fail "$* were not held"
    sleep 0.1
  done
}
let_go() {
  kill "$HOLDER"
  wait "$HOLDER" 2>/dev/null || true
}

failures=0
row() {
  echo "--- $1"
}
bad() {
  echo "FAIL [$ROW]: $*" >&2
  echo "victim's output: $(cat "$OUT" 2>/dev/null)" >&2
  failures=$((failures + 1))
}

# 1. No HOME: the hostile user made /tmp/.local/share/telmor/drives first, with C: leading to a
# folder of theirs. The victim's table is the one in its home from the password database.
ROW=no_home; row $ROW
VHOME=$(fresh_home t34victim)
if [ ! -e /tmp/.local ]; then
  HOSTILE_TMP+=(/tmp/.local)
  mkdir -p "$E2E_TMP/trap"
  chmod 777 "$E2E_TMP/trap"
  as t34hostile sh -c 'mkdir -p /tmp/.local/share/telmor/drives && chmod -R 777 /tmp/.local &&
    ln -s "$1" /tmp/.local/share/telmor/drives/c: && ln -s / /tmp/.local/share/telmor/drives/z:' \
    sh "$E2E_TMP/trap"
  victim_run -- --drive C
  [ "$STATUS" = 0 ] || bad "status $STATUS"
  [ -z "$(ls -A "$E2E_TMP/trap")" ] || bad "the victim installed into the hostile user's folder"
  installed "$VHOME/.local/share/telmor/drive_c" || bad "not installed on the victim's own drive C"
  for d in "$VHOME/.local/share/telmor" "$VHOME/.local/share/telmor/drives" \
           "$VHOME/.local/share/telmor/drive_c"; do
    [ "$(mode_of "$d")" = 700 ] || bad "$d has mode $(mode_of "$d"), not 700"
  done
else
  echo "skipped: /tmp/.local exists already on this machine"
fi

# 2. XDG_DATA_HOME absolute is the victim's choice and honoured; a relative one is not.
ROW=xdg_data_home; row $ROW
VHOME=$(fresh_home t34victim)
as t34victim mkdir -p "$VHOME/data"
victim_run XDG_DATA_HOME="$VHOME/data" -- --drive C
[ "$STATUS" = 0 ] || bad "status $STATUS"
installed "$VHOME/data/telmor/drive_c" || bad "not installed on the drive C of XDG_DATA_HOME"
[ "$(mode_of "$VHOME/data/telmor/drives")" = 700 ] || bad "the drive table is not 700"
VHOME=$(fresh_home t34victim)
(cd "$VHOME" && victim_run XDG_DATA_HOME=relative -- --drive C)
[ "$STATUS" = 0 ] || bad "relative XDG_DATA_HOME: status $STATUS"
installed "$VHOME/.local/share/telmor/drive_c" || bad "a relative XDG_DATA_HOME was not passed over"

# 3. The named locks: the hostile user made /tmp/telmor-UID first, a folder or a link.
for kind in folder link; do
  ROW=lock_folder_in_tmp_$kind; row $ROW
  VHOME=$(fresh_home t34victim)
  place=/tmp/telmor-$VICTIM_UID
  # What the victim's own earlier runs left there (older versions locked there) goes first.
  if [ ! -L "$place" ] && [ "$(stat -c %U "$place" 2>/dev/null)" = t34victim ]; then rm -rf "$place"; fi
  if [ -e "$place" ] || [ -L "$place" ]; then
    echo "skipped: $place exists already on this machine"
    continue
  fi
  HOSTILE_TMP+=("$place")
  if [ $kind = folder ]; then as t34hostile mkdir -m 700 "$place"; else as t34hostile ln -s /tmp "$place"; fi
  victim_run -- --drive C
  [ "$STATUS" = 0 ] || bad "status $STATUS"
  installed "$VHOME/.local/share/telmor/drive_c" || bad "not installed"
  rm -rf "$place"
done

# 4. One shared drive D (owner the victim, group t34share with the writer, readable by all): a
# user who can only read it cannot stop the victim's installation; a user who may write it
# excludes the victim while it holds the lock.
SHARED=$E2E_TMP/shared
VHOME=$(drives_of t34victim "$SHARED")
mkdir -m 2775 "$SHARED"
chown t34victim:t34share "$SHARED"
# The installation folder as a run of the group made it; its lock lies there.
as t34victim mkdir -m 2775 "$SHARED/WTELMORD"
#   who         holds                                status  installed
rows="t34writer   shared,install,lockfile              3       no
t34hostile  shared,install,lockfile,/            0       yes"
while read -r who what want_status want_installed; do
  ROW="drive_held_by_$who"; row "$ROW"
  paths=()
  IFS=, read -ra parts <<<"$what"
  for p in "${parts[@]}"; do
    case $p in
      shared) paths+=("$SHARED") ;;
      install) paths+=("$SHARED/WTELMORD") ;;
      lockfile) paths+=("$SHARED/WTELMORD/.telmor.lock") ;;
      *) paths+=("$p") ;;
    esac
  done
  hold "$who" "${paths[@]}"
  victim_run -- --drive D
  let_go
  [ "$STATUS" = "$want_status" ] || bad "status $STATUS, not $want_status"
  if [ "$want_installed" = yes ]; then
    installed "$SHARED" || bad "not installed on the shared drive"
  else
    grep -qxF "$REFUSED_LOCK" "$OUT" || bad "not refused as held by another setup"
    [ -n "$(ls -A "$SHARED/WTELMORD" | grep -vxF .telmor.lock)" ] && bad "the refused run wrote"
  fi
done <<<"$rows"

# 5. A folder whose name holds a backslash: its drive path would name another folder
# ("evil\med" read as evil, then med), which the hostile user filled.
ROW=backslash_in_folder_name; row $ROW
VHOME=$(fresh_home t34victim)
mkdir -p "$E2E_TMP/names/evil/med" "$E2E_TMP/names/evil\\med"
cp -a "$E2E_TMP/medium/." "$E2E_TMP/names/evil/med/"
cp -a "$E2E_TMP/medium/." "$E2E_TMP/names/evil\\med/"
chmod -R a+rX "$E2E_TMP/names"
victim_run -- --drive C --medium "$E2E_TMP/names/evil\\med"
[ "$STATUS" = 1 ] || bad "status $STATUS, not 1"
grep -q 'Windows-1252' "$OUT" || bad "no message that the folder has no drive path"
[ -e "$VHOME/.local/share/telmor/drive_c/WTELMORD" ] && bad "the refused run wrote"

# 6. The victim's installation on a drive the group may write, the installation the victim's
# alone: what its uninstall and repair do when another user planted a link in its place, and
# what the others may do to it.
umask 022
SHARED=$E2E_TMP/shared_installed
mkdir -m 2775 "$SHARED"
chown t34victim:t34share "$SHARED"
VHOME=$(drives_of t34victim "$SHARED")
drives_of t34writer "$SHARED" >/dev/null
drives_of t34hostile "$SHARED" >/dev/null
victim_run -- --drive D
[ "$STATUS" = 0 ] && installed "$SHARED" || fail "the installation on the shared drive: $STATUS $(cat "$OUT")"
w=$SHARED/WTELMORD
cp "$w/SHA256SUMS" "$E2E_TMP/record"
whole() { (cd "$w" && sha256sum --quiet -c SHA256SUMS) && cmp -s "$E2E_TMP/record" "$w/SHA256SUMS"; }
# The victim's notes: a copy of the medium with a note of its own, all listed in its SHA256SUMS.
NOTES=$VHOME/notes
as t34victim sh -c 'cp -r "$1" "$2" && echo "Teich 3: Netz flicken" >"$2/notiz.txt" &&
  cd "$2" && rm SHA256SUMS && sha256sum -- * >SHA256SUMS' sh "$E2E_TMP/medium" "$NOTES"
notes() { (cd "$NOTES" && find . -exec ls -ld --time-style=+%s {} + | sort -k9 && sha256sum -- *); }
notes_before=$(notes)

# The writer swaps the installation folder for a link to the victim's notes.
#   task        refused as
rows="uninstall   entfernt
repair      repariert"
while read -r task verb; do
  ROW="planted_link_$task"; row "$ROW"
  as t34writer sh -c 'mv "$1/WTELMORD" "$1/WTELMORD.weg" && ln -s "$2" "$1/WTELMORD"' sh "$SHARED" "$NOTES" ||
    fail "the writer could not plant the link"
  victim_run -- "--$task" --drive D
  as t34writer sh -c 'rm "$1/WTELMORD" && mv "$1/WTELMORD.weg" "$1/WTELMORD"' sh "$SHARED"
  [ "$STATUS" = 1 ] || bad "status $STATUS, not 1"
  grep -qxF "Auf Laufwerk D ist \WTELMORD ($w) ein Verweis, kein Ordner: es wird nichts $verb." "$OUT" ||
    bad "the link was not named"
  [ "$notes_before" = "$(notes)" ] || bad "the victim's notes changed: $(notes)"
  whole || bad "the installation changed"
done <<<"$rows"

# Users who may only read the installation: t34writer may write the drive (and take its lock),
# t34hostile may only read it. Verify reads; repair and uninstall say what they could not do.
#   who         task         status  says
rows="t34hostile  verify       0       Die Installation auf Laufwerk D ist vollständig (
t34writer   uninstall    1       Die Installation auf Laufwerk D kann nicht entfernt werden: $w darf nicht geändert werden (Fehler 5).
t34writer   repair       1       Die Installation auf Laufwerk D kann nicht repariert werden: $w darf nicht geändert werden (Fehler 5)."
while read -r who task want_status says; do
  ROW="read_only_${who}_$task"; row "$ROW"
  run_as "$who" -- "--$task" --drive D
  [ "$STATUS" = "$want_status" ] || bad "status $STATUS, not $want_status"
  grep -qF "$says" "$OUT" || bad "it did not say '$says'"
  if [ "$want_status" != 0 ] && grep -q 'ist vollständig' "$OUT"; then bad "it said the installation is whole"; fi
  whole || bad "the installation changed"
done <<<"$rows"

# A program file that the file system keeps (immutable): uninstall says so, ends 1 and keeps the
# record's line of that file; once it may go, a second uninstall removes it.
ROW=immutable_program_file; row $ROW
skipped_rows=""
probe=$SHARED/chattr-probe
touch "$probe"
if ! why=$(chattr +i "$probe" 2>&1); then
  skipped_rows+=" $ROW"
  echo "skipped: chattr +i does not work on the file system of $SHARED ($(stat -f -c %T "$SHARED")): $why"
  rm -f "$probe"
else
  chattr -i "$probe" && rm "$probe"
  chattr +i "$w/TELMOR.EXE"
  victim_run -- --uninstall --drive D
  chattr -i "$w/TELMOR.EXE"
  [ "$STATUS" = 1 ] || bad "status $STATUS, not 1"
  grep -qxF 'Nicht entfernt: \WTELMORD\TELMOR.EXE (Fehler 5)' "$OUT" || bad "the file kept was not named"
  [ "$(cut -c67- "$w/SHA256SUMS" 2>/dev/null)" = TELMOR.EXE ] ||
    bad "the record does not name just the file kept: $(cat "$w/SHA256SUMS" 2>/dev/null)"
  [ -e "$w/TELMOR.EXE" ] && [ ! -e "$w/RUDOD.EXE" ] && [ ! -e "$w/TDB/text.txt" ] ||
    bad "not the files expected were removed: $(cd "$w" && find . -type f | sort | tr '\n' ' ')"
  victim_run -- --uninstall --drive D
  [ "$STATUS" = 0 ] || bad "the second uninstall: status $STATUS"
  [ ! -e "$w/TELMOR.EXE" ] && [ ! -e "$w/SHA256SUMS" ] || bad "the second uninstall left the program"
  [ -f "$w/TMR/STAMM.DAT" ] || bad "the data files went"
fi

# 7. Trusted keys: a key folder others may write, with the hostile user's key in it, or a key
# file others may write, does not make the hostile user's medium trusted; a keys path that is a
# file is an error, not "no key". Each refuses the start (status 1) before anything is written.
HOSTILE_MEDIUM=$E2E_TMP/hostile_medium
cp -a "$E2E_TMP/medium/." "$HOSTILE_MEDIUM/"
minisign -G -W -p "$E2E_TMP/hostile.pub" -s "$E2E_TMP/hostile.sec" >/dev/null
minisign -S -s "$E2E_TMP/hostile.sec" -m "$HOSTILE_MEDIUM/SHA256SUMS" -t "not TELMOR" >/dev/null
chmod -R a+rX "$HOSTILE_MEDIUM" "$E2E_TMP/hostile.pub"
KEYS=$E2E_TMP/keys
#   kind             the refusal names
rows="open_folder      Der Ordner der vertrauenswürdigen Schlüssel $KEYS
open_key         Der Schlüssel $KEYS/hostile.pub
keys_path_file   Der Ordner der vertrauenswürdigen Schlüssel $KEYS"
while read -r kind refusal; do
  ROW="trusted_keys_$kind"; row "$ROW"
  VHOME=$(fresh_home t34victim)
  rm -rf "$KEYS"
  case $kind in
    open_folder)
      mkdir -m 777 "$KEYS"
      as t34hostile cp "$E2E_TMP/hostile.pub" "$KEYS/hostile.pub"
      ;;
    open_key)
      mkdir -m 755 "$KEYS"
      chown t34victim "$KEYS"
      as t34victim sh -c 'cp "$1" "$2" && chmod 666 "$2"' sh "$E2E_TMP/hostile.pub" "$KEYS/hostile.pub"
      ;;
    keys_path_file) cp "$E2E_TMP/hostile.pub" "$KEYS" && chmod 644 "$KEYS" ;;
  esac
  (cd "$HOSTILE_MEDIUM" && as t34victim TELMOR_TRUSTED_KEYS="$KEYS" timeout -k 5 60 \
    "$E2E_TMP/bin/telmor-setup" --unattended --drive C) >"$OUT" 2>&1 && STATUS=0 || STATUS=$?
  [ "$STATUS" = 1 ] || bad "status $STATUS, not 1"
  grep -qF "$refusal" "$OUT" || bad "the refusal does not name $refusal"
  if [ -e "$VHOME/.local/share/telmor/drive_c/WTELMORD" ]; then bad "the hostile user's medium was installed"; fi
done <<<"$rows"
rm -rf "$KEYS"

# 8. The default log lies in the home of the password database, as the drive table does: a HOME
# in a shared folder, where the hostile user made .local/state/telmor/setup.log (all open) first,
# or an XDG_STATE_HOME folder the hostile user may write, never receives the victim's lines.
SHARED_HOME=$E2E_TMP/shared_home
for where in home xdg_state_home; do
  ROW="default_log_$where"; row "$ROW"
  VHOME=$(fresh_home t34victim)
  rm -rf "$SHARED_HOME"
  mkdir -m 1777 "$SHARED_HOME"
  as t34hostile sh -c 'umask 0; mkdir -p "$1/.local/state/telmor" && echo "the hostile log" >"$1/.local/state/telmor/setup.log"' \
    sh "$SHARED_HOME"
  if [ $where = home ]; then victim_run HOME="$SHARED_HOME" -- --drive C
  else victim_run XDG_STATE_HOME="$SHARED_HOME/.local/state" -- --drive C; fi
  [ "$STATUS" = 0 ] || bad "status $STATUS"
  installed "$VHOME/.local/share/telmor/drive_c" || bad "not installed"
  [ "$(cat "$SHARED_HOME/.local/state/telmor/setup.log")" = "the hostile log" ] ||
    bad "the victim's lines went into the hostile user's log: $(head -c 300 "$SHARED_HOME/.local/state/telmor/setup.log")"
  if [ $where = home ]; then
    own=$VHOME/.local/state/telmor/setup.log
    tail -n1 "$own" | grep -q 'end: installed (I32), exit status 0$' || bad "the victim's own log holds no run"
    [ "$(mode_of "$VHOME/.local/state/telmor")" = 700 ] || bad "the log's folder is not 700"
  else
    grep -q 'this run goes unrecorded' "$OUT" || bad "no word that the log was not used"
  fi
done

# 9. A default log of 64 GB (sparse, more than the machine's memory) is shortened from its tail:
# the run starts and ends as usual and the log keeps its last run and the new one.
ROW=default_log_huge; row $ROW
VHOME=$(fresh_home t34victim)
as t34victim sh -c 'umask 077; mkdir -p "$1" && truncate -s 64G "$1/setup.log" &&
  printf "\n2026-01-01 10:00:00 start: telmor-setup 1.0, earlier run\n" >>"$1/setup.log"' \
  sh "$VHOME/.local/state/telmor"
victim_run -- --drive C
[ "$STATUS" = 0 ] || bad "status $STATUS"
log=$VHOME/.local/state/telmor/setup.log
if [ "$(stat -c %s "$log")" -gt $((1024 * 1024)) ]; then
  bad "the log was not shortened: $(stat -c %s "$log") bytes"
else
  head -n1 "$log" | grep -q 'start: telmor-setup 1.0, earlier run$' || bad "the last run before was not kept"
  tail -n1 "$log" | grep -q 'end: installed (I32), exit status 0$' || bad "the run is not in the log"
fi

# 10. A checked medium on a folder another user may write, its names in upper case as on a copy
# from an ISO 9660 or FAT medium, one document not on it: while the victim's setup window waits,
# the writer adds the archive under the exact names the setup asks for (another archive) and the
# missing document. The victim installs what was checked, and nothing that came later.
ROW=checked_medium_added_to; row $ROW
VHOME=$(fresh_home t34victim)
CASED=$E2E_TMP/cased_medium
LATE_DOC="Struktur des Kontenrahmens.pdf"
cp -a "$E2E_TMP/medium/." "$CASED/"
(cd "$CASED" && mv d_tmrD.000 D_TMRD.000 && mv d_tmrD.dat D_TMRD.DAT && rm -f SHA256SUMS "$LATE_DOC" &&
  sha256sum -- * >"$E2E_TMP/list" && mv "$E2E_TMP/list" SHA256SUMS)
chgrp -R t34share "$CASED"
chmod -R a+rX,g+w "$CASED"
mkdir -p "$E2E_TMP/late/src"
printf 'not from the medium\n' >"$E2E_TMP/late/src/late.txt"
cp "$BUILD_DIR/medium/text.txt" "$E2E_TMP/late/src/text.txt"
printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\LATE.TXT\tlate.txt\n' >"$E2E_TMP/late/src/manifest.txt"
"$BUILD_DIR/telmor-medium" pack "$E2E_TMP/late/src/manifest.txt" "$E2E_TMP/late/packed" >/dev/null
printf 'a late document\n' >"$E2E_TMP/late/packed/$LATE_DOC"
chmod -R a+rX "$E2E_TMP/late"
source "$(dirname "$0")/../../scripts/virtual_display.sh"
start_display
: >"$E2E_TMP/setup.log"
(cd "$CASED" && exec setpriv --reuid=t34victim --regid=t34victim --init-groups env -i PATH=/usr/bin:/bin \
  DISPLAY="$DISPLAY" TELMOR_ECHO_MESSAGES=1 "$E2E_TMP/bin/telmor-setup") >"$E2E_TMP/setup.log" 2>&1 &
SETUP_PID=$!
id=$(wait_window "$SETUP_CAPTION")
as t34writer cp "$E2E_TMP/late/packed/d_tmrD.000" "$E2E_TMP/late/packed/d_tmrD.dat" \
  "$E2E_TMP/late/packed/$LATE_DOC" "$CASED/"
[ -f "$CASED/d_tmrD.dat" ] && [ -f "$CASED/$LATE_DOC" ] || fail "the writer could not add the files"
press "$id" Return
confirm_info 9415
confirm_info 32
wait_closing_screen
expect_exit 0
stop_display
w=$VHOME/.local/share/telmor/drive_c/WTELMORD
OUT=$E2E_TMP/setup.log
if [ -e "$w/LATE.TXT" ]; then bad "the archive added after the check was installed"; fi
if [ -e "$w/$LATE_DOC" ]; then bad "the document added after the check was installed"; fi
[ -f "$w/TELMOR.EXE" ] || bad "the checked archive was not installed"
(cd "$w" && sha256sum --quiet -c SHA256SUMS) || bad "the record does not match what was installed"

[ "$failures" = 0 ] || fail "$failures rows failed"
if [ -n "$skipped_rows" ]; then
  echo "skipped rows:$skipped_rows"
  exit 77
fi
echo "ok"
