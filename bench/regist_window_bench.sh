#!/usr/bin/env bash
# Registering the whole table from the event list window against the simulator.
#
#   bench/regist_window_bench.sh [BUILD_DIR] [benchmark options...]
#
# Builds and runs regist_window_bench (Google Benchmark, offscreen). The
# simulator writes the moment each line arrives (orvo-sim --times); the bench
# divides the time from the first line to the last REGIST/DELETE line by the
# sum of the waits of the lines before it (device_per_wait; 1.0 is ideal,
# the goal is at most 1.01):
#   /0  the registration routine alone, no window
#   /1  the window's button, no progress box
#   /2  the window's button with the progress box, as the program runs it
# The figures depend on what else the machine is doing: run it idle.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
shift || true
cmake --build "$BUILD" -j2 --target regist_window_bench orvo-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$BUILD/bench/regist_window_bench" "$@"
