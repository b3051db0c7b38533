#!/usr/bin/env bash
# Installs what is missing to build and play, builds the game (its texts' catalogues come with it) and starts it
# from the repository root. The tests and benchmarks are left out of this build, so playing needs none of their
# tools (tools/test.sh builds them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_packages.sh play
cmake -S . -B build -G Ninja -DFLOEWARD_TESTS=OFF -DFLOEWARD_BENCH=OFF >/dev/null
cmake --build build --target floeward
exec ./build/floeward "$@"
