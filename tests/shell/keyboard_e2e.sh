#!/usr/bin/env bash
# The real program under a real window manager (openbox on a virtual X
# display) against the simulator, driven with real keys and clicks (XTEST),
# as an operator works: in each window a box is typed into, Enter and Esc are
# pressed, and a message box is raised and closed; after each box the focus
# must be back where the window's rules say, which the next keys prove by
# what they do (the lines the simulator receives, the windows that open or
# close):
#  - event list: Delete, Enter (yes) leaves the focus on the grid, where
#    Right moves the cell and not the mode; Tab leaves the grid for the
#    buttons, Enter presses one;
#  - editor: a comment typed, "ORVO-7000へ登録" clicked, its message closed
#    with Enter; Enter presses the button again, Esc closes the editor;
#  - builder: a click into a full parameter box selects its text, so that
#    a rate typed replaces it, also when the click comes back from the
#    editor; a too small rate, Enter, Enter: the failed check's message;
#    after Enter the focus is back in that box, which takes the corrected
#    rate; Enter, Enter writes the command into the editor;
#  - settings: "ORVO-7000へ登録" clicked, its question and message closed by
#    keys; Enter registers once more;
#  - console: Delete edits the command, Tab leaves the box for "発行",
#    Enter presses it;
#  - log window: Enter presses the focused "最新の情報に更新"; the window
#    cannot be made smaller than its design size.
# Screenshots of the steps go to OUTDIR.
#
#   keyboard_e2e.sh LINTOR ORVO_SIM SESSION_CONF OUTDIR
set -euo pipefail
LINTOR="$1"; SIM="$2"; CONF="$3"; OUT="$4"
mkdir -p "$OUT"
rm -f "$OUT"/kb_*.png
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 1; }

e2e_start_sim "$SIM" --instant --trace

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
OB=$!
for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
source "$E2E_LIB"
FAIL=0
STEP=0
fail() { echo "FAIL: $*"; FAIL=1; shot "failure"; }
shot() { STEP=$((STEP + 1)); import -window root "$OUT/kb_$(printf %02d $STEP)_$1.png" 2>/dev/null || true; }
# Name of the window that has the keyboard focus.
focused() { xdotool getwindowfocus getwindowname 2>/dev/null || true; }
# Waits until the focused window's name matches; false after 5 s.
wait_focus() {
    for _ in $(seq 1 50); do [[ "$(focused)" =~ $1 ]] && return 0; sleep 0.1; done
    return 1
}
# Lines the simulator answered that begin with TEXT.
sim_count() { grep -c "answered with \"$1" "$WORK/sim.err" || true; }
wait_sim_count() {
    for _ in $(seq 1 50); do [ "$(sim_count "$1")" -ge "$2" ] && return 0; sleep 0.1; done
    return 1
}
count_boxes() { xdotool search --onlyvisible --name '^ORVO-7000 Lintor$' 2>/dev/null | wc -l; }
# Waits for a message box over the main window (a second window of the title).
wait_box() {
    for _ in $(seq 1 50); do [ "$(count_boxes)" -ge 2 ] && { sleep 0.2; return 0; }; sleep 0.1; done
    return 1
}
wait_no_box() {
    for _ in $(seq 1 50); do [ "$(count_boxes)" -le 1 ] && return 0; sleep 0.1; done
    return 1
}
gone() { for _ in $(seq 1 50); do [ -z "$(find_window "$1")" ] && return 0; sleep 0.1; done; return 1; }
# A click at a point of a window's inside (pixels at 96 dpi: twips / 15).
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }
# Expects the focus in the window NAME after a box: prints and records.
expect_focus() {
    if wait_focus "$1"; then echo "focus after $2: $(focused)"; else fail "focus after $2 is on '$(focused)', not $1"; fi
}

