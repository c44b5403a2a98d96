#!/usr/bin/env bash
# The roll-out role deploy/ansible/roles/telmor_setup on three hosts of this machine (local
# connections, Debian's ansible-core): each its own user (t38anna, t38bernd, t38carla), home and
# drive table. Anna's medium comes from the controller, Bernd's is the installed one, Carla's
# drive D is a full tmpfs. The first run installs on Anna's and Bernd's drives and reports
# Carla's with the setup's status and the log's end; the logs come back one per host; a second
# run changes nothing on the installed hosts and says so; --check names what it would do and
# does nothing; a newer medium installs over Anna's installation and keeps her data. Users,
# mount, package and package cache are removed afterwards.
# Usage: ansible_test.sh SOURCE_DIR BUILD_DIR PACKAGE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
deb=$(ls "$3"/telmor_*.deb)
last_run=""
source "$(dirname "$0")/lib.sh"
# fail, as the library has it, with the end of the last playbook run.
fail() {
  echo "FAIL: $*" >&2
  [ -z "$last_run" ] || { grep -A2 '^fatal:' "$last_run" | cut -c1-600 >&2; tail -n 8 "$last_run" >&2; }
  exit 1
}
need_root_without_package "makes users and installs a package"
users=(t38anna t38bernd t38carla)
tmp=$(mktemp -d /tmp/telmor-t38-ansible-XXXXXX)
chmod 755 "$tmp"
full=$tmp/full
cleanup() {
  mountpoint -q "$full" && umount "$full"
  for u in "${users[@]}"; do
    if id "$u" >/dev/null 2>&1; then pkill -KILL -u "$u" 2>/dev/null || true; userdel -r "$u" 2>/dev/null || true; fi
  done
  purge_package
  rm -rf /var/cache/telmor-rollout "$tmp"
}
trap cleanup EXIT
for u in "${users[@]}"; do
  id "$u" >/dev/null 2>&1 && userdel -r "$u" 2>/dev/null
  useradd -m -s /bin/bash "$u"
done
mkdir "$full"
mount -t tmpfs -o size=64k,uid="$(id -u t38carla)",mode=0755 t38full "$full" ||
  { echo "skipped: cannot mount a tmpfs"; exit 77; }
head -c 60k /dev/zero >"$full/filler" 2>/dev/null || true

cat >"$tmp/inventory.yml" <<INVENTORY
telmor_hosts:
  vars:
    ansible_connection: local
    ansible_python_interpreter: /usr/bin/python3
    ansible_become_method: su
    telmor_deb: $deb
    telmor_logs: $tmp/logs
    telmor_package_throttle: 1  # the hosts share one dpkg
  hosts:
    t38anna:
      telmor_user: t38anna
      telmor_medium: $BUILD_DIR/medium/demo
      telmor_drive: C
      telmor_drives: {c: /home/t38anna/telmor-c}
    t38bernd:
      telmor_user: t38bernd
      telmor_drive: d
      telmor_drives: {c: /home/t38bernd/telmor-c, d: /home/t38bernd/telmor-d}
    t38carla:
      telmor_user: t38carla
      telmor_drive: D
      telmor_drives: {c: /home/t38carla/telmor-c, d: $full}
INVENTORY
export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCAL_TEMP=$tmp/ansible
playbook() {  # OUTPUT [OPTIONS]: runs site.yml, leaves its status in RC
  RC=0
  last_run=$1
  (cd "$SOURCE_DIR/deploy/ansible" &&
     timeout -k 10 1200 /usr/bin/python3 /usr/bin/ansible-playbook -i "$tmp/inventory.yml" "${@:2}" site.yml) >"$1" 2>&1 || RC=$?
}
recap() {  # OUTPUT HOST: the host's line of the play recap
  sed -n "s/^$2 *: //p" "$1"
}

playbook "$tmp/run1"
[ "$RC" = 2 ] || fail "the first run ended with $RC, not 2 (a host failed): $(tail -n 30 "$tmp/run1")"
for u in t38anna t38bernd; do
  recap "$tmp/run1" "$u" | grep -q 'failed=0' || fail "$u: $(recap "$tmp/run1" "$u")"
  recap "$tmp/run1" "$u" | grep -q 'changed=[1-9]' || fail "$u changed nothing: $(recap "$tmp/run1" "$u")"
  tail -n 1 "$tmp/logs/$u.log" | grep -q 'end: installed (I32), exit status 0$' ||
    fail "$u's log: $(tail -n 3 "$tmp/logs/$u.log" 2>&1)"
