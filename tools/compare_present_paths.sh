#!/usr/bin/env bash
# The frames SDL's OpenGL renderer shows against those of the window surface the kit scales into, on Mesa's
# software rasterizer under a private X server (Xvfb): runs the kit tests' PresentPaths cases there.
# Usage: tools/compare_present_paths.sh <kit_tests program> [opengl|opengles2]. Exits 77 (skipped) without Xvfb,
# or when Mesa's software OpenGL is not installed (libgl1-mesa-dri).
set -euo pipefail

[[ $# -ge 1 && -x "$1" ]] || { echo "usage: $0 <kit_tests program> [opengl|opengles2]" >&2; exit 2; }
for tool in Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
compgen -G "/usr/lib/*/dri/swrast_dri.so" >/dev/null || { echo "skipped: no Mesa software rasterizer"; exit 77; }
tests=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
trap stop_private_display EXIT
# Room for the largest window compared (3840 x 2160 and 3000 x 2400).
start_private_display "" 4000x2400
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 FLOEWARD_COMPARED_RENDERER=${2:-opengl}
"$tests" --gtest_filter='PresentPaths.*'
