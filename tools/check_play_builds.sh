#!/usr/bin/env bash
# One game on every build: the game built as other compilers, flags, CPUs and C libraries build it plays every
# replay exactly as the ordinary build does. Besides the ordinary build (given, already built):
#   gcc-O0     gcc without optimisation;
#   clang-v3   clang -O3 -march=x86-64-v3 (the host's -march=native on a CPU without it), given as a packager's
#              CFLAGS and CXXFLAGS are;
#   arm64      gcc cross built for arm64 into a sysroot of Debian's arm64 packages, run under qemu-user.
# Each checks every committed replay; a lost game and a whole game recorded by the scripted player
# (tools/autoplay.cpp) on each of them reproduce on the ordinary build, and those recorded on the ordinary build
# reproduce on each of them. Last, the ordinary build with the C library's sin, cos and atan2 answering one ulp off
# (tools/one_ulp_libm.c, preloaded) still checks every committed replay: play reads none of them.
# Player builds only: no server, tests or benchmarks. Prints each step's time.
# Usage: tools/check_play_builds.sh [ordinary build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
ordinary=$(realpath "${1:-build}")
work=$PWD/build-play
sysroot=$work/arm64-sysroot
jobs=$(nproc)
mkdir -p "$work"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache \
  XDG_STATE_HOME=$scratch/state SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

failures=0
fail() {
  echo "check_play_builds: $*" >&2
  failures=$((failures + 1))
}

# timed COMMAND...: runs it and says how long it took; its status is the command's.
timed() {
  local started=$SECONDS status=0
  "$@" || status=$?
  echo "--- $*: $((SECONDS - started)) s"
  return "$status"
}

# Debian's arm64 packages of what the player's build links, unpacked into the sysroot by apt with a state of its
# own: the host's package set (and its architectures) is never touched, so nothing of it can conflict.
arm64_packages=(
  libc6-dev libstdc++-12-dev
  libsdl2-dev libpng-dev libvorbis-dev libmpg123-dev libfreetype-dev libfontconfig-dev libpixman-1-dev libsleef-dev
  libcurl4-openssl-dev libsodium-dev nlohmann-json3-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
)
make_arm64_sysroot() {
  local stamp=$sysroot/.packages
  [[ -f $stamp && "$(cat "$stamp")" == "${arm64_packages[*]}" ]] && return 0
  local apt=$work/arm64-apt
  rm -rf "$sysroot" "$apt"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/state" "$sysroot"
  : >"$apt/status"
  local options=(-o "Dir::State=$apt/state" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
    -o "Dir::Cache=$apt/cache" -o "Dir::Cache::archives=$apt/archives" -o APT::Architecture=arm64
    -o APT::Architectures::=arm64 -o Debug::NoLocking=1)
  apt-get "${options[@]}" update -qq &&
    apt-get "${options[@]}" install -qq -y --download-only --no-install-recommends "${arm64_packages[@]}" >/dev/null &&
    find "$apt/archives" -name '*.deb' -print0 | xargs -0 -P "$jobs" -I{} dpkg-deb -x {} "$sysroot" || return 1
  rm -rf "$apt"
  echo "${arm64_packages[*]}" >"$stamp"
}

# configure_and_build FOLDER [cmake arguments]: the game and the scripted player, nothing else.
configure_and_build() {
  local folder=$work/$1
  shift
  cmake -S . -B "$folder" -G Ninja -DFLOEWARD_SERVER=OFF -DFLOEWARD_TESTS=OFF -DFLOEWARD_BENCH=OFF "$@" >/dev/null &&
    cmake --build "$folder" -j "$jobs" --target floeward floeward_autoplay floeward_catalogues >/dev/null
}

build_gcc_O0() { CC=gcc CXX=g++ CFLAGS=-O0 CXXFLAGS=-O0 configure_and_build gcc-O0 -DCMAKE_BUILD_TYPE=None; }