done
[ -f /home/t38anna/telmor-c/WTELMORD/TMR/STAMM.DAT ] || fail "nothing installed on Anna's C"
[ -f /home/t38bernd/telmor-d/WTELMORD/TMR/STAMM.DAT ] || fail "nothing installed on Bernd's D"
[ "$(stat -c %U /home/t38bernd/telmor-d/WTELMORD/TMR/STAMM.DAT)" = t38bernd ] || fail "not installed as Bernd"
[ ! -e /home/t38bernd/telmor-c/WTELMORD ] || fail "Bernd's C was written"
recap "$tmp/run1" t38carla | grep -q 'failed=1' || fail "Carla: $(recap "$tmp/run1" t38carla)"
grep -q 'telmor-setup ended with status [1-9][0-9]* on drive D; the log ends: .*end: ' "$tmp/run1" ||
  fail "Carla's failure is not reported with status and log: $(grep -A3 'Report a failed' "$tmp/run1")"
[ -s "$tmp/logs/t38carla.log" ] || fail "Carla's log did not come back"
[ "$(dpkg-query -W -f='${Version}' telmor)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "the package is not installed"

before=$(md5sum "$tmp"/logs/*.log)
playbook "$tmp/run2"
[ "$RC" = 2 ] || fail "the second run ended with $RC: $(tail -n 30 "$tmp/run2")"
for u in t38anna t38bernd; do
  recap "$tmp/run2" "$u" | grep -q 'changed=0 .*failed=0' || fail "the second run on $u: $(recap "$tmp/run2" "$u")"
  grep -q "TELMOR on drive [CD] is current; nothing to install" "$tmp/run2" || fail "the second run did not say so"
done
recap "$tmp/run2" t38carla | grep -q 'failed=1' || fail "Carla on the second run: $(recap "$tmp/run2" t38carla)"
[ "$(md5sum "$tmp"/logs/t38anna.log "$tmp"/logs/t38bernd.log)" = "$(grep -v t38carla <<<"$before")" ] ||
  fail "the installed hosts' logs changed"

# --check on Bernd after his stamp is gone: it says it would run the setup, and runs nothing.
rm /home/t38bernd/.local/share/telmor/rollout-d
playbook "$tmp/check" --check --limit t38anna,t38bernd
[ "$RC" = 0 ] || fail "--check ended with $RC: $(tail -n 30 "$tmp/check")"
grep -q 'would run telmor-setup --unattended --drive D as t38bernd' "$tmp/check" || fail "--check: $(cat "$tmp/check")"
recap "$tmp/check" t38anna | grep -q 'changed=0' || fail "--check on Anna: $(recap "$tmp/check" t38anna)"
[ ! -e /home/t38bernd/.local/share/telmor/rollout-d ] || fail "--check stamped"
[ "$(md5sum "$tmp"/logs/t38bernd.log)" = "$(grep t38bernd <<<"$before")" ] || fail "--check ran the setup"

# A newer medium for Anna: the setup runs again and installs over her installation; her data
# files, already of the current version, stay as they are.
cp -r "$SOURCE_DIR/medium" "$tmp/newer-sources"
echo "Neu in dieser Ausgabe: ein Beispiel mehr." >>"$tmp/newer-sources/program/LIESMICH.TXT"
"$BUILD_DIR/telmor-medium" demo "$tmp/newer" "$tmp/newer-sources" >/dev/null || fail "the newer medium"
chmod -R a+rX "$tmp/newer"
data_before=$(md5sum /home/t38anna/telmor-c/WTELMORD/TMR/*)
playbook "$tmp/run3" --limit t38anna -e "telmor_medium=$tmp/newer"
[ "$RC" = 0 ] || fail "the run with a newer medium ended with $RC: $(tail -n 30 "$tmp/run3")"
recap "$tmp/run3" t38anna | grep -q 'changed=[1-9].*failed=0' || fail "newer medium: $(recap "$tmp/run3" t38anna)"
grep -q 'Neu in dieser Ausgabe' /home/t38anna/telmor-c/WTELMORD/LIESMICH.TXT ||
  fail "the newer medium's files were not installed"
[ "$(md5sum /home/t38anna/telmor-c/WTELMORD/TMR/*)" = "$data_before" ] || fail "Anna's data files changed"
echo "ok: $(recap "$tmp/run1" t38anna) / second run: $(recap "$tmp/run2" t38bernd) / newer medium: $(recap "$tmp/run3" t38anna)"
