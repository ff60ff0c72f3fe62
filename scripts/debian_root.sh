# shellcheck shell=bash
# Sourced by the scripts that make a Debian root of their own with debootstrap: the Firebird 4 server of
# the tests and the package check. The caller sets $root, the root's folder.
#
#   remove_debian_root        removes $root; refuses / and a root with file systems mounted in it
#   bootstrap_debian_root S   makes a minbase root of the Debian suite S in $root, from the mirror this
#                             machine's apt reaches; when debootstrap fails, the end of its log
#                             ($root.debootstrap.log) goes to standard error and the script exits 1
#   in_root COMMAND...        runs COMMAND inside $root with a clean environment

remove_debian_root() {
    if [ "$root" = / ] || [ -z "$root" ]; then
        echo "${0##*/}: the root folder must not be /" >&2
        exit 1
    fi
    # Removing a root that still has /dev or /proc mounted in it would remove the machine's own.
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
        echo "${0##*/}: $root has file systems mounted in it; unmount them first" >&2
        exit 1
    fi
    rm -rf "$root"
}

# The mirror this machine's apt already reaches, so the root comes from the same place.
debian_mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null | grep -v '^[[:space:]]*#' |
        grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n1 | tr -d ' ') || true
    echo "${uri:-http://deb.debian.org/debian}"
}

bootstrap_debian_root() {
    local suite=$1 mirror
    command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
    mirror=$(debian_mirror)
    echo "${0##*/}: debootstrap $suite (minbase) from $mirror into $root"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
        { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
}

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}
