#!/usr/bin/env bash
# Regenerates data/: the stage scripts, the enemy and picture tables, the evolution table and the default
# settings. Needs only Python 3.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 -B tools/stages/make_stages.py data
