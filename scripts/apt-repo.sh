#!/usr/bin/env bash
# Makes or extends a flat apt repository in OUT with the Debian packages named (default:
# build/telmor_*.deb). The repository lists what it listed before and the packages named, nothing
# else: a .deb that someone else put into OUT is neither listed nor signed. A package whose
# version is published already must be the same file; different bytes are refused.
# With --key, InRelease and Release.gpg are signed by gpg with that key (from the keyring of
# GNUPGHOME), and the last published state must carry a good signature from that keyring before
# it is carried over.
# A client never sees a half repository: packages are never rewritten, the indexes are written
# beside the old ones and are also kept under by-hash/SHA256/ (Acquire-By-Hash), and InRelease,
# which names the new indexes by their sums, is switched last with one rename.
# A machine uses it with its public key (gpg --export KEYID > /etc/apt/keyrings/telmor.gpg):
#   deb [signed-by=/etc/apt/keyrings/telmor.gpg] file:/srv/telmor ./
# Usage: apt-repo.sh OUT [--key KEYID] [--suite NAME] [--codename NAME] [--valid-days N]
#                    [PACKAGE.deb ...]
set -euo pipefail
usage() {
  echo "usage: apt-repo.sh OUT [--key KEYID] [--suite NAME] [--codename NAME] [--valid-days N] [PACKAGE.deb ...]" >&2
  exit 2
}
die() { echo "apt-repo.sh: $*" >&2; exit 1; }
[ $# -ge 1 ] || usage
out=$1
shift
key=""
suite=stable
codename=""
valid_days=""
debs=()
while [ $# -gt 0 ]; do
  case $1 in
    --key | --suite | --codename | --valid-days)
      [ $# -ge 2 ] || usage
      case $1 in
        --key) key=$2 ;;
        --suite) suite=$2 ;;
        --codename) codename=$2 ;;
        --valid-days) valid_days=$2 ;;
      esac
      shift 2 ;;
    --key=*) key=${1#--key=}; shift ;;
    --suite=*) suite=${1#--suite=}; shift ;;
    --codename=*) codename=${1#--codename=}; shift ;;
    --valid-days=*) valid_days=${1#--valid-days=}; shift ;;
    -*) usage ;;
    *) debs+=("$(realpath -- "$1")"); shift ;;
  esac
