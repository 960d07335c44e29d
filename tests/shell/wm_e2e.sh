#!/usr/bin/env bash
# The real program under a real window manager (openbox on a virtual X
# display) against the simulator:
#  - the main window sits at the top-left of the screen, offers no maximise,
#    and the event list sits just below its outer frame at its left edge;
#  - the close buttons the window manager draws on the event list and the
#    command builder, which have none of their own, leave them shown;
#  - in DIRECT mode the console sits below the main frame and the builder
#    beside it, bottom edges level;
#  - the session ending (SIGTERM) while a message box of a finished operation
#    is open ends the program normally;
#  - the same with unsaved data first asks whether to save it.
# Screenshots go to OUTDIR.
#
#   wm_e2e.sh LINTOR ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; SIM="$2"; CONF="$3"; OUT="$4"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 1; }

e2e_start_sim "$SIM" --instant

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
OB=$!
for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
FAIL=0
fail() { echo "FAIL: $*"; FAIL=1; }
source "$E2E_LIB"
count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
start_app() {
    "$LINTOR" >"$WORK/lintor.$1.out" 2>&1 &
    APP=$!
    MAIN=""; LIST=""
    for _ in $(seq 1 100); do
        MAIN="$(find_window '^ORVO-7000 Lintor$')"
        LIST="$(find_window '^登録イベント一覧')"
        [ -n "$MAIN" ] && [ -n "$LIST" ] && break
        sleep 0.1
    done
    [ -n "$MAIN" ] && [ -n "$LIST" ] || { fail "windows did not appear ($1)"; return 1; }
    sleep 1.5   # framed and placed
}
# Waits for the program to end; gives its exit status.
wait_end() {
    for _ in $(seq 1 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$APP" 2>/dev/null; then kill -KILL "$APP"; fi
    wait "$APP"
}
# Options > Reset > Yes, then waits for the box "reset done".
reset_device() {
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xdotool key alt+o; sleep 0.4; xdotool key r; sleep 0.6
    xdotool key alt+y
    for _ in $(seq 1 60); do
        [ "$(count_windows '^ORVO-7000 Lintor$')" -ge 2 ] && return 0
        sleep 0.1
    done
    fail "no message after the reset"
}

# 1. Placement.
start_app placement || exit 1
read -r mx my mw mh < <(frame_of "$MAIN")
read -r lx ly lw lh < <(frame_of "$LIST")
echo "main frame: $mx,$my ${mw}x$mh; event list frame: $lx,$ly ${lw}x$lh"
[ "$mx" -eq 0 ] && [ "$my" -eq 0 ] || fail "main window not at the top-left"
[ "$lx" -eq "$mx" ] || fail "event list not at the main window's left edge"
[ "$ly" -eq $((my + mh)) ] || fail "event list not just below the main window's frame"
if xprop -id "$MAIN" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE; then fail "main window offers maximise"; fi
import -window root "$OUT/wm_placement.png"

# The window manager draws close buttons on windows that have none of their
# own; clicking them leaves those windows shown.
click_close() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    xdotool mousemove $((x + w - 11)) $((y + 9)) click 1
    sleep 0.5
}
click_close "$LIST"
[ "$(count_windows '^登録イベント一覧')" -eq 1 ] || fail "the event list was closed by the frame's button"
xdotool mousemove --window "$LIST" 40 60 click --repeat 2 --delay 80 1   # event 03: the editor
BUILDER="$(wait_window '^コマンド一覧$' "$APP")" || fail "no command builder beside the editor"
if [ -n "$BUILDER" ]; then
    click_close "$BUILDER"
    [ "$(count_windows '^コマンド一覧$')" -eq 1 ] || fail "the builder was closed by the frame's button"
    xdotool windowactivate --sync "$(find_window '^イベント詳細03$')" 2>/dev/null || true
    xdotool key Escape
    sleep 0.5
fi

# DIRECT mode: the console below the main frame, the builder beside it with
# the bottom edges level.
xdotool mousemove --window "$MAIN" 121 61 click 1
CONSOLE="$(wait_window '^コマンド発行$' "$APP")" || fail "no console in DIRECT mode"
BUILDER="$(wait_window '^コマンド一覧$' "$APP")" || fail "no builder in DIRECT mode"
sleep 1
if [ -n "$CONSOLE" ] && [ -n "$BUILDER" ]; then
    read -r cx cy cw ch < <(frame_of "$CONSOLE")
    read -r bx by bw bh < <(frame_of "$BUILDER")
    echo "console frame: $cx,$cy ${cw}x$ch; builder frame: $bx,$by ${bw}x$bh"
    [ "$cy" -eq $((my + mh)) ] || fail "console not just below the main window's frame"
    [ "$bx" -eq $((cx + cw)) ] || fail "builder not at the console's right edge"
    [ $((by + bh)) -eq $((cy + ch)) ] || fail "builder's bottom edge not level with the console's"
fi
import -window root "$OUT/wm_direct.png"
xdotool mousemove --window "$MAIN" 27 61 click 1
sleep 0.5

# 2. SIGTERM while the reset message is shown.
reset_device
import -window root "$OUT/wm_reset_message.png"
kill -TERM "$APP"
wait_end; rc=$?
echo "SIGTERM during a message: exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM during a message"

# 3. The same with unsaved data: the save question comes first.
start_app unsaved || exit 1
xdotool windowactivate --sync "$LIST" 2>/dev/null || true
xdotool mousemove --window "$LIST" 205 380 click 1   # "イベントの削除"
sleep 0.6
xdotool key alt+y                                     # delete: the table is changed
sleep 0.5
reset_device
RESET_BOX="$(xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | grep -vxF "$MAIN" | head -1 || true)"
kill -TERM "$APP"
# The question is a new box: the reset message, still open at SIGTERM, is
# closed first and must not be taken for it.
asked=0
for _ in $(seq 1 50); do
    if xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null |
        grep -vxF -e "$MAIN" -e "$RESET_BOX" | grep -q .; then
        asked=1
        break
    fi
    sleep 0.1
done
sleep 0.3
import -window root "$OUT/wm_unsaved_question.png"
[ "$asked" -eq 1 ] || fail "no unsaved-data question after SIGTERM"
xdotool key alt+n                                     # do not save
wait_end; rc=$?
echo "SIGTERM with unsaved data: exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM with unsaved data"

kill "$OB" 2>/dev/null || true
exit $FAIL
INNER
chmod +x "$WORK/inner.sh"

export LINTOR WORK OUT
export LINTOR_COM1="$WORK/COM1"
export XDG_RUNTIME_DIR="$WORK"
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    dbus-run-session --config-file="$CONF" -- "$WORK/inner.sh"
rc=$?
echo "screenshots: $OUT/wm_*.png"
exit $rc
