#!/usr/bin/env bash
# The roll-out playbook and role: ansible-playbook --syntax-check on the example inventory, and
# ansible-lint (production profile) without a failure or a warning.
# Usage: ansible_lint_test.sh SOURCE_DIR
set -euo pipefail
cd "$1/deploy/ansible"
export ANSIBLE_NOCOLOR=1 NO_COLOR=1 HOME=${HOME:-/tmp}
/usr/bin/python3 /usr/bin/ansible-playbook -i inventory.example.yml --syntax-check site.yml
out=$(/usr/bin/python3 /usr/bin/ansible-lint --offline --profile production site.yml roles/telmor_setup 2>&1) ||
  { echo "FAIL: ansible-lint: $out"; exit 1; }
grep -q '0 failure(s), 0 warning(s)' <<<"$out" || { echo "FAIL: ansible-lint: $out"; exit 1; }
echo "ok: $(tail -n 1 <<<"$out")"
