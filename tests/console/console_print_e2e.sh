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
source "$E2E_LIB"
openbox >/dev/null 2>&1 &
wait_for 5 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' || true
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
fail() { echo "FAIL: $*"; tail -5 "$WORK/sim.err"; tail -5 "$WORK/lintor.out"; import -window root "$OUT/failure.png" || true; kill "$APP" 2>/dev/null || true; exit 1; }
frame_top() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p'; }
# The name of the window that has the keyboard focus matches PATTERN.
focus_is() { [[ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" =~ $1 ]]; }
# Activates window ID as a user would: returns once the window manager has
# made it the active window. A request made while another window closes may
# be lost: it is asked again.
activate() {
    local id="$1"
    for _ in 1 2 3; do
        xdotool windowactivate "$id" 2>/dev/null || true
        wait_for 2 '[ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]' && return 0
    done
    fail "$(xdotool getwindowname "$id") did not become the active window"
}
# Visible windows of the program: menus and message boxes count too.
windows() { xdotool search --onlyvisible --pid "$APP" 2>/dev/null | wc -l; }
# Opens the File menu of the main window and picks the item of KEY.
file_menu() {
    activate "$MAIN"
    local before; before=$(windows)
    xdotool key alt+f
    wait_for 5 '[ "$(windows)" -gt "$before" ]' || fail "the File menu did not open"
    xdotool key "$1"
}

MAIN="$(wait_window '^ORVO-7000 Lintor$' "$APP")" || fail "no main window"
# The window manager put the main window where it liked: bring it to the top
# left so that the console below it is on the screen.
wait_for 5 'xprop -id "$MAIN" _NET_FRAME_EXTENTS | grep -q =' || fail "the main window is not framed"
xdotool windowmove --sync "$MAIN" 0 0 || true
# DIRECT: the mode buttons take the arrow keys.
activate "$MAIN"
xdotool key Right
DIRECT="$(wait_window '^コマンド発行$' "$APP")" || fail "the console did not come up in DIRECT mode"
wait_for 5 'xprop -id "$DIRECT" _NET_FRAME_EXTENTS | grep -q =' || fail "the console is not framed"
# The console sits below the main window's frame, title bar included.
main_bottom() { echo $(( $(xwininfo -id "$MAIN" | sed -n 's/.*Absolute upper-left Y: *//p') + $(xwininfo -id "$MAIN" | sed -n 's/.*Height: *//p') )); }
eval "$(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/L=\1 R=\2 T=\3 B=\4/p')"
eval "$(xprop -id "$DIRECT" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/DL=\1 DR=\2 DT=\3 DB=\4/p')"
gap() { echo $(( $(frame_top "$DIRECT") - ${DT:-0} - $(main_bottom) - ${B:-0} )); }
below() { local g; g=$(gap); [ "$g" -ge -1 ] && [ "$g" -le 2 ]; }
wait_for 5 below || true
echo "main frame bottom $(( $(main_bottom) + ${B:-0} )), console frame top $(( $(frame_top "$DIRECT") - ${DT:-0} ))"
below || fail "the console is not just below the main window"
# The command box has the focus: type a command and Enter.
activate "$DIRECT"
wait_for 5 'focus_is "^コマンド発行$"' || fail "the console did not take the focus"
xdotool type --delay 30 "03028000"
xdotool key Return
wait_line "$WORK/sim.err" '03028000' 5 || { cat "$WORK/lintor.out"; fail "the device did not receive the command"; }
import -window "$DIRECT" "$OUT/direct.png"
# Back to SET.
activate "$MAIN"
xdotool key Left
LIST="$(wait_window '^登録イベント一覧' "$APP")" || fail "no event list after SET"
# The log window from the File menu.
file_menu l
LOGW="$(wait_window '^ログウィンドウ$' "$APP")" || fail "no log window"
activate "$LOGW"
import -window "$LOGW" "$OUT/log.png"
xdotool key Escape || true
# Open the event file.
file_menu o
wait_window '^イベントファイルの読み込み$' "$APP" >/dev/null || fail "no file dialog"
wait_for 5 'focus_is "^イベントファイルの読み込み$"' || fail "the file dialog did not take the focus"
xdotool type --delay 10 "$WORK/table.OVX"; xdotool key Return
wait_for 10 '[[ "$(xdotool getwindowname "$LIST" 2>/dev/null)" == *table.OVX* ]]' \
    || fail "the event file was not opened: $(xdotool getwindowname "$LIST")"
# Print: no printer, so the pages go to a PDF file.
boxes() { xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | wc -l; }
file_menu p
wait_for 5 '[ "$(boxes)" -ge 2 ]' || fail "no question before printing"
import -window root "$OUT/print_question.png"
xdotool key y
wait_window '^PDFファイルに保存$' "$APP" >/dev/null || fail "no dialog for the PDF file"
wait_for 5 'focus_is "^PDFファイルに保存$"' || fail "the PDF file dialog did not take the focus"
xdotool type --delay 10 "$WORK/printed.pdf"; xdotool key Return
wait_for 20 '[ -s "$WORK/printed.pdf" ] && [ "$(boxes)" -ge 2 ]' || fail "no PDF written, or no message after it"
import -window root "$OUT/print_done.png"
xdotool key Return
wait_for 5 '[ "$(boxes)" -le 1 ]' || fail "the message after printing stayed"
kill -TERM "$APP" 2>/dev/null || true
wait_gone "$APP" 5 || kill -KILL "$APP" 2>/dev/null || true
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
