#!/usr/bin/env bash
# Start of the graph program: from the tool asking the session bus for it
# (bus activation of a program not yet running) until its designer window
# is shown (ShowGraph returned), on a virtual display. Ten runs, each on a
# fresh bus so that every run really starts the program. Target: 300 ms.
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
set -euo pipefail
unset QT_QPA_PLATFORM
for run in $(seq 1 10); do
    dbus-run-session --config-file="$WORK/session.conf" -- \
        "$DRIVER" --block "$BLOCK" --start-only 2>/dev/null | grep '^activation'
done
INNER
chmod +x "$WORK/inner.sh"
export DRIVER BLOCK WORK XDG_RUNTIME_DIR="$WORK"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$WORK/inner.sh" >"$WORK/runs.txt"
awk '{print $6}' "$WORK/runs.txt" | sort -n >"$WORK/shown.txt"
echo "activation to designer shown, 10 runs (ms): $(awk '{print $6}' "$WORK/runs.txt" | tr '\n' ' ')"
echo "best $(head -1 "$WORK/shown.txt") ms, median $(sed -n 5p "$WORK/shown.txt") ms, worst $(tail -1 "$WORK/shown.txt") ms"