# A fresh program for each window, so that each part stands on its own.
APP=""
start_app() {
    [ -n "$APP" ] && { kill -KILL "$APP" 2>/dev/null; wait "$APP" 2>/dev/null; }
    "$LINTOR" >>"$OUT/kb_lintor.out" 2>&1 &
    APP=$!
    MAIN="$(wait_window '^ORVO-7000 Lintor$' "$APP")" || { echo "no main window"; exit 1; }
    LIST="$(wait_window '^登録イベント一覧' "$APP")" || { echo "no event list"; exit 1; }
    # Framed and placed: the list sits just below the main window's frame.
    local mx my mw mh lx ly lw lh
    for _ in $(seq 1 50); do
        read -r mx my mw mh < <(frame_of "$MAIN")
        read -r lx ly lw lh < <(frame_of "$LIST")
        [ "$ly" -eq $((my + mh)) ] && [ "$my" -eq 0 ] && break
        sleep 0.1
    done
    shot "start_$1"
}
rm -f "$OUT/kb_lintor.out"

# ---- Event list -----------------------------------------------------------
start_app list
click "$LIST" 40 100             # event 04
wait_focus '^登録イベント一覧' || fail "the click did not focus the event list"
xdotool key Delete
wait_box || fail "no question after Delete in the grid"
shot list_delete_question
xdotool key Return               # yes
wait_no_box || fail "the question stayed"
expect_focus '^登録イベント一覧' "the deletion"
xdotool key Right                # the next cell, not the next mode
sleep 0.5
[ -z "$(find_window '^コマンド発行$')" ] || fail "Right after the deletion switched to DIRECT"
[ "$(sim_count DIRECT)" -eq 0 ] || fail "Right after the deletion sent DIRECT"
xdotool key Tab Return           # the first button: 新規作成, which asks to save first
wait_box || fail "Tab, Enter in the grid pressed no button"
shot list_tab_enter_question
xdotool key Escape               # cancel: the table stays
wait_no_box || fail "the save question stayed"
expect_focus '^登録イベント一覧' "the save question"

# ---- Editor and builder -------------------------------------------------------
start_app editor
xdotool mousemove --sync --window "$LIST" 40 74 click 1 sleep 0.3 click --repeat 2 --delay 80 1
EDITOR="$(wait_window '^イベント詳細03$' "$APP")" || fail "no editor on event 03"
BUILDER="$(wait_window '^コマンド一覧$' "$APP")" || fail "no builder beside the editor"
if [ -n "$EDITOR" ] && [ -n "$BUILDER" ]; then
    expect_focus '^イベント詳細03$' "opening the editor"
    click "$EDITOR" 150 290       # the comment
    xdotool type --delay 20 "keys"
    click "$EDITOR" 200 170       # command 1: a constant-speed move, loaded into the builder
    xdotool type --delay 20 "0485000000"
    click "$EDITOR" 200 194
    click "$EDITOR" 200 170
    sleep 0.3
    click "$BUILDER" 300 98       # the rate box, full: its whole text is selected
    xdotool type --delay 20 "2000"
    click "$EDITOR" 150 290       # away to the editor, and back into the rate box,
    click "$BUILDER" 300 98       # still the builder's focus: its text is selected
    xdotool type --delay 20 "5"   # below 123 pps (not 20005)
    xdotool key Return Return     # to 登録, and press it
    wait_box || fail "Enter, Enter in the builder raised no check message (rate not replaced?)"
    shot builder_check_message
    xdotool key Return
    wait_no_box || fail "the check message stayed"
    expect_focus '^コマンド一覧$' "the builder's check message"
    xdotool key ctrl+a
    xdotool type --delay 20 "1000"
    xdotool key Return Return     # registers into command 1
    shot builder_registered
    click "$EDITOR" 80 316        # ORVO-7000へ登録
    wait_box || fail "no message after registering the event"
    shot editor_register_message
    xdotool key Return
    wait_no_box || fail "the register message stayed"
    expect_focus '^イベント詳細03$' "the editor's message"
    xdotool key Return            # the focused ORVO-7000へ登録 again
    wait_box || fail "Enter after the message did not register again"
    xdotool key Escape
    wait_no_box || fail "the second register message stayed"
    wait_sim_count "REGIST 03" 2 || fail "event 03 was not registered twice"
    grep -q 'answered with "REGIST 03 .*0485' "$WORK/sim.err" || fail "the builder's command did not reach event 03"
    expect_focus '^イベント詳細03$' "the second message"
    shot editor_before_escape
    xdotool key Escape            # Cancel
    gone '^イベント詳細03$' || fail "Esc did not close the editor"
