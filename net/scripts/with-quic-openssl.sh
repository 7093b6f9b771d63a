#!/bin/sh
# Usage: with-quic-openssl.sh PROGRAM [ARGUMENT...]
#
# Runs a program with an OpenSSL that has the QUIC TLS callbacks, which came with version 3.5. Where the
# system's is older, the first run unpacks Debian 13's into build/openssl, with the libraries that it needs.
# Nothing on the system changes, and the program's own children run as usual.
set -eu

if pkg-config --atleast-version=3.5 libssl; then
  exec "$@"
fi

folder=$(cd "$(dirname "$0")/../.." && pwd)/build/openssl

# The mirror that the system takes Debian's main archive from. Where apt's lists were removed, only the
# release's name can tell.
# shellcheck disable=SC2016
mirror() {
  . /etc/os-release
  {
    apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian'
    apt-get indextargets --format '$(REPO_URI)' --no-release-info "Release: $VERSION_CODENAME" 'Component: main'
  } | sed -n 1p
}

# apt with a state of its own. It checks the index against the archive keys, and the packages against the index.
private_apt() {
  apt-get -qq -o Dir::Etc::SourceList="$PWD/sources.list" -o Dir::Etc::SourceParts=- \
    -o Dir::State::Lists="$PWD/lists" -o Dir::State::Status=/dev/null -o Dir::Cache="$PWD/cache" \
    -o APT::Default-Release= -o APT::Sandbox::User="$(id -un)" -o Acquire::Languages=none -o Acquire::Retries=3 "$@"
}

fetch() {
  echo "Fetching OpenSSL 3.5 into $folder" >&2
  rm -rf "$folder/download"
  mkdir -p "$folder/download/lists/partial" "$folder/download/cache/archives/partial"
  cd "$folder/download"
  address=$(mirror)
  if [ -z "$address" ]; then
    echo "No Debian mirror is known: install OpenSSL 3.5" >&2
    exit 1
  fi
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $address trixie main" >sources.list
  private_apt update --error-on=any
  private_apt download libssl3t64 libc6 libzstd1 zlib1g
  for package in *.deb; do
    dpkg-deb -x "$package" root
  done
  mv "$(dirname root/usr/lib/*/libssl.so.3)" "$folder/lib"
  rm -rf "$folder/download"
}

if [ ! -d "$folder/lib" ]; then
  mkdir -p "$folder"
  (
    flock 9
    [ -d "$folder/lib" ] || fetch
  ) 9>"$folder/lock" >&2
fi

# That libssl needs the newer C library, which needs its own loader.
exec "$folder"/lib/ld-linux*.so.* --library-path "$folder/lib" "$@"
