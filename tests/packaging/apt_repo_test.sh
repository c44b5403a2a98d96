#!/usr/bin/env bash
# The package through a signed flat apt repository (scripts/apt-repo.sh) on this machine: a file:
# source with a key made here, apt-get install; a newer version signed by a key apt does not know
# is refused by apt-get update; signed right, it upgrades the installed one; then apt-get purge.
# The source entry, the key and apt's lists of the source are removed whatever happens, and the
# machine's installed packages are the same before and after.
# Usage: apt_repo_test.sh SOURCE_DIR PACKAGE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
deb=$(ls "$2"/telmor_*.deb)
source "$(dirname "$0")/lib.sh"
need_root_without_package "installs a package"

tmp=$(mktemp -d /tmp/telmor-t38-apt-XXXXXX)
chmod 755 "$tmp"  # apt reads file: sources as its own user
list=/etc/apt/sources.list.d/telmor-t38-test.list
keyring=/etc/apt/keyrings/telmor-t38-test.gpg
apt_local=(-o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0)
cleanup() {
  purge_package
  rm -f "$list" "$keyring"
  rm -f /var/lib/apt/lists/*"$(basename "$tmp")"*
  rm -rf "$tmp"
}
trap cleanup EXIT
before=$(installed_packages)

export GNUPGHOME=$tmp/gnupg
mkdir -m 700 "$GNUPGHOME"
new_key() {  # NAME: prints the fingerprint of a new signing key without passphrase
  gpg --batch --quiet --passphrase '' --quick-gen-key "$1 <t38@telmor.invalid>" ed25519 sign never 2>/dev/null
  gpg --batch --with-colons --list-keys "$1" | awk -F: '/^fpr/ {print $10; exit}'
}
good=$(new_key "TELMOR test repository")
other=$(new_key "TELMOR stranger")
mkdir -p "$(dirname "$keyring")"
gpg --batch --export "$good" >"$keyring"
chmod 644 "$keyring"
echo "deb [signed-by=$keyring] file:$tmp/repo ./" >"$list"

# Version 1.0.0 as built, and the same package as 1.0.1.
root=$tmp/newer
dpkg-deb -R "$deb" "$root"
sed -i 's/^Version: .*/Version: 1.0.1/' "$root/DEBIAN/control"
newer=$tmp/telmor_1.0.1_amd64.deb
dpkg-deb --root-owner-group -Zxz -b "$root" "$newer" >/dev/null

"$SOURCE_DIR/scripts/apt-repo.sh" "$tmp/repo" --key "$good" "$deb" >/dev/null
[ -s "$tmp/repo/InRelease" ] && [ -s "$tmp/repo/Release.gpg" ] || fail "the repository is not signed"
apt-get update -qq "${apt_local[@]}" >"$tmp/update" 2>&1 || fail "apt-get update: $(cat "$tmp/update")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${apt_local[@]}" telmor >"$tmp/install" 2>&1 ||
  fail "apt-get install: $(cat "$tmp/install")"
[ "$(dpkg-query -W -f='${Version}' telmor)" = 1.0.0 ] || fail "installed $(dpkg-query -W -f='${Version}' telmor)"
/usr/bin/telmor-medium list /usr/share/telmor/medium >/dev/null || fail "the installed telmor-medium"

# Signed by a key apt was not given: apt refuses the repository and keeps 1.0.0.
"$SOURCE_DIR/scripts/apt-repo.sh" "$tmp/repo" --key "$other" "$newer" >/dev/null
if apt-get update "${apt_local[@]}" >"$tmp/update" 2>&1 && ! grep -q 'NO_PUBKEY\|not signed' "$tmp/update"; then
  fail "apt took a repository signed by another key: $(cat "$tmp/update")"
fi
grep -q 'NO_PUBKEY\|not signed\|signature' "$tmp/update" || fail "apt-get update said: $(cat "$tmp/update")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --only-upgrade "${apt_local[@]}" telmor >/dev/null 2>&1 || true
[ "$(dpkg-query -W -f='${Version}' telmor)" = 1.0.0 ] || fail "upgraded from a repository signed by another key"

# Signed right: the upgrade.
"$SOURCE_DIR/scripts/apt-repo.sh" "$tmp/repo" --key "$good" "$newer" >/dev/null
[ "$(grep -c '^Package: telmor$' "$tmp/repo/Packages")" = 2 ] || fail "the repository lacks a version"
apt-get update -qq "${apt_local[@]}" >"$tmp/update" 2>&1 || fail "apt-get update: $(cat "$tmp/update")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --only-upgrade "${apt_local[@]}" telmor >"$tmp/install" 2>&1 ||
  fail "apt-get upgrade: $(cat "$tmp/install")"
[ "$(dpkg-query -W -f='${Version}' telmor)" = 1.0.1 ] || fail "not upgraded: $(dpkg-query -W -f='${Version}' telmor)"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq telmor >"$tmp/remove" 2>&1 || fail "apt-get purge: $(cat "$tmp/remove")"
[ ! -e /usr/bin/telmor-setup ] && [ ! -e /usr/share/telmor ] || fail "files left after the purge"
cleanup
trap - EXIT
expect_packages_as_before "$before"
[ ! -e "$list" ] && [ ! -e "$keyring" ] || fail "the source or the key is left"
echo "ok: installed 1.0.0, refused a foreign signature, upgraded to 1.0.1, purged"
