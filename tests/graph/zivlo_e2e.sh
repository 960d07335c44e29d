#!/usr/bin/env bash
# One simple motion registration end to end on a virtual display: the tool's
# exchange (zivlo_drive) starts the real graph program by bus activation,
# the designer comes up with the event's motion and its plot (screenshot
# kept), a key press on OK hands the motion back, and the driver checks the
# event it got.
#
#   zivlo_e2e.sh ZIVLO DRIVER OUTDIR
set -euo pipefail
ZIVLO="$1"; DRIVER="$2"; OUT="$3"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup
BLOCK="/lintor-zivlo-e2e-$$"
e2e_graph_bus "$ZIVLO" "$BLOCK"

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & WM=$!; sleep 0.3; fi
"$DRIVER" --block "$BLOCK" --timeout-ms 30000 >"$WORK/drive.out" 2>&1 &
DRIVE=$!
WIN=""
for _ in $(seq 1 100); do
    WIN="$(xdotool search --onlyvisible --name '^ZIVLO ' 2>/dev/null | head -1 || true)"
    [ -n "$WIN" ] && break
    kill -0 "$DRIVE" 2>/dev/null || break
    sleep 0.1
done
[ -n "$WIN" ] || { echo "the designer never showed"; cat "$WORK/drive.out"; exit 1; }
sleep 1
import -window root "$OUT/zivlo-designer-screen.png"
import -window "$WIN" "$OUT/zivlo-designer.png"
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowfocus --sync "$WIN"
sleep 0.2
xdotool key --clearmodifiers Return
RC=0; wait "$DRIVE" || RC=$?
cat "$WORK/drive.out"
[ -n "${WM:-}" ] && kill "$WM" 2>/dev/null || true
exit $RC
INNER
chmod +x "$WORK/inner.sh"
export DRIVER BLOCK WORK OUT
export XDG_RUNTIME_DIR="$WORK"
# The graph program is started by the bus: it must see the virtual display, not offscreen.
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1100x24 -nolisten tcp" \
    dbus-run-session --config-file="$WORK/session.conf" -- "$WORK/inner.sh" 2>&1 |
    grep -v -e '^dbus-daemon' -e 'X11 connection'
RC="${PIPESTATUS[0]}"
echo "screenshot: $OUT/zivlo-designer.png"
exit "$RC"
