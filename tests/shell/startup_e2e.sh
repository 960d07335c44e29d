#!/usr/bin/env bash
# The real program against the simulator on a pseudo-terminal, on a virtual
# X display and a private session bus that starts the graph program. Checks
# that the main window and the event list come up, takes a screenshot of
# them, then ends the program through its close handler.
#
#   startup_e2e.sh LINTOR ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; SIM="$2"; CONF="$3"; OUT="$4"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
SIM_PID=""
cleanup() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$SIM" --link "$WORK/COM1" --instant >"$WORK/sim.out" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 50); do [ -e "$WORK/COM1" ] && break; sleep 0.1; done
[ -e "$WORK/COM1" ] || { echo "simulator did not start"; cat "$WORK/sim.out"; exit 1; }

# Runs inside the virtual display and the private bus.
cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
MAIN=""; LIST=""
for _ in $(seq 1 100); do
    MAIN="$(find_window '^ORVO-7000 Lintor$')"
    LIST="$(find_window '^登録イベント一覧')"
    [ -n "$MAIN" ] && [ -n "$LIST" ] && break
    kill -0 "$APP" 2>/dev/null || break
    sleep 0.1
done
sleep 1  # let the first probe run and the windows paint
import -window root "$OUT/startup.png"
echo "main window: ${MAIN:-missing}; event list: ${LIST:-missing}"
STATUS=0
[ -n "$MAIN" ] && [ -n "$LIST" ] || STATUS=1
# The session ends: the close handler runs and the program ends by itself.
kill -TERM "$APP" 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$APP" 2>/dev/null; then
    echo "the program did not end after SIGTERM"; kill -KILL "$APP"; STATUS=1
fi
wait "$APP" || { echo "exit status $?"; STATUS=1; }
cat "$WORK/lintor.out"
exit $STATUS
INNER
chmod +x "$WORK/inner.sh"

export LINTOR WORK OUT
export LINTOR_COM1="$WORK/COM1"
export XDG_RUNTIME_DIR="$WORK"   # a lock of its own
# The bus inside the display, so that the graph program it starts can show windows.
xvfb-run -a -s "-screen 0 1024x700x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh"
echo "screenshot: $OUT/startup.png"
