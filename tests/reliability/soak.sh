#!/usr/bin/env bash
# The full soak: 100000 frames (22 minutes of play) of the demo cartridge with
# random buttons, headless, its peak memory compared with that of 10000.
#
#   tests/reliability/soak.sh [BUILD_DIR] [FRAMES]     default build, 100000
#
# CI runs the same test at 20000 frames as part of the suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
frames=${2:-100000}
ninja -C "$build" -j "${KEST_JOBS:-4}" test_reliability >/dev/null
cd "$build"
KEST_SOAK_FRAMES=$frames SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ./tests/reliability/test_reliability --gtest_filter='Soak.*'
