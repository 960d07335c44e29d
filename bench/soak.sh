#!/usr/bin/env bash
# The long run of the whole program against the simulator (bench/soak.cpp).
#
#   bench/soak.sh [BUILD_DIR] [MINUTES] [MODE_CHANGES] [CYCLES]
#
# Defaults: build, 60 minutes, 1000 mode changes, 100 register/acquire cycles.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
cmake --build "$BUILD" -j2 --target soak orvo-sim zivlo >/dev/null
export QT_QPA_PLATFORM=offscreen
exec dbus-run-session --config-file="$PWD/$BUILD/dbus/session.conf" -- \
    "$BUILD/bench/soak" --sim "$PWD/$BUILD/sim/orvo-sim" --minutes "${2:-60}" \
    --modes "${3:-1000}" --cycles "${4:-100}"
