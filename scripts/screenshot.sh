#!/usr/bin/env bash
# Makes docs/screenshot.png, docs/window.png, docs/plot-view.png,
# docs/delay-budget.png and docs/study.png: the window, the window on a
# 1600x1000 screen with its plot view and Study panel docked, the plot view
# and the delay budget under Xvfb after one run with the opening settings,
# and a study of MOS-CQ against core loss per codec. Builds the program
# first if needed.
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
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$root/$dir/app/linkwright" --screenshot "$work/screenshot.png" \
    --screenshot-window "$work/window.png" \
    --screenshot-plot-view "$work/plot-view.png" \
    --screenshot-delay-budget "$work/delay-budget.png" --screenshot-study "$work/study.png"
)
mkdir -p docs
cp "$work/screenshot.png" docs/screenshot.png
for picture in window plot-view delay-budget study; do
  cp "$work/$picture.png" "docs/$picture.png"
done
echo "wrote docs/screenshot.png, docs/window.png, docs/plot-view.png, docs/delay-budget.png and docs/study.png"
