#!/usr/bin/env bash
# The program's --update against the same steps done by hand on the same database, the two alternating
# run by run: by hand is gbak -b to a file, gbak -r from it into a new file, mv over the database and
# isql of the version script; the by-hand pipe is gbak -b to stdout through tee into gbak -r from stdin,
# then mv and isql. Each run starts from a fresh copy of the same database (version 3, 1.5 million rows
# and one index for "small", about 5.3 times that for "large"), through the server on 127.0.0.1 as an
# administrator updates it. Prints every run, the medians and their ratios, and the program's peak
# memory (the highest VmHWM of its own process read while it ran; the gbak children are not counted).
# Usage: bench/update_vs_by_hand.sh BUILD_FOLDER [repetitions] [small|large|both]
#        (a Release build: cmake -DCMAKE_BUILD_TYPE=Release; the server from scripts/start-firebird-server.sh)
set -euo pipefail

build=${1:?usage: $0 BUILD_FOLDER [repetitions] [small|large|both]}
repetitions=${2:-3}
sizes=${3:-both}
program=$(realpath "$build/src/app/aktualizacja")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
password=plumbjoin
server=127.0.0.1

work=$(mktemp -d /var/tmp/akt_update_vs_by_hand.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/DBSRC/3"
cp "$program" "$work/program/"
printf 'UPDATE t_program SET dbver = 33;\r\nCREATE TABLE t_nowa (id INTEGER);\r\nCOMMIT;\r\n' \
    >"$work/program/DBSRC/3/10_WERSJA.SQL"
tr -d '\r' <"$work/program/DBSRC/3/10_WERSJA.SQL" >"$work/wersja.sql"

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The database, made once per size: rows of about 80 bytes and an index on their key.
make_database() { # file rows
    isql-fb -q -user SYSDBA -password "$password" <<EOF
CREATE DATABASE '$server:$1' PAGE_SIZE 8192;
CREATE TABLE t_program (dbver INTEGER);
INSERT INTO t_program VALUES (3);
CREATE TABLE t_dane (id INTEGER NOT NULL, nazwa VARCHAR(60), kwota NUMERIC(18,2));
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN
  WHILE (i < $2) DO BEGIN
    INSERT INTO t_dane VALUES (:i, 'wiersz numer ' || :i || ' z opisem do kopii', :i * 0.01);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
CREATE INDEX i_dane_id ON t_dane (id);
COMMIT;
EOF
}

fresh() { # master copy
    cp "$1" "$work/baza.fdb"
    rm -f "$work"/*.fbk "$work"/nowa.fdb "$work"/program/Kopia_* "$work"/program/log.txt
    rm -rf "$work/program/historia"
    sync
}

# run_program runs in a command substitution, so its peak goes to a file
peak_file() { echo "$work/peak_kb"; }
note_peak() { [ "${1:-0}" -gt "$(cat "$(peak_file)" 2>/dev/null || echo 0)" ] && echo "$1" >"$(peak_file)"; return 0; }
run_program() {
    local start end
    start=$(now)
    # VmHWM of the program's own process: GNU time's figure would be the largest of its children (a gbak).
    "$work/program/aktualizacja" --update "$server" "$work/baza.fdb" SYSDBA "$password" >/dev/null 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        local kb
        kb=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
        note_peak "$kb"
        sleep 0.05
    done
    wait "$pid"
    end=$(now)
    [ "$(echo 'SELECT dbver FROM t_program;' | isql-fb -q -user SYSDBA -password "$password" "$server:$work/baza.fdb" |
        awk 'NF { v = $1 } END { print v }')" = 33 ] || { echo "the program did not update the database" >&2; exit 1; }
    echo "$end - $start" | bc
}

run_by_hand() {
    local start end
    start=$(now)
    gbak -b -user SYSDBA -password "$password" "$work/baza.fdb" "$work/kopia.fbk"
    gbak -r -rep -user SYSDBA -password "$password" "$work/kopia.fbk" "$work/nowa.fdb"
    mv "$work/nowa.fdb" "$work/baza.fdb"
    isql-fb -q -user SYSDBA -password "$password" -i "$work/wersja.sql" "$server:$work/baza.fdb"
    end=$(now)
    echo "$end - $start" | bc
}

run_by_hand_piped() {
    local start end
    start=$(now)
    gbak -b -user SYSDBA -password "$password" "$work/baza.fdb" stdout | tee "$work/kopia.fbk" |
        gbak -r -rep -user SYSDBA -password "$password" stdin "$work/nowa.fdb"
    mv "$work/nowa.fdb" "$work/baza.fdb"
    isql-fb -q -user SYSDBA -password "$password" -i "$work/wersja.sql" "$server:$work/baza.fdb"
    end=$(now)
    echo "$end - $start" | bc
}

bench_size() { # name rows
    local master="$work/wzor_$1.fdb"
    echo "== $1: making the database ($2 rows) ..."
    make_database "$master" "$2"
    echo "database: $(du -m "$master" | cut -f1) MB"
    : >"$work/program.times"
    : >"$work/hand.times"
    : >"$work/piped.times"
    rm -f "$(peak_file)"
    for ((i = 1; i <= repetitions; i++)); do
        fresh "$master"
        p=$(run_program)
        fresh "$master"
        h=$(run_by_hand)
        fresh "$master"
        t=$(run_by_hand_piped)
        echo "run $i: program $p s, by hand $h s, by hand with tee $t s"
        echo "$p" >>"$work/program.times"
        echo "$h" >>"$work/hand.times"
        echo "$t" >>"$work/piped.times"
    done
    local pm hm tm
    pm=$(median <"$work/program.times")
    hm=$(median <"$work/hand.times")
    tm=$(median <"$work/piped.times")
    echo "medians: program $pm s, by hand $hm s, by hand with tee $tm s"
    echo "ratio program / by hand: $(echo "scale=2; $pm / $hm" | bc)x;" \
        "program / by hand with tee: $(echo "scale=2; $pm / $tm" | bc)x"
    echo "program's peak memory: $(($(cat "$(peak_file)" 2>/dev/null || echo 0) / 1024)) MB"
    rm -f "$master"
}

case "$sizes" in
small) bench_size small 1500000 ;;
large) bench_size large 8000000 ;;
*)
    bench_size small 1500000
    bench_size large 8000000
    ;;
esac
