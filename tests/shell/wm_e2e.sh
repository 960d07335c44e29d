#!/usr/bin/env bash
# The real program under a real window manager (openbox on a virtual X
# display) against the simulator, driven by real mouse input (XTEST):
#  - placement, read back from the frames the window manager draws: the main
#    window at the top-left; the event list, the editor (first open), the
#    settings window (also when made afresh after its close box) and the
#    console just below the main frame at its left edge; the builder and
#    the return dialog beside their owner with the bottom edges level;
#  - what each frame offers (_NET_WM_ALLOWED_ACTIONS), one table row per
#    window, with a picture of each title bar;
#  - stacking: a click on the event list leaves the editor, the builder and
#    the return dialog above it; the progress box stays above the list while
#    a failure message is shown;
#  - minimise and restore, of the main window and through a tool window:
#    exactly the windows shown before are mapped afterwards (X map state);
#  - the session ending (SIGTERM) while a message box of a finished
#    operation is open ends the program normally; with unsaved data it
#    first asks whether to save it.
# Screenshots of each step go to OUTDIR (wm_*.png).
#
#   wm_e2e.sh LINTOR ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; SIM="$2"; CONF="$3"; OUT="$4"
mkdir -p "$OUT"
rm -f "$OUT"/wm_*.png
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 1; }

# Registering fails at event 1 (empty: deleted): the progress box and a
# failure message.
e2e_start_sim "$SIM" --instant --trace --error DELETE=0B

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
OB=$!
source "$E2E_LIB"
wait_for 10 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' || {
    echo "openbox did not start"; exit 1; }
FAIL=0
fail() { echo "FAIL: $*"; FAIL=1; }
count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
shot() { import -window root "$OUT/wm_$1.png"; }
# The title bar of a window's frame, as drawn.
title_shot() {
    local x y w h l r t b
    read -r x y w h < <(frame_of "$2")
    read -r l r t b < <(xprop -id "$2" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ "$t" -gt 0 ] && import -window root -crop "${w}x${t}+${x}+${y}" "$OUT/wm_title_$1.png"
}
# The names of the program's windows that are mapped (X map state), sorted.
mapped_windows() {
    local id
    for id in $(xdotool search --pid "$APP" --name '' 2>/dev/null); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            xdotool getwindowname "$id"
        fi
    done | grep . | sort
}
# Frames drawn around a window: its X geometry is inside the frame extents.
framed() { [ -n "${1:-}" ] && xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
# Waits until a window's frame has its top-left at X Y (the program places
# it once the window manager has framed it).
wait_frame_at() {
    wait_for 5 "framed $1 && [ \"\$(frame_of $1 | cut -d' ' -f1-2)\" = \"$2 $3\" ]"
}
# Waits until the bottom edges of two frames are level.
bottoms_level() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah < <(frame_of "$1")
    read -r bx by bw bh < <(frame_of "$2")
    [ $((ay + ah)) -eq $((by + bh)) ] && [ "$bx" -eq $((ax + aw)) ]
}
start_app() {
    "$LINTOR" >"$WORK/lintor.$1.out" 2>&1 &
    APP=$!
    MAIN="$(wait_window '^ORVO-7000 Lintor$' "$APP")" || { fail "no main window ($1)"; return 1; }
    LIST="$(wait_window '^登録イベント一覧' "$APP")" || { fail "no event list ($1)"; return 1; }
    # Framed and placed: the list just below the main window's frame.
    wait_for 5 "framed $MAIN && framed $LIST" || fail "windows not framed ($1)"
    read -r mx my mw mh < <(frame_of "$MAIN")
    wait_frame_at "$LIST" "$mx" $((my + mh)) || true
}
# Waits for the program to end; gives its exit status.
wait_end() {
    wait_for 10 "! kill -0 $APP 2>/dev/null"
    if kill -0 "$APP" 2>/dev/null; then kill -KILL "$APP"; fi
    wait "$APP"
}
# A message box of the program over MAIN (a second window of its title).
message_box() {
    xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | grep -vxF "$MAIN" | head -1
}
# A menu of the program is open (a mapped pop-up or drop-down menu window).
menu_open() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$APP" --name '' 2>/dev/null); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q MENU && return 0
    done
    return 1
}
# Opens a menu of the main window with Alt+KEY, then chooses ITEM by its key.
menu_item() {
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xdotool key "alt+$1"
    wait_for 5 menu_open || fail "the menu alt+$1 did not open"
    xdotool key "$2"
}
# Options > Reset > Yes, then waits for the box "reset done".
reset_device() {
    menu_item o r
    wait_for 5 '[ -n "$(message_box)" ]' || { fail "no reset question"; return; }
    xdotool key alt+y
    wait_line "$WORK/sim.err" 'answered with "RESET' 10 &&
        wait_for 10 '[ -n "$(message_box)" ]' || fail "no message after the reset"
}
# Clicks the close box the window manager draws at the right of a title bar.
click_close() {
    local x y w h
    read -r x y w h < <(frame_of "$1")
    xdotool mousemove $((x + w - 11)) $((y + 9)) click 1
}
# Checks the actions a frame offers: ALLOWED (must be there) and NOT (must not);
# takes a picture of its title bar unless told "notitle".
check_actions() {
    local name="$1" id="$2" allowed="$3" forbidden="$4" have a
    have="$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //')"
    echo "  $name: $(echo "$have" | sed 's/_NET_WM_ACTION_//g')"
    for a in $allowed; do
        echo "$have" | grep -q "_NET_WM_ACTION_$a\b" || fail "$name: the frame does not offer $a"
    done
    for a in $forbidden; do
        echo "$have" | grep -q "_NET_WM_ACTION_$a\b" && fail "$name: the frame offers $a"
    done
    [ "${5:-}" = notitle ] || title_shot "$name" "$id"
}

