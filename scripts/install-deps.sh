#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, run and test the program. Run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev googletest
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
    clang libclang-rt-14-dev clang-format
    xvfb xauth x11-utils xdotool
    # The Firebird 4 server of the tests runs in a Debian 13 root made with it.
    debootstrap
    # The window's face where the Windows one is missing: the widest caption fits its box in it.
    fonts-freefont-ttf
    # Qt's own texts in Polish (qtbase_pl.qm): the file dialog, the buttons of the standard dialogs.
    qt6-translations-l10n
    # ACL entries and extended attributes a replaced database file keeps, set and read by the tests.
    acl attr
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi
