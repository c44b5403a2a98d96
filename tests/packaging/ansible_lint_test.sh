#!/usr/bin/env bash
# The roll-out playbook and role: ansible-playbook --syntax-check on the example inventory,
# ansible-lint (production profile) without a failure or a warning, and a variable of the wrong
# type refused by the role's argument specs before any task runs.
# Usage: ansible_lint_test.sh SOURCE_DIR
set -euo pipefail
cd "$1/deploy/ansible"
export ANSIBLE_NOCOLOR=1 NO_COLOR=1 HOME=${HOME:-/tmp} ANSIBLE_RETRY_FILES_ENABLED=0
/usr/bin/python3 /usr/bin/ansible-playbook -i inventory.example.yml --syntax-check site.yml
out=$(/usr/bin/python3 /usr/bin/ansible-lint --offline --profile production site.yml roles/telmor_setup 2>&1) ||
  { echo "FAIL: ansible-lint: $out"; exit 1; }
grep -q '0 failure(s), 0 warning(s)' <<<"$out" || { echo "FAIL: ansible-lint: $out"; exit 1; }

# A drive table given as text, and a time limit that is no number: refused by the argument
# specs, as the first task on the host.
inventory=$(mktemp /tmp/telmor-t45-inventory-XXXXXX.yml)
trap 'rm -f "$inventory"' EXIT
printf 'telmor_hosts:\n  hosts:\n    t45local:\n      ansible_connection: local\n      ansible_python_interpreter: /usr/bin/python3\n' >"$inventory"
for wrong in '{"telmor_drives": "c: /srv/c"}' '{"telmor_setup_timeout": "soon"}'; do
  status=0
  run=$(/usr/bin/python3 /usr/bin/ansible-playbook -i "$inventory" -e telmor_deb=/nonexistent.deb -e "$wrong" site.yml 2>&1) ||
    status=$?
  [ "$status" = 2 ] || { echo "FAIL: $wrong ended with $status: $run"; exit 1; }
  grep -q 'Validating arguments against arg spec' <<<"$run" && grep -q 'ok=0 ' <<<"$run" &&
    grep -q 'is of type\|cannot be converted' <<<"$run" || { echo "FAIL: $wrong was not refused by the role's argument checks: $run"; exit 1; }
done
echo "ok: $(tail -n 1 <<<"$out"); wrong types refused"
