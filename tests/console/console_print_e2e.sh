#!/usr/bin/env bash
# The real program against the simulator on a virtual display with a window
# manager: DIRECT mode, a command typed in the console and its reply in the
# receive box; the log window; the loaded event table printed to a PDF file
# (no printer installed). Leaves screenshots and the printed page as PNG.
#
#   console_print_e2e.sh LINTOR LINTOR_CLI ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; CLI="$2"; SIM="$3"; CONF="$4"; OUT="$5"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

# A device with two events; the event file is read from it.
cat >"$WORK/device.state" <<'STATE'
ORVO-7000 SIMULATOR STATE 1
EVENT 01 00 00 00 0000 0000 0882001F40000003E8
EVENT 02 01 00 00 0000 0000 028000
STATE
e2e_start_sim "$SIM" --state "$WORK/device.state" --instant --trace
"$CLI" --port "$WORK/COM1" --yes acquire "$WORK/table.OVX" >/dev/null

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
sleep 0.5
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
fail() { echo "FAIL: $*"; cat "$WORK/sim.err" | tail -5; import -window root "$OUT/failure.png" || true; kill "$APP" 2>/dev/null || true; exit 1; }
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
wait_window() {
    local id=""
    for _ in $(seq 1 80); do id="$(find_window "$1")"; [ -n "$id" ] && break; sleep 0.1; done
    echo "$id"
}
frame_top() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p'; }

MAIN="$(wait_window '^ORVO-7000 Lintor$')"
[ -n "$MAIN" ] || fail "no main window"
sleep 1
# The window manager put the main window where it liked: bring it to the top
# left so that the console below it is on the screen.
xdotool windowmove --sync "$MAIN" 0 0 || true
sleep 0.5
# DIRECT: the mode buttons take the arrow keys.
xdotool windowactivate --sync "$MAIN"; sleep 0.3
xdotool key Right
DIRECT="$(wait_window '^コマンド発行$')"
[ -n "$DIRECT" ] || fail "the console did not come up in DIRECT mode"
sleep 0.5
# The console sits below the main window's frame, title bar included.
MAIN_BOTTOM=$(( $(xwininfo -id "$MAIN" | sed -n 's/.*Absolute upper-left Y: *//p') + $(xwininfo -id "$MAIN" | sed -n 's/.*Height: *//p') ))
eval "$(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/L=\1 R=\2 T=\3 B=\4/p')"
eval "$(xprop -id "$DIRECT" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/DL=\1 DR=\2 DT=\3 DB=\4/p')"
DIRECT_FRAME_TOP=$(( $(frame_top "$DIRECT") - ${DT:-0} ))
echo "main frame bottom $(( MAIN_BOTTOM + ${B:-0} )), console frame top $DIRECT_FRAME_TOP"
[ $(( DIRECT_FRAME_TOP - MAIN_BOTTOM - ${B:-0} )) -ge -1 ] && [ $(( DIRECT_FRAME_TOP - MAIN_BOTTOM - ${B:-0} )) -le 2 ] \
    || fail "the console is not just below the main window"
# The command box has the focus: type a command and Enter.
xdotool windowactivate --sync "$DIRECT"; sleep 0.3
xdotool type --delay 30 "03028000"
xdotool key Return
sleep 1
grep -q '"03028000\\r\\n" *$\|03028000' "$WORK/sim.err" || { cat "$WORK/lintor.out"; fail "the device did not receive the command"; }
import -window "$DIRECT" "$OUT/direct.png"
# Back to SET.
xdotool windowactivate --sync "$MAIN"; sleep 0.3
xdotool key Left
sleep 1
LIST="$(wait_window '^登録イベント一覧')"
[ -n "$LIST" ] || fail "no event list after SET"
# The log window from the File menu.
xdotool windowactivate --sync "$MAIN"; sleep 0.3
xdotool key alt+f; sleep 0.3; xdotool key l
LOGW="$(wait_window '^ログウィンドウ$')"
[ -n "$LOGW" ] || fail "no log window"
sleep 0.5
import -window "$LOGW" "$OUT/log.png"
xdotool windowactivate --sync "$LOGW"; sleep 0.2; xdotool key Escape || true
# Open the event file.
xdotool windowactivate --sync "$MAIN"; sleep 0.3
xdotool key alt+f; sleep 0.3; xdotool key o
sleep 1.5
xdotool type --delay 10 "$WORK/table.OVX"; xdotool key Return
sleep 1.5
# Print: no printer, so the pages go to a PDF file.
xdotool windowactivate --sync "$MAIN"; sleep 0.3
xdotool key alt+f; sleep 0.3; xdotool key p
sleep 1
import -window root "$OUT/print_question.png"
xdotool key y
sleep 1.5
xdotool type --delay 10 "$WORK/printed.pdf"; xdotool key Return
sleep 2
import -window root "$OUT/print_done.png"
xdotool key Return
sleep 0.5
[ -s "$WORK/printed.pdf" ] || fail "no PDF written"
kill -TERM "$APP" 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$APP" 2>/dev/null || true
INNER
chmod +x "$WORK/inner.sh"

export LINTOR WORK OUT
export LINTOR_COM1="$WORK/COM1"
export XDG_RUNTIME_DIR="$WORK"
export CUPS_SERVER="$WORK/no-cups.sock"   # no printer: the PDF route
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh"

pdftotext -layout "$WORK/printed.pdf" "$OUT/printed.txt"
grep -q '^ *ORVO-7000 Lintor' "$OUT/printed.txt" || { echo "FAIL: no title in the PDF"; exit 1; }
grep -q 'イベント01 .*加減速動作' "$OUT/printed.txt" || { echo "FAIL: the loaded event 1 is not printed"; cat "$OUT/printed.txt"; exit 1; }
cp "$WORK/printed.pdf" "$OUT/printed.pdf"
pdftoppm -png -r 70 -f 1 -l 1 "$OUT/printed.pdf" "$OUT/printed_page" 2>/dev/null
echo "screenshots: $OUT/direct.png $OUT/log.png; printed page: $OUT/printed_page-1.png"
echo PASS