done
codename=${codename:-$suite}
for v in "$suite" "$codename"; do [[ $v =~ ^[A-Za-z0-9][A-Za-z0-9.+_-]*$ ]] || die "'$v' is no suite name"; done
[ -z "$valid_days" ] || [[ $valid_days =~ ^[1-9][0-9]{0,4}$ ]] || die "--valid-days takes a number of days"
if [ ${#debs[@]} -eq 0 ]; then
  shopt -s nullglob
  debs=("$(dirname "$0")"/../build/telmor_*.deb)
  shopt -u nullglob
  [ ${#debs[@]} -gt 0 ] || die "no build/telmor_*.deb; scripts/package.sh builds it"
fi
for tool in apt-ftparchive dpkg-deb sha256sum; do
  command -v "$tool" >/dev/null || die "$tool is missing (apt-utils, dpkg)"
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
# One publisher at a time; the lock is on the folder itself, so nothing in it is opened for it.
exec 9<"$out"
flock 9
cd "$out"
work=$(mktemp -d "$out/.publish-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The state published last: its Packages, taken only when it is the one the signed Release names.
field() { awk -v f="$1" '$1 == f ":" { print $2; exit }'; }
release_sum() {  # FILE NAME: the SHA256 that the Release text in FILE gives NAME
  awk -v n="$2" '/^SHA256:/ { s = 1; next } /^[^ ]/ { s = 0 } s && $3 == n { print $1; exit }' "$1"
}
: >"$work/published"
if [ -e Packages ] || [ -e InRelease ] || [ -e Release ]; then
  if [ -n "$key" ] && [ -e InRelease ]; then
    gpg --batch --status-fd 3 --output "$work/last-release" --decrypt InRelease 3>"$work/status" 2>/dev/null ||
      die "$out/InRelease carries no good signature of this keyring; nothing was changed"
    grep -q '^\[GNUPG:\] VALIDSIG ' "$work/status" ||
      die "$out/InRelease carries no good signature of this keyring; nothing was changed"
  elif [ -n "$key" ]; then
    die "$out holds an unsigned repository; nothing was changed"
  else
    [ -e Release ] || die "$out holds Packages without Release; nothing was changed"
    cp Release "$work/last-release"
  fi
  want=$(release_sum "$work/last-release" Packages)
  [ -n "$want" ] || die "the last Release names no Packages by SHA256; nothing was changed"
  [ "$(sha256sum <Packages | cut -d' ' -f1)" = "$want" ] ||
    die "$out/Packages is not the one the last Release names; nothing was changed"
  cp Packages "$work/published"
fi

# The packages named: each under its canonical name; a name that is taken must hold the same
# bytes, and so must every published file of the same package, version and architecture.
mkdir "$work/new"
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || die "$deb is not a file"
  pkg=$(dpkg-deb -f "$deb" Package) && ver=$(dpkg-deb -f "$deb" Version) && arch=$(dpkg-deb -f "$deb" Architecture) ||
    die "$deb is no Debian package"
  [[ "$pkg $ver $arch" =~ ^[a-z0-9][a-z0-9.+-]*\ [A-Za-z0-9.+~:-]+\ [a-z0-9-]+$ ]] || die "$deb: odd control fields"
  name=${pkg}_${ver#*:}_${arch}.deb
  sum=$(sha256sum <"$deb" | cut -d' ' -f1)
  published=$(awk -v p="$pkg" -v v="$ver" -v a="$arch" '
    /^Package:/ { P = $2 } /^Version:/ { V = $2 } /^Architecture:/ { A = $2 } /^SHA256:/ { S = $2 }
    /^$/ { if (P == p && V == v && A == a) print S; P = V = A = S = "" }
    END { if (P == p && V == v && A == a) print S }' "$work/published")
  if [ -n "$published" ]; then
    [ "$published" = "$sum" ] || die "$pkg $ver ($arch) is published with other bytes; refusing $deb"
    continue
  fi
  if [ -e "$name" ] || [ -L "$name" ]; then
    [ -f "$name" ] && [ ! -L "$name" ] && [ "$(sha256sum <"$name" | cut -d' ' -f1)" = "$sum" ] ||
      die "$out/$name exists with other bytes; refusing $deb"
  fi
  cp -- "$deb" "$work/new/$name"
  [ "$(sha256sum <"$work/new/$name" | cut -d' ' -f1)" = "$sum" ] || die "$deb changed while it was read"
done

# The new Packages: what was published, and the entries of the packages named.
(cd "$work/new" && apt-ftparchive packages .) >"$work/added"
mkdir "$work/index"
awk 'BEGIN { RS = ""; ORS = "\n\n" } { print }' "$work/published" "$work/added" >"$work/index/Packages"
gzip -9 -n -c "$work/index/Packages" >"$work/index/Packages.gz"
release_options=(
  -o APT::FTPArchive::Release::Origin=TELMOR -o APT::FTPArchive::Release::Label=TELMOR
  -o APT::FTPArchive::Release::Suite="$suite" -o APT::FTPArchive::Release::Codename="$codename"
  -o APT::FTPArchive::Release::Acquire-By-Hash=yes
  -o APT::FTPArchive::Release::MD5=false -o APT::FTPArchive::Release::SHA1=false
  -o APT::FTPArchive::Release::SHA512=false
)
if [ -n "$valid_days" ]; then
  release_options+=(-o APT::FTPArchive::Release::ValidTime=$((valid_days * 86400)))
fi
(cd "$work/index" && apt-ftparchive "${release_options[@]}" release .) >"$work/Release"
if [ -n "$key" ]; then
  gpg --batch --yes --local-user "$key" --clearsign --output "$work/InRelease" "$work/Release"
  gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$work/Release.gpg" "$work/Release"
fi

# The switch: packages first, then the indexes under their sums, then the files by name, and
# InRelease last, which alone decides what a client that reads it fetches.
for f in "$work"/new/*.deb; do
  [ -e "$f" ] || continue
  [ -e "$(basename "$f")" ] || mv -- "$f" "$(basename "$f")"
done
mkdir -p by-hash/SHA256
for f in Packages Packages.gz; do
  sum=$(sha256sum <"$work/index/$f" | cut -d' ' -f1)
  if [ -e "by-hash/SHA256/$sum" ]; then touch "by-hash/SHA256/$sum"; else cp "$work/index/$f" "$work/$sum" && mv "$work/$sum" "by-hash/SHA256/$sum"; fi
done
for f in Packages Packages.gz; do mv "$work/index/$f" "$f"; done
mv "$work/Release" Release
if [ -n "$key" ]; then
  mv "$work/Release.gpg" Release.gpg
  mv "$work/InRelease" InRelease
else
  rm -f InRelease Release.gpg
fi
# Indexes a client may still be fetching stay a day after they were last current.
find by-hash/SHA256 -maxdepth 1 -type f -mmin +1440 -delete
echo "apt repository in $PWD: $(grep -c '^Package:' Packages) packages${key:+, signed by $key}"
