#!/bin/sh
# Usage: fresh-debian-check.sh [FOLDER]
#
# Runs the README's two commands, `make run` and then `make test`, as a new user would: on a minimal Debian 12 made
# by debootstrap in FOLDER (build/fresh-debian by default), from a clone of the commit that is checked out here. An
# install step that the project's own files miss fails it, though this machine has every package already.
#
# Needs root. The new system takes its packages from the archive that this machine's apt uses, with the same apt
# settings. It is entered through a mount namespace and pivot_root rather than chroot, since the suites make user
# namespaces, which the kernel refuses inside a chroot. Services that packages would start are kept from starting;
# the suites start their own. The folder and its log are removed when the check passes and kept when it fails.
set -eu
cd "$(dirname "$0")/.."

scripts/install-packages.sh fresh
root=$(mkdir -p "${1:-build/fresh-debian}" && cd "${1:-build/fresh-debian}" && pwd)
release=bookworm

# The archive that apt reads Debian's main component from.
# shellcheck disable=SC2016
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian' 'Component: main' | sed -n 1p)
if [ -z "$mirror" ]; then
  echo "apt knows no Debian archive here: run apt-get update first" >&2
  exit 1
fi

elapsed() {
  echo "$(($(date +%s) - $1)) s"
}

make_root() {
  rm -rf "$root"
  mkdir -p "$root"
  debootstrap --variant=minbase --include=git,make,ca-certificates,sudo "$release" "$root" "$mirror" >"$root.log" 2>&1 || {
    cat "$root.log" >&2
    exit 1
  }
  rm -f "$root/etc/apt/sources.list"
  for source in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ ! -f "$source" ] || cp "$source" "$root$source"
  done
  cp -R /etc/apt/apt.conf.d/. "$root/etc/apt/apt.conf.d/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  git clone --quiet --no-hardlinks . "$root/root/kiv"
}

# Runs a command in the new system, as root there, with the environment of a new login.
inside() {
  unshare --mount --propagation private sh -eu -c '
    root=$1
    shift
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mkdir -p "$root/.old-root"
    cd "$root"
    pivot_root . .old-root
    cd /
    umount -l /.old-root
    rmdir /.old-root
    exec env -i HOME=/root LOGNAME=root USER=root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      sh -c "cd /root/kiv && $*"
  ' sh "$root" "$@"
}

# Runs one of the README's commands there. What it prints goes to a log, whose end is shown if it fails.
step() {
  begun=$(date +%s)
  if ! inside "$@" >"$root.log" 2>&1; then
    tail -n 150 "$root.log" >&2
    echo "'$*' failed on a fresh Debian after $(elapsed "$begun"); all it printed is in $root.log" >&2
    exit 1
  fi
  echo "'$*' passed there in $(elapsed "$begun")"
}

start=$(date +%s)
make_root
echo "A minimal Debian 12 in $root in $(elapsed "$start")"
step make run
step make test
rm -rf "$root" "$root.log"
echo "The fresh Debian check passed in $(elapsed "$start")"