fi

# ---- Settings -----------------------------------------------------------------
start_app settings
click "$LIST" 480 380             # ORVO-7000詳細設定
SETTINGS="$(wait_window '^ORVO-7000詳細設定$' "$APP")" || fail "no settings window"
if [ -n "$SETTINGS" ]; then
    click "$SETTINGS" 80 336      # ORVO-7000へ登録
    wait_box || fail "no question after registering the settings"
    shot settings_reset_question
    xdotool key Escape            # no reset
    wait_box || fail "no message after declining the reset"
    shot settings_reset_message
    xdotool key Return
    wait_no_box || fail "the settings message stayed"
    expect_focus '^ORVO-7000詳細設定$' "the settings' message"
    xdotool key Return            # the focused ORVO-7000へ登録 again
    wait_sim_count "CONFIG 00" 2 || fail "Enter after the message did not register the settings again"
    wait_box && { xdotool key Escape; wait_box && xdotool key Return; }
    wait_no_box || true
    click "$SETTINGS" 330 336     # Cancel
    gone '^ORVO-7000詳細設定$' || fail "Cancel did not close the settings"
fi

# ---- Console --------------------------------------------------------------------
start_app console
click "$MAIN" 121 61              # DIRECT
CONSOLE="$(wait_window '^コマンド発行$' "$APP")" || fail "no console in DIRECT mode"
if [ -n "$CONSOLE" ]; then
    wait_focus '^コマンド発行$' || fail "the console did not get the focus in DIRECT mode"
    click "$CONSOLE" 150 18       # the command box
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 "028099"
    xdotool key Left Left Delete Delete
    shot console_typed
    xdotool key Return            # sends 0280
    wait_sim_count "0280" 1 || fail "the console did not send its command"
    grep -q 'answered with "028099\|answered with "02809' "$WORK/sim.err" && fail "Delete did not delete in the command box"
    xdotool key Tab               # on to 発行
    xdotool type --delay 20 "11"  # typed on the button: nothing
    xdotool key Return            # presses 発行
    wait_sim_count "0280" 2 || fail "Tab, Enter did not press 発行"
    grep -q 'answered with "028011' "$WORK/sim.err" && fail "Tab did not leave the command box"
    shot console_sent
fi

# ---- Log window -----------------------------------------------------------------
start_app log
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xdotool key alt+f
sleep 0.4
xdotool key l
LOG="$(wait_window '^ログウィンドウ$' "$APP")" || fail "no log window"
if [ -n "$LOG" ]; then
    wait_sim_count "LOG" 1 || fail "the log was not read"
    click "$LOG" 440 336          # 最新の情報に更新
    wait_sim_count "LOG" 2 || fail "the refresh button did not read the log"
    xdotool key Return            # the focused refresh button again
    wait_sim_count "LOG" 3 || fail "Enter did not press the focused refresh button"
    read -r _ _ w0 h0 < <(frame_of "$LOG")
    xdotool windowsize --sync "$LOG" 200 120 2>/dev/null || xdotool windowsize "$LOG" 200 120
    sleep 0.5
    read -r _ _ w1 h1 < <(frame_of "$LOG")
    echo "log frame ${w0}x$h0, asked 200x120 inside: ${w1}x$h1"
    [ "$w1" -ge "$w0" ] && [ "$h1" -ge "$h0" ] || fail "the log window shrank below its design size"
    shot log_window
fi

kill -KILL "$APP" 2>/dev/null || true
kill "$OB" 2>/dev/null || true
exit $FAIL
INNER
chmod +x "$WORK/inner.sh"

rc=0
run_inner_on_display 1280x800 || rc=$?
echo "screenshots: $OUT/kb_*.png"
exit $rc
