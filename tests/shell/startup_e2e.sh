#!/usr/bin/env bash
# The real program against the simulator on a pseudo-terminal, on a virtual
# X display and a private session bus that starts the graph program. Checks
# that the main window and the event list come up, takes a screenshot of
# them once the first connection probe has run, then ends the program
# through its close handler.
#
#   startup_e2e.sh LINTOR ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; SIM="$2"; CONF="$3"; OUT="$4"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup
e2e_start_sim "$SIM" --instant --trace

# Runs inside the virtual display and the private bus.
cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$E2E_LIB"
unset QT_QPA_PLATFORM
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
MAIN="$(wait_window '^ORVO-7000 Lintor$' "$APP")" || MAIN=""
LIST="$(wait_window '^登録イベント一覧' "$APP")" || LIST=""
# The first probe after the windows came up: two more idle answers at the
# simulator.
idle() { grep -c 'answered with "\\r\\n\\r\\n> "' "$WORK/sim.err" || true; }
n0="$(idle)"
wait_for 5 '[ "$(idle)" -ge $((n0 + 2)) ]' || echo "no connection probe seen"
import -window root "$OUT/startup.png"
echo "main window: ${MAIN:-missing}; event list: ${LIST:-missing}"
STATUS=0
[ -n "$MAIN" ] && [ -n "$LIST" ] || STATUS=1
# The session ends: the close handler runs and the program ends by itself.
kill -TERM "$APP" 2>/dev/null || true
if ! wait_gone "$APP" 5; then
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
rc=0
xvfb-run -a -s "-screen 0 1024x700x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh" || rc=$?
echo "screenshot: $OUT/startup.png"
exit $rc
