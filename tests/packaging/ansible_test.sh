#!/usr/bin/env bash
# The roll-out role deploy/ansible/roles/telmor_setup on three hosts of this machine, reached as
# an administrator would reach them: the unprivileged user t45admin with passwordless sudo runs
# ansible-playbook (local connections, become), with and without pipelining. Each host has its
# farm user (t45anna, t45bernd, t45carla), home and drive table. Anna's medium comes from the
# controller, Bernd's is the installed one, Carla's drive D is a full tmpfs.
#   --check before anything is installed says what it would do and changes nothing;
#   the first run installs on Anna's and Bernd's drives and reports Carla's with the setup's
#   status and the log's end; the logs come back; folders the role makes are 0700 and a folder
#   the user made keeps its mode; the second run changes nothing and says so;
#   after --uninstall, and after a changed program file, the next run installs again, data kept;
#   a newer medium installs over Anna's installation;
#   links planted at the paths the role writes or reads in Anna's home change nothing outside
#   it and bring nothing back;
#   a drive that never answers fails Carla's host within the task's limit.
# Users, sudoers entry, mounts, package and package cache are removed afterwards.
# Usage: ansible_test.sh SOURCE_DIR BUILD_DIR PACKAGE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
package=$(ls "$3"/telmor_*.deb)
last_run=""
source "$(dirname "$0")/lib.sh"
# fail, as the library has it, with the end of the last playbook run.
fail() {
  echo "FAIL: $*" >&2
  [ -z "$last_run" ] || { grep -A2 '^fatal:' "$last_run" | cut -c1-600 >&2; tail -n 8 "$last_run" >&2; }
  exit 1
}
need_root_without_package "makes users and installs a package"
command -v sudo >/dev/null && command -v setfacl >/dev/null || { echo "skipped: sudo or acl is missing"; exit 77; }
admin=t45admin
users=(t45anna t45bernd t45carla)
sudoers=/etc/sudoers.d/telmor-t45-test
tmp=$(mktemp -d /tmp/telmor-t45-ansible-XXXXXX)
chmod 755 "$tmp"
full=$tmp/full
hang=$tmp/hang
fs_pid=""
release_hang() {
  if [ -n "$fs_pid" ]; then kill -9 "$fs_pid" 2>/dev/null || true; fi
  umount -l "$hang" 2>/dev/null || true
  if [ -n "$fs_pid" ]; then wait "$fs_pid" 2>/dev/null || true; fi
  fs_pid=""
}
cleanup() {
  release_hang
  mountpoint -q "$full" && umount "$full"
  rm -f "$sudoers"
  for u in "${users[@]}" "$admin"; do
    if id "$u" >/dev/null 2>&1; then pkill -KILL -u "$u" 2>/dev/null || true; userdel -r "$u" 2>/dev/null || true; fi
  done
  purge_package
  rm -rf /var/cache/telmor-rollout "$tmp"
}
trap cleanup EXIT
for u in "${users[@]}" "$admin"; do
  if id "$u" >/dev/null 2>&1; then userdel -r "$u" 2>/dev/null || true; fi
  useradd -m -s /bin/bash "$u"
done
echo "$admin ALL=(ALL:ALL) NOPASSWD: ALL" >"$sudoers.new"
chmod 440 "$sudoers.new"
visudo -cqf "$sudoers.new" || fail "the sudoers entry"
mv "$sudoers.new" "$sudoers"
mkdir "$full"
mount -t tmpfs -o size=64k,uid="$(id -u t45carla)",mode=0755 t45full "$full" ||
  { echo "skipped: cannot mount a tmpfs"; exit 77; }
head -c 60k /dev/zero >"$full/filler" 2>/dev/null || true
# What the controller user reads: the package, the medium, the playbook; its own folders.
cp "$package" "$tmp/"
deb=$tmp/$(basename "$package")
cp -r "$BUILD_DIR/medium/demo" "$tmp/medium"
cp -r "$SOURCE_DIR/deploy/ansible" "$tmp/playbook"
chmod -R a+rX "$tmp"
install -d -o "$admin" "$tmp/logs" "$tmp/ansible"
# Folders the users made themselves keep their modes.
install -d -m 0750 -o t45bernd /home/t45bernd/telmor-c
install -d -m 0700 -o t45bernd /home/t45bernd/telmor-d

