#!/bin/sh
# Usage: install-packages.sh PURPOSE...
#
# Installs the Debian packages that are missing for the given purposes. Each library lists its own in a file
# debian-packages.txt, in lines of the form "purpose: package package ...".
set -eu
cd "$(dirname "$0")/.."

if ! command -v dpkg-query >/dev/null; then
  echo "Not a Debian system: install what the debian-packages.txt files list for: $*" >&2
  exit 0
fi

listed() {
  for purpose in "$@"; do
    find . -path ./build -prune -o -name debian-packages.txt -exec sed -n "s/^$purpose://p" {} +
  done | tr -s ' ' '\n' | sort -u
}

installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p')
missing=$(listed "$@" | grep . | grep -vxF "$installed" | xargs)
[ -n "$missing" ] || exit 0

as_root=
[ "$(id -u)" -eq 0 ] || as_root=sudo
echo "Installing $missing"
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
