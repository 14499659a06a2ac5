#!/usr/bin/env bash
# Makes docs/screenshot.png and docs/plot-view.png: the window and its plot
# view under Xvfb after one run with the opening settings. Builds the program first if needed.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build}

if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja
fi
cmake --build "$dir" --target linkwright

# The run writes logfile.dat into the current directory: keep it out of the tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  env -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/$dir/app/linkwright" --screenshot "$work/screenshot.png" \
    --screenshot-plot-view "$work/plot-view.png"
)
mkdir -p docs
cp "$work/screenshot.png" docs/screenshot.png
cp "$work/plot-view.png" docs/plot-view.png
echo "wrote docs/screenshot.png and docs/plot-view.png"
