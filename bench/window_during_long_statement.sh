#!/usr/bin/env bash
# Create mode on a virtual X server with one script whose statements keep the engine busy for many
# seconds: an EXECUTE BLOCK that inserts ROWS rows, then an UPDATE of every row. While they run, an
# AT-SPI client asks the window for its controls once a second (bench/accessibility_probe.py prints how
# long each answer took), and a window is moved over the program's window and away again: the screen
# after must equal the screen before (the program painted its window again), which `compare` counts in
# differing pixels. Prints the figures, the exit code and the end of log.txt, so that two builds can be
# compared on the same run. Needs Xvfb, xdotool, xeyes, ImageMagick, dbus-daemon and python3-pyatspi.
# Usage: window_during_long_statement.sh PROGRAM ROWS [SCREENSHOT_FOLDER]
set -u
program=$(realpath "$1")
rows=$2
shots=${3:-}
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/common/xvfb.sh
source "$here/../tests/common/xvfb.sh" || exit 1
require_tools Xvfb xdotool xeyes import compare dbus-daemon
start_xvfb
[ -n "$shots" ] || shots=$work/shots
mkdir -p "$shots"

folder=$work/program
mkdir -p "$folder/DBSRC"
cp "$program" "$folder/aktualizacja"
{
    printf 'CREATE TABLE T (ID INTEGER NOT NULL, V VARCHAR(40));\r\n'
    printf 'SET TERM ^ ;\r\n'
    printf 'EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %d) DO BEGIN ' "$rows"
    printf "INSERT INTO T VALUES (:I, 'abc'); I = I + 1; END END^\r\n"
    printf 'SET TERM ; ^\r\n'
    printf "UPDATE T SET V = V || 'd';\r\n"
} >"$folder/DBSRC/01_DLUGI.SQL"

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
bus_pid=${bus##*$'\n'}
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start=$(date +%s%N)
QT_QPA_PLATFORM=xcb "$folder/aktualizacja" "" "$folder/duza.fdb" SYSDBA masterkey T &
app=$!
/usr/bin/python3 "$here/accessibility_probe.py" aktualizacja 600 1 >"$work/probe.txt" 2>&1 &
probe=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --name "Vostrelink Wendaphor" 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
done
xeyes -geometry 200x200+0+0 &
cover=$!
# Well inside the statements: the run starts half a second after the window appears.
sleep 6
import -window root "$shots/before.png"
cover_window=$(xdotool search --classname xeyes 2>/dev/null | head -n1)
xdotool windowmove "$cover_window" 330 250
sleep 1
import -window root "$shots/covered.png"
xdotool windowmove "$cover_window" 0 0
sleep 1
import -window root "$shots/after.png"
stale=$(compare -metric AE "$shots/before.png" "$shots/after.png" /dev/null 2>&1)
kill "$cover" 2>/dev/null

for _ in $(seq 1 6000); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
wait "$app"
code=$?
app=""
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
kill "$probe" 2>/dev/null
kill "$bus_pid" 2>/dev/null

echo "rows: $rows; run: ${elapsed_ms} ms; exit code $code"
echo "pixels that differ between the screen before the cover and after it moved away: $stale"
echo "accessibility queries (time since the probe started, answer time, answer):"
cut -c1-150 "$work/probe.txt"
awk '/ ms / { ms = $3 + 0; if (ms > max) max = ms } END { printf "slowest answer: %d ms\n", max }' "$work/probe.txt"
echo "log.txt:"
iconv -f WINDOWS-1250 -t UTF-8 "$folder/log.txt" | cut -c1-150