cat >"$tmp/inventory.yml" <<INVENTORY
telmor_hosts:
  vars:
    ansible_connection: local
    ansible_python_interpreter: /usr/bin/python3
    telmor_deb: $deb
    telmor_logs: $tmp/logs
    telmor_package_throttle: 1  # the hosts share one dpkg
  hosts:
    t45anna:
      telmor_user: t45anna
      telmor_medium: $tmp/medium
      telmor_drive: C
      telmor_drives: {c: /home/t45anna/telmor-c}
    t45bernd:
      telmor_user: t45bernd
      telmor_drive: d
      telmor_drives: {c: /home/t45bernd/telmor-c, d: /home/t45bernd/telmor-d}
    t45carla:
      telmor_user: t45carla
      telmor_drive: D
      telmor_drives: {c: /home/t45carla/telmor-c, d: $full}
INVENTORY
playbook() {  # OUTPUT PIPELINING [OPTIONS]: runs site.yml as the admin, leaves its status in RC
  RC=0
  last_run=$1
  local start=$SECONDS
  (cd "$tmp/playbook" &&
     timeout -k 10 1200 sudo -u "$admin" -H env ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 \
       ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCAL_TEMP="$tmp/ansible" ANSIBLE_PIPELINING="$2" \
       /usr/bin/python3 /usr/bin/ansible-playbook -i "$tmp/inventory.yml" "${@:3}" site.yml) >"$1" 2>&1 || RC=$?
  TOOK=$((SECONDS - start))
}
recap() {  # OUTPUT HOST: the host's line of the play recap
  sed -n "s/^$2 *: //p" "$1"
}
homes() { find /home/t45anna /home/t45bernd /home/t45carla -printf '%p %m %s %T@\n' | sort; }
as_anna() { sudo -u t45anna -H env TELMOR_DRIVES=/home/t45anna/.local/share/telmor/drives "$@"; }

# --check before anything is installed: it names what it would do, and does nothing.
before=$(homes)
playbook "$tmp/check" True --check
[ "$RC" = 0 ] || fail "--check on new hosts ended with $RC: $(tail -n 30 "$tmp/check")"
for what in "would install telmor $(dpkg-deb -f "$deb" Version)" "would copy the medium $tmp/medium" \
  "would run telmor-setup --unattended --drive C as t45anna" "would run telmor-setup --unattended --drive D as t45bernd"; do
  grep -q "$what" "$tmp/check" || fail "--check did not say '$what': $(cat "$tmp/check")"
done
! dpkg-query -W -f='${Status}' telmor 2>/dev/null | grep -q installed || fail "--check installed the package"
[ "$(homes)" = "$before" ] || fail "--check changed the homes: $(diff <(echo "$before") <(homes))"
[ -z "$(ls -A "$tmp/logs")" ] || fail "--check brought logs"

playbook "$tmp/run1" True
first_run=$TOOK
[ "$RC" = 2 ] || fail "the first run ended with $RC, not 2 (a host failed): $(tail -n 30 "$tmp/run1")"
for u in t45anna t45bernd; do
  recap "$tmp/run1" "$u" | grep -q 'failed=0' || fail "$u: $(recap "$tmp/run1" "$u")"
  recap "$tmp/run1" "$u" | grep -q 'changed=[1-9]' || fail "$u changed nothing: $(recap "$tmp/run1" "$u")"
  tail -n 1 "$tmp/logs/$u.log" | grep -q 'end: installed (I32), exit status 0$' ||
    fail "$u's log: $(tail -n 3 "$tmp/logs/$u.log" 2>&1)"
