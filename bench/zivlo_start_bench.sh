#!/usr/bin/env bash
# Start of the graph program: from the tool's side starting (a fresh session
# bus, so that every run really starts the program by bus activation) until
# the designer window is on the screen with its plots, on a virtual display.
# ShowGraph returns before the window is drawn, so the window itself is
# waited for. Ten runs. Target: 300 ms.
#
#   bench/zivlo_start_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
ZIVLO="$PWD/$BUILD/zivlo/zivlo"
DRIVER="$PWD/$BUILD/tests/graph/zivlo_drive"
for f in "$ZIVLO" "$DRIVER"; do
    [ -x "$f" ] || { echo "missing $f: build the targets zivlo and zivlo_drive first" >&2; exit 1; }
done
source tests/support/e2e_lib.sh
e2e_setup
BLOCK="/lintor-zivlo-bench-$$"
e2e_graph_bus "$ZIVLO" "$BLOCK"
cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
# One run on a display of its own: nothing of an earlier run is on it.
set -euo pipefail
unset QT_QPA_PLATFORM
now() { date +%s%N; }
T0=$(now)
dbus-run-session --config-file="$WORK/session.conf" -- \
    "$DRIVER" --block "$BLOCK" --timeout-ms 10000 >"$WORK/drive.out" 2>&1 &
D=$!
until xdotool search --onlyvisible --name '^ZIVLO ' >/dev/null 2>&1; do
    kill -0 "$D" 2>/dev/null || { cat "$WORK/drive.out" >&2; exit 1; }
done
T1=$(now)
echo "shown $(( (T1 - T0) / 1000000 ))"
kill "$D" 2>/dev/null || true
wait "$D" 2>/dev/null || true
INNER
chmod +x "$WORK/inner.sh"
export DRIVER BLOCK WORK XDG_RUNTIME_DIR="$WORK"
# Display :95 (xvfb-run -a may pick a number another program holds).
for run in $(seq 1 10); do
    xvfb-run -n 95 -s "-screen 0 1600x1100x24 -nolisten tcp" "$WORK/inner.sh" >>"$WORK/runs.txt" \
        2>>"$WORK/runs.err" || { cat "$WORK/runs.err" >&2; exit 1; }
done
awk '/^shown/{print $2}' "$WORK/runs.txt" | sort -n >"$WORK/shown.txt"
echo "start to designer on screen, 10 runs (ms): $(awk '/^shown/{print $2}' "$WORK/runs.txt" | tr '\n' ' ')"
echo "best $(head -1 "$WORK/shown.txt") ms, median $(sed -n 5p "$WORK/shown.txt") ms, worst $(tail -1 "$WORK/shown.txt") ms"
