#!/usr/bin/env bash
# The serial link against the simulator on a pseudo-terminal.
#
#   bench/link_bench.sh [BUILD_DIR] [benchmark options...]
#
# Builds and runs link_bench (Google Benchmark):
# - BM_WholeTableRegistration: the wall time of registering the detailed
#   settings and all 62 events (148 transactions, 6960 ms of waits) divided
#   by the sum of the waits it asks for (wall_per_wait; 1.0 is ideal);
# - BM_VerifiedRegistration: the same ratio for lintor-cli register --verify
#   (registration, then the settings and all 62 events read back and compared);
# - BM_TransactionOverhead/20 and /100: how long one transaction takes beyond
#   its wait of 20 or 100 ms (median, 95th percentile, largest; microseconds).
# The figures depend on what else the machine is doing: run it idle.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
shift || true
cmake --build "$BUILD" -j2 --target link_bench orvo-sim >/dev/null
exec "$BUILD/bench/link_bench" "$@"