done
[ -f /home/t45anna/telmor-c/WTELMORD/TMR/STAMM.DAT ] || fail "nothing installed on Anna's C"
[ -f /home/t45bernd/telmor-d/WTELMORD/TMR/STAMM.DAT ] || fail "nothing installed on Bernd's D"
[ "$(stat -c %U /home/t45bernd/telmor-d/WTELMORD/TMR/STAMM.DAT)" = t45bernd ] || fail "not installed as Bernd"
[ ! -e /home/t45bernd/telmor-c/WTELMORD ] || fail "Bernd's C was written"
[ "$(stat -c %a /home/t45anna/telmor-c)" = 700 ] || fail "Anna's new drive folder is $(stat -c %a /home/t45anna/telmor-c)"
[ "$(stat -c %a /home/t45anna/.local/share/telmor/medium)" = 700 ] || fail "Anna's medium folder is not 0700"
[ "$(stat -c %a /home/t45bernd/telmor-c) $(stat -c %a /home/t45bernd/telmor-d)" = "750 700" ] ||
  fail "Bernd's own folders changed mode: $(stat -c '%n %a' /home/t45bernd/telmor-?)"
[ "$(stat -c %U /home/t45anna/.local/share/telmor/medium/SHA256SUMS)" = t45anna ] || fail "Anna's medium is not hers"
recap "$tmp/run1" t45carla | grep -q 'failed=1' || fail "Carla: $(recap "$tmp/run1" t45carla)"
grep -q 'telmor-setup ended with status [1-9][0-9]* on drive D; the log ends: .*end: ' "$tmp/run1" ||
  fail "Carla's failure is not reported with status and log: $(grep -A3 'Report a failed' "$tmp/run1")"
