#!/usr/bin/env bash
# Starts a Firebird 4 server for the tests on 127.0.0.1:3051, beside the Firebird 3 one on 3050. Debian 12
# has no Firebird 4, so it runs in a Debian 13 root (debootstrap, minbase) with the packages of Debian 13,
# started inside that root as root. The program reaches it with this machine's Firebird 3 client as
# 127.0.0.1/3051:/path/inside/the/root.fdb. One folder, /var/tmp/aktualizacja-fb4, is the same folder
# at the same path on both sides (a bind mount), so that a test's databases, backups and program folder
# have one path for the server, its gbak and the program alike. Run as root.
# Safe to run again: the root is made once and kept (outside the checkout, so every checkout shares it), a
# running server is left alone, a password that is already right is not changed.
# Usage: scripts/start-firebird4-server.sh
#        (AKT_FB4_ROOT moves the root, default /var/lib/aktualizacja-fb4root; AKT_FB4_SHARED the shared folder)
set -euo pipefail

readonly root=${AKT_FB4_ROOT:-/var/lib/aktualizacja-fb4root}
readonly shared=${AKT_FB4_SHARED:-/var/tmp/aktualizacja-fb4}
readonly admin_password=plumbjoin
readonly host=127.0.0.1
readonly port=3051
readonly packages=(firebird4.0-server firebird4.0-utils libfbclient2)
# Written when the packages are in; a root without it is a set-up that was cut short and is made anew.
readonly ready_mark="$root/.aktualizacja-fb4-ready"
# shellcheck source=scripts/debian_root.sh
source "$(dirname "$0")/debian_root.sh"

listening() {
    (exec 3<>"/dev/tcp/${host}/${port}") 2>/dev/null
}

mounted_in_root() {
    findmnt -rn -o TARGET | grep -qx "$root$1"
}

# proc and dev stay mounted while the server runs: the engine reads /proc/self/exe and /dev/urandom.
mount_system_folders() {
    mounted_in_root /proc || mount -t proc proc "$root/proc"
    if [ ! -c "$root/dev/null" ] || [ ! -c "$root/dev/urandom" ]; then
        mounted_in_root /dev || mount --bind /dev "$root/dev"
    fi
}

mount_shared_folder() {
    mkdir -p "$shared" "$root$shared"
    chmod 1777 "$shared"
    mounted_in_root "$shared" || mount --bind "$shared" "$root$shared"
}

make_root() {
    remove_debian_root
    bootstrap_debian_root trixie
    # The packages' maintainer scripts must not start a server of their own: this script starts it.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    mount_system_folders
    echo "start-firebird4-server: apt-get install ${packages[*]}"
    in_root apt-get update -qq
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}" \
        >"$root.apt.log" 2>&1 || { tail -n 20 "$root.apt.log" >&2; exit 1; }
    touch "$ready_mark"
}

firebird_conf_dir() {
    echo "$root/etc/firebird/4.0"
}

set_port() {
    local file
    file="$(firebird_conf_dir)/service-port.conf"
    [ -f "$file" ] && grep -qx "RemoteServicePort = ${port}" "$file" && return
    printf 'RemoteServicePort = %s\nRemoteBindAddress = %s\n' "$port" "$host" >"$file"
    grep -q 'service-port.conf' "$(firebird_conf_dir)/firebird.conf" ||
        echo 'include service-port.conf' >>"$(firebird_conf_dir)/firebird.conf"
}

can_login() {
    # This machine's Firebird 3 service manager client proves the password without any database.
    fbsvcmgr "${host}/${port}:service_mgr" -user SYSDBA -password "$admin_password" info_server_version \
        >/dev/null 2>&1
}

# With the server stopped, the security database opens without a password through the root's own
# embedded engine.
set_password() {
    local security
    security=$(ls "$root"/var/lib/firebird/4.0/system/security4.fdb)
    printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$admin_password" |
        in_root isql-fb -q -user SYSDBA "${security#"$root"}"
}

start_server() {
    mkdir -p "$root/run/firebird4.0"
    in_root /usr/sbin/fbguard -daemon -forever
    for _ in $(seq 1 60); do
        listening && return
        sleep 0.5
    done
    echo "start-firebird4-server: nothing listens on ${host}:${port} after 30 seconds" >&2
    exit 1
}

exec 9>"$root.lock"
flock 9

if listening; then
    # A server left by an older version of this script runs without the shared folder.
    [ -f "$ready_mark" ] && mount_shared_folder
    if can_login; then
        echo "start-firebird4-server: server up on ${host}:${port}, SYSDBA password already set"
        exit 0
    fi
    echo "start-firebird4-server: something listens on ${host}:${port} but SYSDBA cannot log in" >&2
    exit 1
fi

[ -f "$ready_mark" ] || make_root
mount_system_folders
mount_shared_folder
set_port
set_password
start_server
if ! can_login; then
    echo "start-firebird4-server: the server on ${host}:${port} refuses SYSDBA's password" >&2
    exit 1
fi
echo "start-firebird4-server: server up on ${host}:${port} (root $root), SYSDBA password set"