# 1. Placement of the main window and the event list.
start_app placement || exit 1
read -r mx my mw mh < <(frame_of "$MAIN")
read -r lx ly lw lh < <(frame_of "$LIST")
echo "main frame: $mx,$my ${mw}x$mh; event list frame: $lx,$ly ${lw}x$lh"
[ "$mx" -eq 0 ] && [ "$my" -eq 0 ] || fail "main window not at the top-left"
[ "$lx" -eq "$mx" ] && [ "$ly" -eq $((my + mh)) ] ||
    fail "event list not just below the main window's frame"
BELOW_X="$mx"; BELOW_Y=$((my + mh))
shot placement
title_shot main "$MAIN"
title_shot event_list "$LIST"

# 2. The editor's first open (double click on an event), and the builder
#    beside it.
xdotool mousemove --window "$LIST" 40 60 click --repeat 2 --delay 80 1
EDITOR="$(wait_window '^イベント詳細' "$APP")" || { fail "no editor"; exit 1; }
BUILDER="$(wait_window '^コマンド一覧$' "$APP")" || { fail "no builder beside the editor"; exit 1; }
wait_frame_at "$EDITOR" "$BELOW_X" "$BELOW_Y" ||
    fail "editor's first open not just below the main window's frame: $(frame_of "$EDITOR")"
wait_for 5 "bottoms_level $EDITOR $BUILDER" ||
    fail "builder not beside the editor, bottom edges level: $(frame_of "$EDITOR") / $(frame_of "$BUILDER")"
shot editor_builder
# The return dialog: the kind "復帰" in the editor.
xdotool mousemove --window "$EDITOR" 91 43 click 1
ORIGIN="$(wait_window '^復帰動作設定$' "$APP")" || { fail "no return dialog"; exit 1; }
wait_for 5 "bottoms_level $EDITOR $ORIGIN" ||
    fail "return dialog not beside the editor, bottom edges level: $(frame_of "$EDITOR") / $(frame_of "$ORIGIN")"
shot editor_return_dialog

