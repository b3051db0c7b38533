#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in the normal build, the replays on other
# compilers and CPUs (tools/check_play_builds.sh), again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and every file reader fuzzed for a few seconds. Each stage runs even when one before it failed, so every
# failure shows; the script fails at the end if any stage did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_packages.sh test
jobs=$(nproc)

# The normal build with everything: play.sh leaves the tests and benchmarks out of the same folder.
normal_build() {
  cmake -S . -B build -G Ninja -DFLOEWARD_TESTS=ON -DFLOEWARD_BENCH=ON >/dev/null &&
    cmake --build build -j "$jobs" &&
    ctest --test-dir build --output-on-failure -j "$jobs"
}

# The game built by gcc -O0, by clang -O3 -march=x86-64-v3 and for arm64 (run under qemu-user), and the normal
# build with the C library's maths one ulp off: every build plays every replay, and every other's runs, alike.
play_builds() {
  bash tools/check_play_builds.sh build
}

# Every floor's tests (the default suite list: -U drops one an older run left in the cache). The install and
# package checks are left to the normal build: they test what cmake --install and cpack make, not the code.
sanitizer_build() {
  cmake -S . -B build-sanitize -G Ninja -DFLOEWARD_SANITIZE=ON -DFLOEWARD_BENCH=OFF -DFLOEWARD_INSTALL_TESTS=OFF \
    -U FLOEWARD_TEST_SUITES >/dev/null &&
    cmake --build build-sanitize -j "$jobs" &&
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
}

# Every reader of a file, fuzzed for a few seconds from its seed corpus (clang, libFuzzer, ASan and UBSan).
fuzz_build() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFLOEWARD_FUZZ=ON -DFLOEWARD_BENCH=OFF \
    -DFLOEWARD_INSTALL_TESTS=OFF -DFLOEWARD_TEST_SUITES="" >/dev/null &&
    cmake --build build-fuzz -j "$jobs" --target floeward_fuzzers &&
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -R '^fuzz_'
}

failed=()
for stage in normal_build play_builds sanitizer_build fuzz_build; do
  echo "=== $stage"
  if ! "$stage"; then
    echo "=== $stage FAILED" >&2
    failed+=("$stage")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: every stage passed"
