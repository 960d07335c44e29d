#!/usr/bin/env bash
# Printing and the console's poll:
# - printing the event table's 69 lines into a PDF file: the routine alone
#   (print_bench, Google Benchmark) and a whole program run that prints
#   through PrintAllEvents (lintor-print-check --pdf, start-up included);
# - CPU use of the GUI over IDLE_SECONDS (default 30) idle in DIRECT mode,
#   where tmrReceive polls the port every 100 ms, from /proc/PID/stat.
#
#   bench/console_print_bench.sh [BUILD_DIR] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
IDLE="${2:-30}"
LINTOR="$PWD/$BUILD/src/shell/lintor"
SIM="$PWD/$BUILD/sim/orvo-sim"
CONF="$PWD/$BUILD/dbus/session.conf"
PRINT_BENCH="$PWD/$BUILD/bench/print_bench"
PRINT_CHECK="$PWD/$BUILD/tests/files/lintor-print-check"
for f in "$LINTOR" "$SIM" "$CONF" "$PRINT_BENCH" "$PRINT_CHECK"; do
    [ -e "$f" ] || { echo "missing $f: build lintor, orvo-sim, zivlo, print_bench and lintor-print-check" >&2; exit 1; }
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

echo "== printing 69 lines to PDF"
QT_QPA_PLATFORM=offscreen "$PRINT_BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null \
    | grep -E 'BM_|Benchmark'
for i in 1 2 3; do
    s=$(date +%s%3N)
    QT_QPA_PLATFORM=offscreen CUPS_SERVER="$WORK/none.sock" "$PRINT_CHECK" --pdf "$WORK/p$i.pdf" >/dev/null 2>&1
    e=$(date +%s%3N)
    echo "whole program (start, print, end) run $i: $((e - s)) ms, $(pdfinfo "$WORK/p$i.pdf" | sed -n 's/^Pages: *//p') pages"
done

echo "== idle CPU in DIRECT mode over ${IDLE} s"
export LINTOR SIM CONF IDLE WORK
cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
"$SIM" --link "$WORK/COM1" --instant >/dev/null 2>&1 &
SIM_PID=$!
for _ in $(seq 1 50); do [ -e "$WORK/COM1" ] && break; sleep 0.1; done
LINTOR_COM1="$WORK/COM1" XDG_RUNTIME_DIR="$WORK" "$LINTOR" >/dev/null 2>&1 &
APP=$!
MAIN=""
for _ in $(seq 1 100); do
    MAIN="$(xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | head -1 || true)"
    [ -n "$MAIN" ] && break; sleep 0.1
done
[ -n "$MAIN" ] || { echo "no main window"; kill $APP $SIM_PID; exit 1; }
sleep 1
xdotool windowactivate --sync "$MAIN" 2>/dev/null || xdotool windowfocus --sync "$MAIN"
sleep 0.3
xdotool key Right
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^コマンド発行$' >/dev/null 2>&1 && break; sleep 0.1
done
xdotool search --onlyvisible --name '^コマンド発行$' >/dev/null 2>&1 || { echo "not in DIRECT mode"; kill $APP $SIM_PID; exit 1; }
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$APP/stat"; }
HZ=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s%3N)
sleep "$IDLE"
t1=$(ticks); s1=$(date +%s%3N)
awk -v t=$((t1 - t0)) -v hz="$HZ" -v ms=$((s1 - s0)) \
    'BEGIN { printf "CPU in DIRECT mode, idle: %.2f %% of one core (%d ticks of 1/%d s in %.1f s)\n", 100 * t / hz / (ms / 1000), t, hz, ms / 1000 }'
kill -TERM "$APP" 2>/dev/null || true
sleep 1; kill -KILL "$APP" 2>/dev/null || true
kill "$SIM_PID" 2>/dev/null || true
INNER
chmod +x "$WORK/inner.sh"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh" 2>/dev/null