# 3. Stacking: a click on the event list's title bar leaves the editor and
#    the return dialog above it.
read -r lx ly lw lh < <(frame_of "$LIST")
xdotool mousemove $((lx + lw - 60)) $((ly + 9)) click 1
above() {  # true when window $2 is stacked above window $1
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' |
        awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" \
            '$1==a{ia=NR} $1==b{ib=NR} END{exit !(ia && ib && ib > ia)}'
}
wait_for 3 "above $LIST $EDITOR && above $LIST $ORIGIN" ||
    fail "a click on the event list buried the editor or the return dialog"
shot stacking_list_clicked

# 4. What the frames offer, and their title bars.
echo "allowed actions:"
check_actions main "$MAIN" "MINIMIZE CLOSE MOVE" "MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE" notitle
check_actions event_list "$LIST" "MOVE RESIZE" "MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT" notitle
check_actions editor "$EDITOR" "MOVE CLOSE" "MINIMIZE MAXIMIZE_HORZ RESIZE"
check_actions return_dialog "$ORIGIN" "MOVE" "MINIMIZE MAXIMIZE_HORZ RESIZE"
# Back to the issue kind (the builder), then the builder's frame.
xdotool mousemove --window "$EDITOR" 20 43 click 1
wait_for 5 "xwininfo -id $BUILDER | grep -q IsViewable" || fail "builder not shown again"
check_actions builder "$BUILDER" "MOVE" "MINIMIZE MAXIMIZE_HORZ RESIZE"

# 5. Minimise and restore: exactly the windows shown before come back.
SHOWN="$(mapped_windows)"
minimise_restore() {
    local case="$1" target="$2"
    xdotool windowminimize "$target"
    wait_for 3 "! xwininfo -id $MAIN | grep -q IsViewable" || true
    shot "${case}_minimised"
    xdotool windowactivate "$MAIN" 2>/dev/null || true
    wait_for 5 "xwininfo -id $MAIN | grep -q IsViewable && [ \"\$(mapped_windows)\" = \"\$SHOWN\" ]" || {
        fail "$case: the windows mapped after restore differ from those shown before"
        diff <(echo "$SHOWN") <(mapped_windows) | sed 's/^/    /'
    }
    shot "${case}_restored"
}
minimise_restore minimise_main "$MAIN"
minimise_restore minimise_builder "$BUILDER"
# Leave the editor (Esc, typed into it as a user would).
xdotool windowactivate --sync "$EDITOR" 2>/dev/null || true
xdotool key Escape
wait_for 5 "! xwininfo -id $EDITOR | grep -q IsViewable" || fail "Esc did not leave the editor"

# 6. The settings window: just below the main frame, also when made afresh
#    after its close box.
settings_open() {
    xdotool mousemove --window "$LIST" 480 380 click 1   # "ORVO-7000詳細設定"
    SETTINGS="$(wait_window '^ORVO-7000詳細設定$' "$APP")" || { fail "no settings window ($1)"; return 1; }
    wait_frame_at "$SETTINGS" "$BELOW_X" "$BELOW_Y" ||
        fail "settings window ($1) not just below the main window's frame: $(frame_of "$SETTINGS")"
    shot "settings_$1"
}
settings_open first && {
    check_actions settings "$SETTINGS" "MOVE CLOSE" "MINIMIZE MAXIMIZE_HORZ RESIZE"
    click_close "$SETTINGS"
    wait_for 5 "! xwininfo -id $SETTINGS 2>/dev/null | grep -q IsViewable" || fail "settings window not closed"
    settings_open remade
    xdotool windowactivate --sync "$SETTINGS" 2>/dev/null || true
    xdotool key Escape
}

# 7. The progress box while a failure message is shown over it: above the
#    event list, and not movable.
xdotool mousemove --window "$LIST" 618 348 click 1   # "ORVO-7000に登録"
wait_for 10 '[ -n "$(message_box)" ]' || fail "no failure message after registering"
PROGRESS="$(xdotool search --onlyvisible --name '^処理中．．．$' 2>/dev/null | head -1)"
if [ -z "$PROGRESS" ]; then
    fail "no progress box under the failure message"
