#!/usr/bin/env bash
# The real program with the graph program missing from the session bus: the
# executable named by its service file does not exist, or the bus has no
# service file for it at all. Either way the program shows its message
# (screenshot kept), ends when it is acknowledged, and never shows its
# main window.
#
#   graph_startup_e2e.sh LINTOR OUTDIR
set -euo pipefail
source "$(dirname "$0")/../support/e2e_lib.sh"
LINTOR="$1"; OUT="$2"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$E2E_LIB"
unset QT_QPA_PLATFORM
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
BOX="$(wait_window '^ORVO-7000 Lintor$' "$APP")" || { echo "no message was shown"; cat "$WORK/lintor.out"; exit 1; }
# Painted: the box's text is on screen (more than its background colour).
painted() { [ "$(import -window "$BOX" -format '%k' info:- 2>/dev/null || echo 0)" -gt 2 ]; }
wait_for 5 painted || echo "$CASE: the message box was not painted"
import -window root "$OUT/$CASE.png"
# Only the message box is up: the main window (wider than it) never showed.
WIDTH="$(xdotool getwindowgeometry "$BOX" | awk '/Geometry/ {split($2, a, "x"); print a[1]}')"
COUNT="$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)"
xdotool key Return
STATUS=0
if ! wait_gone "$APP" 5; then echo "$CASE: still running"; kill -KILL "$APP"; STATUS=1; fi
RC=0; wait "$APP" || RC=$?
echo "$CASE: message box ${WIDTH}px wide, ${COUNT} window(s) shown, exit status $RC"
[ "$RC" -eq 3 ] || STATUS=1
[ "$COUNT" -eq 1 ] || STATUS=1
exit $STATUS
INNER
chmod +x "$WORK/inner.sh"

run_case() {
    local name="$1" services="$WORK/$1/services"
    mkdir -p "$services"
    e2e_bus_config "$WORK/$name/session.conf" "$services"
    if [ "$name" = missing-file ]; then
        printf '[D-BUS Service]\nName=jp.korima.Zivlo\nExec=%s/no-such-zivlo\n' "$WORK" \
            >"$services/jp.korima.Zivlo.service"
    fi
    CASE="$name" LINTOR="$LINTOR" WORK="$WORK" OUT="$OUT" XDG_RUNTIME_DIR="$WORK" \
        LINTOR_COM1="$WORK/no-port" \
        xvfb-run -a -s "-screen 0 1024x700x24 -nolisten tcp" \
        dbus-run-session --config-file="$WORK/$name/session.conf" -- "$WORK/inner.sh" 2>&1 |
        grep -v -e '^dbus-daemon'
    return "${PIPESTATUS[0]}"
}

STATUS=0
run_case missing-file || STATUS=1
run_case not-registered || STATUS=1
echo "screenshots: $OUT/missing-file.png $OUT/not-registered.png"
exit $STATUS
