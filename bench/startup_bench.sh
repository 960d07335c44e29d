#!/usr/bin/env bash
# Start-up time, memory and idle CPU of the GUI against the simulator.
#
#   bench/startup_bench.sh [BUILD_DIR] [IDLE_SECONDS]
#
# - start-up: from starting the process to the main window being mapped on the
#   (virtual) display, minus the fixed device waits of start-up, best and
#   median of 5 runs;
# - resident memory (VmRSS, and VmHWM) 2 s after the main window appeared;
# - CPU use of the program over IDLE_SECONDS (default 60) idle in SET mode,
#   where the connection probe talks to the device every ~540 ms.
#
# The device waits at start-up with the simulator (which starts in NORMAL
# mode): firmware check twice (empty line 20, MODE 40, SET 40, VER 40,
# NORMAL 40 = 180 ms each) and the SET mode change (empty line 20, MODE 40,
# SET 40 = 100 ms): 460 ms in all.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
IDLE="${2:-60}"
DEVICE_WAITS_MS=460
LINTOR="$PWD/$BUILD/src/shell/lintor"
SIM="$PWD/$BUILD/sim/orvo-sim"
CONF="$PWD/$BUILD/dbus/session.conf"
for f in "$LINTOR" "$SIM" "$CONF"; do
    [ -e "$f" ] || { echo "missing $f: build the targets lintor, orvo-sim and zivlo first" >&2; exit 1; }
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export LINTOR SIM CONF IDLE DEVICE_WAITS_MS WORK

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
now_ms() { date +%s%3N; }
start_sim() {
    rm -f "$WORK/COM1"
    "$SIM" --link "$WORK/COM1" --instant >/dev/null 2>&1 &
    SIM_PID=$!
    for _ in $(seq 1 100); do [ -e "$WORK/COM1" ] && return; sleep 0.02; done
}
stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
export LINTOR_COM1="$WORK/COM1"

times=()
for run in 1 2 3 4 5; do
    start_sim
    t0=$(now_ms)
    "$LINTOR" >/dev/null 2>&1 &
    APP=$!
    until xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' >/dev/null 2>&1; do
        kill -0 "$APP" 2>/dev/null || { echo "lintor ended during start-up" >&2; exit 1; }
        sleep 0.005
    done
    t1=$(now_ms)
    times+=($((t1 - t0 - DEVICE_WAITS_MS)))
    if [ "$run" -eq 5 ]; then
        sleep 2
        rss=$(awk '/VmRSS/ {print $2}' /proc/$APP/status)
        hwm=$(awk '/VmHWM/ {print $2}' /proc/$APP/status)
        tck=$(getconf CLK_TCK)
        cpu0=$(awk '{print $14 + $15}' /proc/$APP/stat)
        sleep "$IDLE"
        cpu1=$(awk '{print $14 + $15}' /proc/$APP/stat)
        cpu=$(awk -v d=$((cpu1 - cpu0)) -v t="$tck" -v s="$IDLE" 'BEGIN {printf "%.2f", 100 * d / t / s}')
    fi
    stop "$APP"
    stop "$SIM_PID"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to main window shown, device waits (${DEVICE_WAITS_MS} ms) taken off:"
echo "  runs: ${times[*]} ms; best ${sorted[0]} ms, median ${sorted[2]} ms"
echo "resident memory after start-up: $((rss / 1024)) MiB (VmRSS ${rss} kB, peak ${hwm} kB)"
echo "CPU while idle in SET mode for ${IDLE} s: ${cpu} % of one core"
INNER
chmod +x "$WORK/inner.sh"
export XDG_RUNTIME_DIR="$WORK"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh" 2>&1 | grep -v -e 'dbus-daemon' -e 'X11 connection'