else
    wait_for 3 "above $LIST $PROGRESS" || fail "the progress box went below the event list"
    wait_for 3 "above $PROGRESS $(message_box)" || fail "the failure message is below the progress box"
    # No frame and no control box: nothing to move it by, not even a key.
    check_actions progress "$PROGRESS" "" "MOVE RESIZE MAXIMIZE_HORZ"
fi
shot progress_under_message
BOX="$(message_box)"
[ -n "$BOX" ] && { xdotool windowactivate --sync "$BOX" 2>/dev/null || true; xdotool key Return; }
wait_for 5 '[ -z "$(message_box)" ]' || fail "the failure message did not close"

# 8. DIRECT mode: the console below the main frame, the builder beside it
#    with the bottom edges level.
xdotool mousemove --window "$MAIN" 121 61 click 1
CONSOLE="$(wait_window '^コマンド発行$' "$APP")" || fail "no console in DIRECT mode"
BUILDER="$(wait_window '^コマンド一覧$' "$APP")" || fail "no builder in DIRECT mode"
if [ -n "$CONSOLE" ] && [ -n "$BUILDER" ]; then
    wait_frame_at "$CONSOLE" "$BELOW_X" "$BELOW_Y" ||
        fail "console not just below the main window's frame: $(frame_of "$CONSOLE")"
    wait_for 5 "bottoms_level $CONSOLE $BUILDER" ||
        fail "builder not beside the console, bottom edges level: $(frame_of "$CONSOLE") / $(frame_of "$BUILDER")"
    check_actions console "$CONSOLE" "MOVE RESIZE" "MINIMIZE MAXIMIZE_HORZ"
fi
shot direct
# The log window: sizeable, neither minimised nor maximised.
menu_item f l
LOGW="$(wait_window '^ログウィンドウ$' "$APP")" || fail "no log window"
[ -n "$LOGW" ] && wait_for 5 "framed $LOGW" &&
    check_actions log "$LOGW" "MOVE RESIZE CLOSE" "MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT"
shot log
[ -n "$LOGW" ] && { xdotool windowactivate --sync "$LOGW" 2>/dev/null || true; xdotool key Escape; }
xdotool mousemove --window "$MAIN" 27 61 click 1
wait_window '^登録イベント一覧' "$APP" >/dev/null || fail "no event list back in SET mode"

# 9. SIGTERM while the reset message is shown.
reset_device
shot reset_message
kill -TERM "$APP"
wait_end; rc=$?
echo "SIGTERM during a message: exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM during a message"

# 10. The same with unsaved data: the save question comes first.
start_app unsaved || exit 1
xdotool windowactivate --sync "$LIST" 2>/dev/null || true
xdotool mousemove --window "$LIST" 205 380 click 1   # "イベントの削除"
wait_for 5 '[ -n "$(message_box)" ]' || fail "no delete question"
xdotool key alt+y                                     # delete: the table is changed
wait_for 5 '[ -z "$(message_box)" ]' || fail "the delete question did not close"
reset_device
RESET_BOX="$(message_box)"
kill -TERM "$APP"
# The question is a new box: the reset message, still open at SIGTERM, is
# closed first and must not be taken for it.
new_box() {
    xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null |
        grep -vxF -e "$MAIN" -e "$RESET_BOX" | grep -q .
}
wait_for 5 new_box && asked=1 || asked=0
shot unsaved_question
[ "$asked" -eq 1 ] || fail "no unsaved-data question after SIGTERM"
xdotool key alt+n                                     # do not save
wait_end; rc=$?
echo "SIGTERM with unsaved data: exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM with unsaved data"

kill "$OB" 2>/dev/null || true
exit $FAIL
INNER
chmod +x "$WORK/inner.sh"

rc=0
run_inner_on_display 1280x800 || rc=$?
echo "screenshots: $(cd "$OUT" && ls wm_*.png | tr '\n' ' ')"
exit $rc
