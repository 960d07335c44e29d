#!/usr/bin/env bash
# The example event files: make-examples writes them exactly as committed;
# each one shows, and registers to the simulated device with a verified
# read-back.
#
#   examples_test.sh MAKE_EXAMPLES LINTOR_CLI ORVO_SIM EXAMPLES_DIR
set -euo pipefail
MAKE="$1" CLI="$2" SIM="$3" EXAMPLES="$4"
# shellcheck source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_setup

fail() { echo "FAIL: $*"; exit 1; }

mkdir "$WORK/made"
"$MAKE" "$WORK/made" >/dev/null
for f in homing-then-move.OVX jog-pair.OVX sequence.OVX; do
    cmp "$EXAMPLES/$f" "$WORK/made/$f" || fail "$f differs from what make-examples writes"
done

# show: the rows of each file, no device needed.
show() { "$CLI" show "$EXAMPLES/$1"; }
show homing-then-move.OVX >"$WORK/show1"
grep -q '^イベント01 *復帰 ' "$WORK/show1" || fail "homing row: $(cat "$WORK/show1")"
grep -q '^イベント02 *発行　(絶対) *加減速動作 *---- *50.000mm *50mm の位置へ' "$WORK/show1" \
    || fail "positioning row: $(sed -n 3p "$WORK/show1")"
show jog-pair.OVX >"$WORK/show2"
grep -q '^イベント01 *JOG .*CW.*JOG 正転' "$WORK/show2" || fail "jog CW row: $(sed -n 2p "$WORK/show2")"
grep -q '^イベント02 *JOG .*CCW.*JOG 逆転' "$WORK/show2" || fail "jog CCW row: $(sed -n 3p "$WORK/show2")"
show sequence.OVX >"$WORK/show3"
for kind in 発行 待機 監視; do
    grep -q "^イベント0[1-4] *$kind" "$WORK/show3" || fail "no $kind row: $(cat "$WORK/show3")"
done

# register --verify: 0 only when the device reads back as the file holds it.
e2e_start_sim "$SIM" --state "$WORK/device.state"
for f in homing-then-move.OVX jog-pair.OVX sequence.OVX; do
    if ! "$CLI" --port "$WORK/COM1" --no register --verify "$EXAMPLES/$f" >"$WORK/reg.out" 2>&1; then
        cat "$WORK/reg.out"
        fail "$f did not register and verify"
    fi
done
echo "the examples are current, show and register"
