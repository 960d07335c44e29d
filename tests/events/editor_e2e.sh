#!/usr/bin/env bash
# The real program against the simulator, on a virtual display with a window
# manager: opens event 03 in the editor by a double click on its row, builds
# "加減速動作" (rate 1000, 10000 pulses) in the command builder, registers the
# one event from the editor, closes it with OK, then acquires the table from
# the device. The table saved before acquiring and the one saved after it
# must show the same event 03, and the device must hold it. Screenshots of
# each step go to OUTDIR.
#
#   editor_e2e.sh LINTOR LINTOR_CLI ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; CLI="$2"; SIM="$3"; CONF="$4"; OUT="$5"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

e2e_start_sim "$SIM" --instant

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
source "$E2E_LIB"
openbox >/dev/null 2>&1 &
WM=$!
wait_for 5 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' || true
"$LINTOR" >"$WORK/lintor.out" 2>&1 &
APP=$!
fail() { echo "FAIL: $*"; import -window root "$OUT/failure.png" || true; kill -KILL "$APP" 2>/dev/null || true; kill "$WM" 2>/dev/null || true; cat "$WORK/lintor.out"; exit 1; }
# Waits for a visible window whose name matches; prints its id.
wait_window() {
    local id=""
    for _ in $(seq 1 100); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$APP" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The name of the window that has the keyboard focus matches PATTERN (now,
# or within 5 s).
focus_is() { [[ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" =~ $1 ]]; }
wait_focus() {
    local pattern="$1"
    wait_for 5 'focus_is "$pattern"'
}
# Message boxes over the main window carry its title.
boxes() { xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | wc -l; }
# Visible windows of the program: its popup lists count too.
windows() { xdotool search --onlyvisible --pid "$APP" 2>/dev/null | wc -l; }
gone() { for _ in $(seq 1 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
# Client-relative click on a window (pixels at 96 dpi: twips / 15).
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }
shot() { import -window root "$OUT/$1.png"; }
save_table() {  # cmdFileSave of the event list into $1
    click "$LIST" 345 348
    local dlg; dlg="$(wait_window '名前をつけて保存')" || fail "no save dialog"
    wait_focus '名前をつけて保存' || fail "the save dialog did not take the focus"
    xdotool type --delay 10 "$1"
    xdotool key Return
    # A question about replacing the file, if any, is answered yes.
    local file="$1"
    wait_for 5 '[ -s "$file" ] || ! focus_is "名前をつけて保存"' || true
    [ -s "$1" ] || { xdotool search --onlyvisible --name '名前をつけて保存' >/dev/null 2>&1 && xdotool key Return; }
    for _ in $(seq 1 50); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || fail "table not saved to $1"
}

LIST="$(wait_window '^登録イベント一覧')" || fail "no event list"
MAIN="$(wait_window '^ORVO-7000 Lintor$')" || fail "no main window"
# Both framed by the window manager, and the list placed just below the main
# window's frame.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
placed() {
    local mx my mw mh lx ly lw lh
    read -r mx my mw mh < <(frame_of "$MAIN")
    read -r lx ly lw lh < <(frame_of "$LIST")
    [ "$ly" -eq $((my + mh)) ]
}
wait_for 5 'framed "$MAIN" && framed "$LIST" && placed' || fail "the event list is not placed below the main window"
shot 1-start
# Double click on the row of event 03 (grid at 8,8; header 17 px; rows 17 px).
# One double click: a third click would land on the editor, which opens just
# below the main window, over the grid.
xdotool mousemove --sync --window "$LIST" 40 74 click --repeat 2 --delay 80 1
EDITOR="$(wait_window '^イベント詳細03$')" || fail "the double click did not open the editor on event 03"
BUILDER="$(wait_window '^コマンド一覧$')" || fail "the builder is not shown beside the editor"
wait_focus '^イベント詳細03$' || fail "the editor did not take the focus"
shot 2-editor-opened
import -window "$EDITOR" "$OUT/frmEvents.png"
import -window "$BUILDER" "$OUT/frmCommand-empty.png"
# Builder: the fourth entry of the list (separator, 即停止, 減速停止, 加減速動作).
before=$(windows)
click "$BUILDER" 60 37
wait_for 5 '[ "$(windows)" -gt "$before" ]' || fail "the builder's list did not open"
xdotool key Down Down Down Return
wait_for 5 '[ "$(windows)" -eq "$before" ]' || fail "the builder's list stayed open"
click "$BUILDER" 300 98; xdotool key ctrl+a; xdotool type 1000
click "$BUILDER" 300 138; xdotool key ctrl+a; xdotool type 10000
import -window "$BUILDER" "$OUT/frmCommand.png"
click "$BUILDER" 347 292   # 登録
shot 3-command-built
# Editor: register the one event.
click "$EDITOR" 80 316
wait_for 10 '[ "$(boxes)" -ge 2 ]' || fail "no message after registering the event"
shot 4-registered
xdotool key Return
wait_for 5 '[ "$(boxes)" -le 1 ]' || fail "the register message stayed"
wait_focus '^イベント詳細03$' || fail "the editor did not get the focus back"
click "$EDITOR" 52 348     # OK
gone '^イベント詳細03$' || fail "OK did not close the editor"
# Save the table as edited, then acquire (the question about unsaved data
# is answered "いいえ"), then save what came from the device.
save_table "$WORK/edited.OVX"
click "$LIST" 480 348      # ORVOの設定をロード
# Acquired: the list holds a new table.
wait_for 20 '[[ "$(xdotool getwindowname "$LIST" 2>/dev/null)" == *新規* ]]' \
    || fail "the table was not acquired"
shot 5-acquired
save_table "$WORK/acquired.OVX"
shot 6-saved

kill -TERM "$APP" 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$APP" 2>/dev/null; then fail "the program did not end after SIGTERM"; fi
wait "$APP" || true
kill "$WM" 2>/dev/null || true
INNER
chmod +x "$WORK/inner.sh"

export LINTOR WORK OUT
export LINTOR_COM1="$WORK/COM1"
export XDG_RUNTIME_DIR="$WORK"
xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh"

STATUS=0
row() { "$CLI" show "$1" | grep '^イベント03'; }
EDITED="$(row "$WORK/edited.OVX")"
ACQUIRED="$(row "$WORK/acquired.OVX")"
echo "edited:   $EDITED"
echo "acquired: $ACQUIRED"
case "$EDITED" in *加減速動作*CW*10000*) ;; *) echo "FAIL: the edited event 03 is not the built move"; STATUS=1 ;; esac
[ "$EDITED" = "$ACQUIRED" ] || { echo "FAIL: the acquired event 03 differs from the edited one"; STATUS=1; }
# The device itself, read once more by the command-line tool.
LINTOR_COM1="$WORK/COM1" "$CLI" acquire "$WORK/device.OVX" >/dev/null
DEVICE="$(row "$WORK/device.OVX")"
[ "$DEVICE" = "$EDITED" ] || { echo "FAIL: the device holds another event 03: $DEVICE"; STATUS=1; }
echo "screenshots: $OUT"
exit $STATUS
