#!/usr/bin/env bash
# Two users on one machine, each with a session of their own: each runs the
# tool's side of a simple motion registration (zivlo_drive, standing in for
# the user by its --uid) against the graph program that its own session bus
# starts. Neither program is told a block name on its command line: the tool
# picks its session's block and hands the name to its graph program. Both
# designers are open at the same time; OK in each hands each tool its own
# motion, and each block is removed when its last user has closed it.
#
#   zivlo_two_users.sh ZIVLO DRIVER OUTDIR
set -euo pipefail
ZIVLO="$1"; DRIVER="$2"; OUT="$3"
mkdir -p "$OUT"
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup
mkdir -p "$WORK/services"
printf '[D-BUS Service]\nName=jp.korima.Zivlo\nExec=%s --linger-ms 0\n' "$ZIVLO" \
    >"$WORK/services/jp.korima.Zivlo.service"
e2e_bus_config "$WORK/session.conf" "$WORK/services"

cat >"$WORK/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
unset QT_QPA_PLATFORM
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & WM=$!; sleep 0.3; fi
# User 4001 designs event 3 over 10 revolutions, user 4002 event 7 over 20.
dbus-run-session --config-file="$WORK/session.conf" -- \
    "$DRIVER" --uid 4001 --event 3 --travel 10 --timeout-ms 30000 >"$WORK/a.out" 2>&1 &
A=$!
dbus-run-session --config-file="$WORK/session.conf" -- \
    "$DRIVER" --uid 4002 --event 7 --travel 20 --timeout-ms 30000 >"$WORK/b.out" 2>&1 &
B=$!
WINS=""
for _ in $(seq 1 150); do
    WINS="$(xdotool search --onlyvisible --name '^ZIVLO ' 2>/dev/null || true)"
    [ "$(echo "$WINS" | grep -c .)" -ge 2 ] && break
    sleep 0.1
done
if [ "$(echo "$WINS" | grep -c .)" -lt 2 ]; then
    echo "two designers never showed"; cat "$WORK/a.out" "$WORK/b.out"; exit 1
fi
import -window root "$OUT/zivlo-two-users.png"
for W in $WINS; do
    xdotool windowactivate --sync "$W" 2>/dev/null || xdotool windowfocus --sync "$W"
    sleep 0.2
    xdotool key --clearmodifiers Return
done
RC=0
wait "$A" || RC=1
wait "$B" || RC=1
echo "--- user 4001"; cat "$WORK/a.out"
echo "--- user 4002"; cat "$WORK/b.out"
[ -n "${WM:-}" ] && kill "$WM" 2>/dev/null || true
exit $RC
INNER
chmod +x "$WORK/inner.sh"
export DRIVER WORK OUT
export XDG_RUNTIME_DIR="$WORK"
unset QT_QPA_PLATFORM
set +e
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$WORK/inner.sh" 2>&1 |
    grep -v -e '^dbus-daemon' -e 'X11 connection' | tee "$WORK/run.out"
RC="${PIPESTATUS[0]}"
set -e
# Each user had a block of their own, and each is gone with its users.
A_BLOCK="$(sed -n 's/^block //p' "$WORK/run.out" | sed -n 1p)"
B_BLOCK="$(sed -n 's/^block //p' "$WORK/run.out" | sed -n 2p)"
case "$A_BLOCK" in */KORIMA_ORVO-7000_GLOBAL_MEMORY.4001.*) ;; *) echo "user 4001's block: $A_BLOCK"; RC=1 ;; esac
case "$B_BLOCK" in */KORIMA_ORVO-7000_GLOBAL_MEMORY.4002.*) ;; *) echo "user 4002's block: $B_BLOCK"; RC=1 ;; esac
for b in "$A_BLOCK" "$B_BLOCK"; do
    if [ -n "$b" ] && [ -e "/dev/shm${b}" ]; then echo "block $b left behind"; RC=1; fi
done
[ "$(grep -c '^OK: event' "$WORK/run.out")" -eq 2 ] || RC=1
echo "screenshot: $OUT/zivlo-two-users.png"
exit "$RC"