clang_march() {
  if /lib64/ld-linux-x86-64.so.2 --help 2>/dev/null | grep -q 'x86-64-v3 (supported'; then
    echo x86-64-v3
  else
    echo native
  fi
}
build_clang_v3() {
  local flags="-O3 -march=$(clang_march)"
  CC=clang CXX=clang++ CFLAGS=$flags CXXFLAGS=$flags configure_and_build clang-v3 -DCMAKE_BUILD_TYPE=None
}

build_arm64() {
  make_arm64_sysroot &&
    configure_and_build arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/aarch64_toolchain.cmake" -DFLOEWARD_SYSROOT="$sysroot"
}

# run BUILD PROGRAM ARGUMENTS...: a program of a build folder, the arm64 ones under qemu-user. qemu finds the
# arm64 loader and libraries through QEMU_LD_PREFIX, the sysroot.
run() {
  local build=$1 program=$2
  shift 2
  case $build in
    ordinary) "$ordinary/$program" "$@" ;;
    arm64) QEMU_LD_PREFIX=$sysroot qemu-aarch64 "$work/arm64/$program" "$@" ;;
    *) "$work/$build/$program" "$@" ;;
  esac
}

# check BUILD REPLAY: the replay reproduces on the build.
check() {
  local output
  if ! output=$(run "$1" floeward --replay "$2" --check --data-dir . 2>&1); then
    fail "$2 does not reproduce on the $1 build: $(tail -n 1 <<<"$output")"
  fi
}

check_committed() {
  for replay in tests/replays/*.flr; do check "$1" "$replay"; done
}

# record BUILD: a lost game and a whole game (the first seed the scripted player clears every stage with) into
# $scratch/recorded/BUILD.
record() {
  local out=$scratch/recorded/$1
  mkdir -p "$out"
  run "$1" floeward_autoplay gameover "$out/gameover.flr" 1 >/dev/null ||
    fail "the $1 build's lost game was not recorded"
  for seed in $(seq 1 12); do
    if [[ $(run "$1" floeward_autoplay full "$out/full.flr" "$seed") == *"all stages cleared"* ]]; then return 0; fi
  done
  fail "the scripted player cleared no whole game on the $1 build"
}

# The runs recorded on BUILD reproduce on the ordinary build, and the ordinary build's on BUILD.
check_across() {
  for run in gameover full; do
    check ordinary "$scratch/recorded/$1/$run.flr"
    check "$1" "$scratch/recorded/ordinary/$run.flr"
  done
}

check_one_ulp_libm() {
  local shim=$work/one_ulp_libm.so probe='BEGIN { printf "%.17g %.17g %.17g", sin(0.5), cos(0.5), atan2(0.5, 0.25) }'
  cc -shared -fPIC -O2 tools/one_ulp_libm.c -o "$shim" -ldl -lm || return 1
  # The shim must bite: awk's maths is the C library's.
  if [[ $(LD_PRELOAD=$shim awk "$probe") == "$(awk "$probe")" ]]; then
    fail "the one-ulp libm changes nothing"
    return 0
  fi
  for replay in tests/replays/*.flr; do
    LD_PRELOAD=$shim "$ordinary/floeward" --replay "$replay" --check --data-dir . >/dev/null 2>&1 ||
      fail "$replay does not reproduce with the C library's maths one ulp off"
  done
}

built=()
for build in gcc-O0 clang-v3 arm64; do
  if timed "build_${build//-/_}"; then
    built+=("$build")
  else
    fail "the $build build failed"
  fi
done
timed record ordinary
for build in "${built[@]}"; do
  timed check_committed "$build"
  timed record "$build"
  timed check_across "$build"
done
timed check_one_ulp_libm

if [ "$failures" -gt 0 ]; then
  echo "check_play_builds: $failures failures" >&2
  exit 1
fi
echo "check_play_builds: every build plays every replay alike"