[ -s "$tmp/logs/t45carla.log" ] || fail "Carla's log did not come back"
[ "$(dpkg-query -W -f='${Version}' telmor)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "the package is not installed"

# The second run, without pipelining: nothing changes on the installed hosts.
logs_before=$(md5sum "$tmp"/logs/t45anna.log "$tmp"/logs/t45bernd.log)
playbook "$tmp/run2" False
[ "$RC" = 2 ] || fail "the second run ended with $RC: $(tail -n 30 "$tmp/run2")"
for u in t45anna t45bernd; do
  recap "$tmp/run2" "$u" | grep -q 'changed=0 .*failed=0' || fail "the second run on $u: $(recap "$tmp/run2" "$u")"
done
[ "$(grep -c 'TELMOR on drive [CD] is current; nothing to install' "$tmp/run2")" = 2 ] || fail "the second run did not say so"
recap "$tmp/run2" t45carla | grep -q 'failed=1' || fail "Carla on the second run: $(recap "$tmp/run2" t45carla)"
[ "$(md5sum "$tmp"/logs/t45anna.log "$tmp"/logs/t45bernd.log)" = "$logs_before" ] || fail "the installed hosts' logs changed"
playbook "$tmp/run2-one" True --limit t45bernd
one_host=$TOOK
recap "$tmp/run2-one" t45bernd | grep -q 'changed=0 .*failed=0' || fail "the no-change run on Bernd: $(recap "$tmp/run2-one" t45bernd)"

# What is installed decides: after --uninstall, and after a changed program file, the next run
# installs again and the data stay.
data_before=$(md5sum /home/t45anna/telmor-c/WTELMORD/TMR/*)
as_anna telmor-setup --uninstall --drive C >"$tmp/uninstall" 2>&1 || fail "--uninstall: $(cat "$tmp/uninstall")"
[ ! -e /home/t45anna/telmor-c/WTELMORD/SHA256SUMS ] || fail "--uninstall left the record"
for pipelining in True False; do
  playbook "$tmp/again-$pipelining" "$pipelining" --limit t45anna
  [ "$RC" = 0 ] || fail "the run after a change ended with $RC: $(tail -n 30 "$tmp/again-$pipelining")"
  recap "$tmp/again-$pipelining" t45anna | grep -q 'changed=[1-9].*failed=0' ||
    fail "not installed again: $(recap "$tmp/again-$pipelining" t45anna)"
  as_anna telmor-setup --verify --drive C >"$tmp/verify" 2>&1 || fail "--verify after the run: $(cat "$tmp/verify")"
  [ "$(md5sum /home/t45anna/telmor-c/WTELMORD/TMR/*)" = "$data_before" ] || fail "Anna's data changed"
  # Then a program file changed behind the record's back.
  changed=$(awk 'NR == 1 { sub(/^[0-9a-f]+ [ *]/, ""); print; exit }' /home/t45anna/telmor-c/WTELMORD/SHA256SUMS)
  echo "changed" | sudo -u t45anna tee -a "/home/t45anna/telmor-c/WTELMORD/$changed" >/dev/null
done

# A newer medium for Anna: the setup runs again and installs over her installation.
cp -r "$SOURCE_DIR/medium" "$tmp/newer-sources"
echo "Neu in dieser Ausgabe: ein Beispiel mehr." >>"$tmp/newer-sources/program/LIESMICH.TXT"
"$BUILD_DIR/telmor-medium" demo "$tmp/newer" "$tmp/newer-sources" >/dev/null || fail "the newer medium"
chmod -R a+rX "$tmp/newer"
playbook "$tmp/run3" True --limit t45anna -e "telmor_medium=$tmp/newer"
[ "$RC" = 0 ] || fail "the run with a newer medium ended with $RC: $(tail -n 30 "$tmp/run3")"
recap "$tmp/run3" t45anna | grep -q 'changed=[1-9].*failed=0' || fail "newer medium: $(recap "$tmp/run3" t45anna)"
grep -q 'Neu in dieser Ausgabe' /home/t45anna/telmor-c/WTELMORD/LIESMICH.TXT || fail "the newer medium was not installed"

# Links planted where the role writes or reads in Anna's home: the medium's folder to a folder
# of root's, the log and the stamp to a file only root may read. Nothing outside her files
# changes, nothing of root's comes back.
mkdir -m 755 "$tmp/roots"
echo "root's own" >"$tmp/roots/file"
secret=$tmp/secret
echo "t45-secret-line" >"$secret"
chmod 600 "$secret"
state=/home/t45anna/.local/share/telmor
roots() { find "$tmp/roots" "$secret" -printf '%p %U %m %s %T@\n'; md5sum "$tmp/roots/file" "$secret"; }
roots_before=$(roots)
rm -rf "$state/medium"
for pair in "medium:$tmp/roots" "rollout.log:$secret" "rollout-c:$secret"; do
  sudo -u t45anna ln -sfn "${pair#*:}" "$state/${pair%%:*}"
done
playbook "$tmp/links" False --limit t45anna
[ "$(roots)" = "$roots_before" ] || fail "a planted link changed root's files: $(diff <(echo "$roots_before") <(roots))"
! grep -rq 't45-secret-line' "$tmp/links" "$tmp/logs" || fail "root's file came back through a planted link"
[ "$RC" = 0 ] || fail "the run with planted links ended with $RC: $(tail -n 30 "$tmp/links")"
[ -d "$state/medium" ] && [ ! -L "$state/medium" ] || fail "the medium was not brought anew"

# A drive that never answers: Carla's host fails within the limit.
mkdir "$hang"
/usr/bin/python3 "$SOURCE_DIR/tests/support/bad_drive_fs.py" hang "$hang" "$tmp/hang-calls" allow_other >"$tmp/fs.log" 2>&1 &
fs_pid=$!
deadline=$((SECONDS + 30))
until awk -v m="$hang" '$2 == m { f = 1 } END { exit !f }' /proc/mounts; do
  kill -0 "$fs_pid" 2>/dev/null || fail "the hanging drive did not mount: $(cat "$tmp/fs.log")"
  [ $SECONDS -lt $deadline ] || fail "the hanging drive did not mount"
  sleep 0.1
done
playbook "$tmp/hang-run" False --limit t45carla -e telmor_drive_timeout=5 \
  -e "{\"telmor_drives\": {\"c\": \"/home/t45carla/telmor-c\", \"d\": \"$hang\"}}"
hang_run=$TOOK
release_hang
[ "$RC" = 2 ] || fail "the run with a hanging drive ended with $RC: $(tail -n 30 "$tmp/hang-run")"
recap "$tmp/hang-run" t45carla | grep -q 'failed=1' || fail "Carla with a hanging drive: $(recap "$tmp/hang-run" t45carla)"
grep -q "expected time frame (5)" "$tmp/hang-run" || fail "the hanging drive was not named as a time-out: $(tail -n 20 "$tmp/hang-run")"
[ "$hang_run" -lt 120 ] || fail "the run with a hanging drive took ${hang_run}s"
echo "ok: first run ${first_run}s for three hosts, no-change run on one host ${one_host}s, hanging drive ${hang_run}s;" \
  "$(recap "$tmp/run1" t45anna) / second run: $(recap "$tmp/run2" t45bernd)"
