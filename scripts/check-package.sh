#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root and does the program's main job there:
# create mode on an embedded database, without a display, once through /usr/bin/aktualizacja as
# root and once by a plain user from a writable copy of the program folder; then reads the database
# back with isql-fb. Then a plain user updates a database through the installed program itself, with
# ISC_USER and ISC_PASSWORD, its files in the user's state folder; `man aktualizacja` shows the page,
# and lintian judges the package. Prints the figures (package size, debootstrap and apt times, the
# run's time and exit code). Run as root; it downloads a whole Debian root, so it is not part of the
# tests.
# Usage: scripts/check-package.sh [package.deb] [root folder]
#        (defaults: build-package/aktualizacja_*.deb from scripts/package.sh, /var/tmp/aktualizacja-root;
#        the root folder is made anew)
set -euo pipefail
cd "$(dirname "$0")/.."

package=$(realpath "${1:-$(ls build-package/aktualizacja_*.deb)}")
root=$(realpath -m "${2:-/var/tmp/aktualizacja-root}")
# shellcheck source=scripts/debian_root.sh
source scripts/debian_root.sh

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" || umount -l "${mounted[i]}"
    done
    mounted=()
}
trap unmount_all EXIT

seconds_since() {
    awk -v start="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - start }'
}

remove_debian_root
start=$(date +%s.%N)
bootstrap_debian_root bookworm
debootstrap_seconds=$(seconds_since "$start")

mount -t proc proc "$root/proc" && mounted+=("$root/proc")
# debootstrap makes the device nodes itself where it may; elsewhere the machine's /dev is lent.
if [ ! -c "$root/dev/null" ]; then
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
fi

echo "== apt-get install ./$(basename "$package")"
cp "$package" "$root/tmp/"
packages_before=$(in_root dpkg-query -W | wc -l)
start=$(date +%s.%N)
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$package")" \
    >"$root.apt.log" 2>&1 || { tail -n 20 "$root.apt.log"; exit 1; }
apt_seconds=$(seconds_since "$start")
packages_after=$(in_root dpkg-query -W | wc -l)
grep -E '^Depends|^Recommends' <(dpkg-deb --field "$package")

echo "== --version through the /usr/bin link"
in_root aktualizacja --version

# The plain user goes first: the embedded engine's lock folder, /tmp/firebird, is made with mode
# 0770 by whoever uses the engine first, and once root has made it no plain user may use it.
echo "== create mode by a plain user, from a copy of the program folder"
in_root useradd --create-home aktuser
# shellcheck disable=SC2016 # $HOME is the user's, expanded by the user's shell
in_root su aktuser -c 'cp -r /usr/lib/aktualizacja "$HOME/aktualizacja"'
user_code=0
# shellcheck disable=SC2016
in_root su aktuser -c '"$HOME/aktualizacja/aktualizacja" "" /tmp/aktuser.fdb SYSDBA masterkey T' \
    >"$root.run-user.log" 2>&1 || user_code=$?
tail -n 3 "$root.run-user.log"
echo "exit code $user_code; log.txt: $(ls "$root/home/aktuser/aktualizacja/log.txt")"

echo "== create mode through /usr/bin/aktualizacja, as root"
start=$(date +%s.%N)
code=0
in_root aktualizacja "" /tmp/root.fdb SYSDBA masterkey T >"$root.run-root.log" 2>&1 || code=$?
run_seconds=$(seconds_since "$start")
tail -n 3 "$root.run-root.log"
echo "exit code $code in ${run_seconds}s; log.txt written in the real folder: $(ls "$root/usr/lib/aktualizacja/log.txt")"

echo "== the installed program's version and its check of the DBSRC beside it"
in_root aktualizacja --version
check_code=0
in_root aktualizacja --check || check_code=$?
echo "check exit code $check_code"

# One line per database: schema version, rows of KLIENCI, the procedure from DBSRC/5/.
read_back() {
    # shellcheck disable=SC2016 # RDB$ names are SQL, not shell
    printf '%s\n' 'SET LIST ON;' \
        "SELECT (SELECT DBVER FROM T_PROGRAM) AS DBVER, (SELECT COUNT(*) FROM KLIENCI) AS KLIENCI," \
        "(SELECT COUNT(*) FROM RDB\$PROCEDURES WHERE RDB\$PROCEDURE_NAME = 'NASTEPNY_NUMER') AS PROCEDURES" \
        'FROM RDB$DATABASE;' >"$root/tmp/read-back.sql"
    { in_root isql-fb -q -user SYSDBA -password masterkey -input /tmp/read-back.sql "$1" 2>&1 || true; } |
        awk 'NF == 2 { line = line sep $1 "=" $2; sep = " " } END { print line }'
}
echo "== the databases, read back with isql-fb"
root_check=$(read_back /tmp/root.fdb)
user_check=$(read_back /tmp/aktuser.fdb)
echo "/tmp/root.fdb:     $root_check"
echo "/tmp/aktuser.fdb: $user_check"

