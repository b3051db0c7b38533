#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in the normal build, and the
# platform's and the game logic's tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_packages.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DFLOEWARD_SANITIZE=ON -DFLOEWARD_BENCH=OFF -DFLOEWARD_INSTALL_TESTS=OFF \
  -DFLOEWARD_TEST_SUITES="os;kit;units;gameplay" >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Every reader of a file, fuzzed for a few seconds from its seed corpus (clang, libFuzzer, ASan and UBSan).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFLOEWARD_FUZZ=ON -DFLOEWARD_BENCH=OFF \
  -DFLOEWARD_INSTALL_TESTS=OFF -DFLOEWARD_TEST_SUITES="" >/dev/null
cmake --build build-fuzz -j "$jobs" --target floeward_fuzzers
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -R '^fuzz_'

