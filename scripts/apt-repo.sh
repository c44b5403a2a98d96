#!/usr/bin/env bash
# Makes a flat apt repository in OUT from Debian packages (default: build/telmor_*.deb): the
# packages, Packages (and Packages.gz) and Release by apt-ftparchive; with --key, InRelease and
# Release.gpg signed by gpg with that key (from the keyring of GNUPGHOME). Packages already in OUT
# stay, so that a newer version added beside an older one makes an upgrade.
# A machine uses it with its public key (gpg --export KEYID > /etc/apt/keyrings/telmor.gpg):
#   deb [signed-by=/etc/apt/keyrings/telmor.gpg] file:/srv/telmor ./
# Usage: apt-repo.sh OUT [--key KEYID] [PACKAGE.deb ...]
set -euo pipefail
usage() { echo "usage: apt-repo.sh OUT [--key KEYID] [PACKAGE.deb ...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
out=$1
shift
key=""
debs=()
while [ $# -gt 0 ]; do
  case $1 in
    --key) [ $# -ge 2 ] || usage; key=$2; shift 2 ;;
    --key=*) key=${1#--key=}; shift ;;
    -*) usage ;;
    *) debs+=("$1"); shift ;;
  esac
done
if [ ${#debs[@]} -eq 0 ]; then
  shopt -s nullglob
  debs=("$(dirname "$0")"/../build/telmor_*.deb)
  [ ${#debs[@]} -gt 0 ] || { echo "apt-repo.sh: no build/telmor_*.deb; scripts/package.sh builds it" >&2; exit 1; }
fi
command -v apt-ftparchive >/dev/null || { echo "apt-repo.sh: apt-ftparchive is missing (apt-utils)" >&2; exit 1; }

mkdir -p "$out"
cp -- "${debs[@]}" "$out"/
cd "$out"
apt-ftparchive packages . >Packages
gzip -9 -n -c Packages >Packages.gz
apt-ftparchive -o APT::FTPArchive::Release::Origin=TELMOR -o APT::FTPArchive::Release::Label=TELMOR \
  release . >Release.new
mv Release.new Release
rm -f InRelease Release.gpg
if [ -n "$key" ]; then
  gpg --batch --yes --local-user "$key" --clearsign --output InRelease Release
  gpg --batch --yes --local-user "$key" --armor --detach-sign --output Release.gpg Release
fi
echo "apt repository in $PWD: $(grep -c '^Package:' Packages) packages${key:+, signed by $key}"
