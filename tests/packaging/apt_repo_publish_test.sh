#!/usr/bin/env bash
# Publishing with scripts/apt-repo.sh while clients update: a file: repository of small
# packages made here, and an apt client with its own lists, cache and sources (the machine's apt
# is not touched). Twenty-five republishes, each adding a version, beside apt-get update runs: no
# client sees a hash mismatch, an unsigned or a missing file. A package of a published version
# with other bytes is refused; a .deb that someone else put into OUT is neither listed nor
# signed; a Packages changed behind the script's back is refused; Suite, Codename, Valid-Until.
# Usage: apt_repo_publish_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
publish=$SOURCE_DIR/scripts/apt-repo.sh
tmp=$(mktemp -d /tmp/telmor-t45-publish-XXXXXX)
chmod 755 "$tmp"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

export GNUPGHOME=$tmp/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "TELMOR t45 <t45@telmor.invalid>" ed25519 sign never 2>/dev/null
key=$(gpg --batch --with-colons --list-keys t45@telmor.invalid | awk -F: '/^fpr/ {print $10; exit}')
gpg --batch --export "$key" >"$tmp/key.gpg"

package() {  # VERSION [DESCRIPTION]: prints the path of a tiny package t45-dummy of that version
  local root=$tmp/pkg-$1-${2:-plain}
  mkdir -p "$root/DEBIAN"
  printf 'Package: t45-dummy\nVersion: %s\nArchitecture: all\nMaintainer: T <t@telmor.invalid>\nDescription: %s\n' \
    "$1" "${2:-a package for the test}" >"$root/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$root" "$root.deb" >/dev/null
  echo "$root.deb"
}

# The client: its own state, cache and one source.
client=$tmp/client
mkdir -p "$client/lists/partial" "$client/cache/archives/partial" "$client/preferences.d"
echo "deb [signed-by=$tmp/key.gpg] file:$tmp/repo ./" >"$client/sources.list"
apt_client=(-o Dir::Etc::sourcelist="$client/sources.list" -o Dir::Etc::sourceparts=-
  -o Dir::Etc::preferencesparts="$client/preferences.d" -o Dir::State::lists="$client/lists"
  -o Dir::Cache="$client/cache" -o Dir::State::status=/var/lib/dpkg/status -o Debug::NoLocking=1
  -o Acquire::Check-Valid-Until=true)
[ "$(id -u)" != 0 ] || apt_client+=(-o APT::Sandbox::User=root)
update() { apt-get "${apt_client[@]}" update >"$1" 2>&1 && ! grep -q '^[WE]:\|^Err:\|Hash Sum\|not signed' "$1"; }
candidate() { apt-cache "${apt_client[@]}" policy t45-dummy | sed -n 's/^ *Candidate: //p'; }

"$publish" "$tmp/repo" --key "$key" --valid-days 7 --suite farm --codename telmor "$(package 1.0.0)" >/dev/null
grep -q '^Suite: farm$' "$tmp/repo/Release" && grep -q '^Codename: telmor$' "$tmp/repo/Release" ||
  fail "Suite or Codename: $(cat "$tmp/repo/Release")"
valid=$(sed -n 's/^Valid-Until: //p' "$tmp/repo/Release")
[ -n "$valid" ] && [ $(($(date -d "$valid" +%s) - $(date +%s))) -gt $((6 * 86400)) ] || fail "Valid-Until: '$valid'"
update "$tmp/update" || fail "the first update: $(cat "$tmp/update")"
[ "$(candidate)" = 1.0.0 ] || fail "the client sees $(candidate)"

# Twenty-five republishes, each with a new version, while a client updates again and again.
versions=()
for i in $(seq 1 25); do versions+=("$(package "1.1.$i")"); done
(for deb in "${versions[@]}"; do "$publish" "$tmp/repo" --key "$key" --suite farm --codename telmor "$deb" >/dev/null; done) \
  >"$tmp/publisher.log" 2>&1 &
publisher=$!
pids+=("$publisher")
updates=0 failures=0
while kill -0 "$publisher" 2>/dev/null || [ $updates -lt 5 ]; do
  updates=$((updates + 1))
  if ! update "$tmp/update-$updates"; then
    failures=$((failures + 1))
    cp "$tmp/update-$updates" "$tmp/failed-update"
  fi
done
wait "$publisher" || fail "a republish failed: $(cat "$tmp/publisher.log")"
[ $failures = 0 ] || fail "$failures of $updates client updates failed beside the republishes, one said: $(cat "$tmp/failed-update")"
update "$tmp/update" || fail "the last update: $(cat "$tmp/update")"
[ "$(candidate)" = 1.1.25 ] || fail "after the republishes the client sees $(candidate)"

# A published version with other bytes: refused, the repository as it was.
before=$(cd "$tmp/repo" && sha256sum InRelease Packages)
if "$publish" "$tmp/repo" --key "$key" "$(package 1.1.7 'other bytes')" >"$tmp/out" 2>&1; then
  fail "a changed package of a published version was taken: $(cat "$tmp/out")"
fi
grep -q 'published with other bytes' "$tmp/out" || fail "the refusal said: $(cat "$tmp/out")"
[ "$(cd "$tmp/repo" && sha256sum InRelease Packages)" = "$before" ] || fail "the refused run changed the repository"

# A package someone else put into OUT, and a package file renamed over a published one's name:
# neither is listed nor signed by the next republish.
cp "$(package 9.9.9 'planted')" "$tmp/repo/t45-dummy_9.9.9_all.deb"
"$publish" "$tmp/repo" --key "$key" --suite farm --codename telmor "$(package 1.2.0)" >/dev/null
! grep -q '^Version: 9.9.9' "$tmp/repo/Packages" || fail "the planted package was listed"
update "$tmp/update" || fail "update after the planted package: $(cat "$tmp/update")"
[ "$(candidate)" = 1.2.0 ] || fail "the client sees $(candidate)"

# Packages changed behind the script's back (a planted entry): the next republish refuses to
# sign it.
cat "$tmp/repo/Packages" - >"$tmp/Packages" <<'ENTRY'
Package: t45-dummy
Version: 9.9.9
Architecture: all
Filename: ./t45-dummy_9.9.9_all.deb
Size: 1
SHA256: 0000000000000000000000000000000000000000000000000000000000000000
Description: planted

ENTRY
cp "$tmp/Packages" "$tmp/repo/Packages"
if "$publish" "$tmp/repo" --key "$key" --suite farm --codename telmor "$(package 1.3.0)" >"$tmp/out" 2>&1; then
  fail "a changed Packages was signed: $(cat "$tmp/out")"
fi
! gpg --batch --decrypt "$tmp/repo/InRelease" 2>/dev/null | grep -q "$(sha256sum <"$tmp/Packages" | cut -d' ' -f1)" ||
  fail "the changed Packages is named in the signed Release"
echo "ok: $updates client updates beside 25 republishes without a failure; changed, planted and unnamed packages refused"
