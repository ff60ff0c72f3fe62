#!/usr/bin/env bash
# The whole headless update of a list of small databases through the server on 127.0.0.1: each one
# connected, backed up, restored and given two scripts by `aktualizacja --update-list`. Prints the wall
# time of the list and per database. Needs the server (scripts/start-firebird-server.sh).
# Usage: bash bench/update_list.sh BUILD_DIR [DATABASES]
set -euo pipefail
program=$(realpath "$1/src/app/aktualizacja")
count=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog/DBSRC/3" "$work/prog/DBSRC/ADR" "$work/db"
cp "$program" "$work/prog/"
printf 'UPDATE t_program SET dbver = 33;\r\n' >"$work/prog/DBSRC/3/10_TRZY.SQL"
printf "CREATE TABLE t_nowa (id INTEGER);\r\nINSERT INTO t_log VALUES ('ADR');\r\n" >"$work/prog/DBSRC/ADR/20_ADR.SQL"
: >"$work/lista.txt"
for i in $(seq 1 "$count"); do
    isql-fb -q <<EOSQL
CREATE DATABASE '127.0.0.1:$work/db/f$i.fdb' USER 'SYSDBA' PASSWORD 'plumbjoin' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1250;
CREATE TABLE t_program (dbver INTEGER);
CREATE TABLE t_log (s VARCHAR(20));
COMMIT;
INSERT INTO t_program VALUES (3);
COMMIT;
EOSQL
    echo "127.0.0.1:$work/db/f$i.fdb" >>"$work/lista.txt"
done
start=$(date +%s%N)
status=0
"$work/prog/aktualizacja" --update-list "$work/lista.txt" SYSDBA plumbjoin >"$work/out.txt" 2>&1 || status=$?
end=$(date +%s%N)
updated=$(grep -c '  zaktualizowana  kod: 0$' "$work/out.txt" || true)
ms=$(((end - start) / 1000000))
echo "update_list: ${count} databases, ${updated} updated, exit ${status}: ${ms} ms, $((ms / count)) ms each"