echo "== update mode by a plain user through the installed program, credentials from the environment"
# An application's update script, put beside the program as its installer would.
rm -rf "$root/usr/lib/aktualizacja/DBSRC"
mkdir -p "$root/usr/lib/aktualizacja/DBSRC/1"
printf 'UPDATE T_PROGRAM SET DBVER = 2;\r\n' >"$root/usr/lib/aktualizacja/DBSRC/1/10_WERSJA.SQL"
printf '%s\n' "CREATE DATABASE '/tmp/wersja1.fdb' USER 'SYSDBA' PASSWORD 'masterkey';" \
    'CREATE TABLE T_PROGRAM (DBVER INTEGER);' 'INSERT INTO T_PROGRAM VALUES (1);' 'COMMIT;' >"$root/tmp/wersja1.sql"
chmod 644 "$root/tmp/wersja1.sql"
in_root su aktuser -c 'isql-fb -q -input /tmp/wersja1.sql'
update_code=0
in_root su aktuser -c 'ISC_USER=SYSDBA ISC_PASSWORD=masterkey aktualizacja --update "" /tmp/wersja1.fdb' \
    >"$root.run-update.log" 2>&1 || update_code=$?
head -n 1 "$root.run-update.log"
tail -n 2 "$root.run-update.log"
state="$root/home/aktuser/.local/state/aktualizacja"
echo "exit code $update_code; in the user's state folder:" $(cd "$state" && ls -d log.txt historia/* Kopia_*.fbk)
printf '%s\n' 'SET LIST ON;' 'SELECT DBVER FROM T_PROGRAM;' >"$root/tmp/dbver.sql"
chmod 644 "$root/tmp/dbver.sql"
update_check=$(in_root su aktuser -c 'isql-fb -q -user SYSDBA -password masterkey -input /tmp/dbver.sql /tmp/wersja1.fdb' |
    awk 'NF == 2 { print $1 "=" $2 }')
echo "/tmp/wersja1.fdb: $update_check"

echo "== man aktualizacja"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q man-db >/dev/null 2>&1
manual=$(in_root env MANWIDTH=100 man aktualizacja 2>&1 | head -n 8)
echo "$manual"

echo "== lintian"
command -v lintian >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q lintian >/dev/null 2>&1
lintian_report=$(lintian --tag-display-limit 0 "$package" 2>&1 || true)
echo "$lintian_report"
lintian_errors=$(grep -c '^E:' <<<"$lintian_report" || true)

expected="DBVER=5 KLIENCI=2 PROCEDURES=1"
echo
echo "== figures"
echo "package:        $(stat -c %s "$package") bytes ($(basename "$package"))"
echo "debootstrap:    ${debootstrap_seconds}s"
echo "apt install:    ${apt_seconds}s, $((packages_after - packages_before)) packages added" \
    "to the $packages_before of minbase"
echo "create run:     ${run_seconds}s, exit code $code (as root); exit code $user_code (plain user, copied folder)"
echo "update run:     exit code $update_code (plain user, installed folder, ISC_USER/ISC_PASSWORD), $update_check"
echo "lintian:        $lintian_errors errors"
if [ "$code" -eq 0 ] && [ "$user_code" -eq 0 ] && [ "$check_code" -eq 0 ] &&
    [ "$root_check" = "$expected" ] && [ "$user_check" = "$expected" ] && [ "$update_code" -eq 0 ] &&
    [ "$update_check" = "DBVER=2" ] && [ -f "$state/log.txt" ] && grep -q AKTUALIZACJA <<<"$manual" &&
    [ "$lintian_errors" -eq 0 ]; then
    echo "database check: passed ($expected; DBVER=2 after the update)"
else
    echo "database check: FAILED (expected $expected, DBVER=2 after the update, the manual page, no lintian error)"
    exit 1
fi
