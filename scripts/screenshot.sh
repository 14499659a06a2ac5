#!/usr/bin/env bash
# Makes docs/screenshot.png, docs/window.png, docs/window-1024.png,
# docs/plot-view.png, docs/delay-budget.png and docs/study.png: the window,
# the window on a 1600x1000 screen with its plot view and Study panel docked,
# a 1024x700 screen with the window and its plot view, the plot view
# and the delay budget under Xvfb after one run with the opening settings,
# and a study of MOS-CQ against core loss per codec. Then the study figures
# of docs/studies.md as linkwright-cli --plot draws them, one of each kind: a
# number sweep (docs/study-mos-vs-loss.png), a list sweep
# (docs/study-codecs.png), a delay figure (docs/study-delay.png), a
# search (docs/study-find.png) and a capacity curve (docs/study-calls.png). Builds the programs first if needed.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build}

if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja
fi
cmake --build "$dir" --target linkwright-screenshot linkwright-cli

# A window manager draws the frames the window pictures show.
if ! command -v openbox > /dev/null; then
  echo "screenshot.sh: the window frames need a window manager: apt-get install openbox" >&2
  exit 1
fi
# framed SIZE COMMAND...: COMMAND on a virtual screen of SIZE (1600x1000)
# with the window manager running.
framed() {
  local size=$1
  shift
  env -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 ${size}x24" \
    sh -c 'openbox & manager=$!; sleep 1; "$@"; status=$?; kill "$manager"; exit "$status"' \
    framed "$@"
}

# The run writes logfile.dat into the current directory: keep it out of the tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  framed 1600x1000 "$root/$dir/app/linkwright-screenshot" --form "$work/screenshot.png" \
    --window "$work/window.png" --plot-view "$work/plot-view.png" \
    --delay-budget "$work/delay-budget.png" --study "$work/study.png"
  framed 1024x700 "$root/$dir/app/linkwright-screenshot" --screen "$work/window-1024.png"
)
mkdir -p docs
cp "$work/screenshot.png" docs/screenshot.png
for picture in window window-1024 plot-view delay-budget study; do
  cp "$work/$picture.png" "docs/$picture.png"
done
echo "wrote docs/screenshot.png, docs/window.png, docs/window-1024.png, docs/plot-view.png, docs/delay-budget.png and docs/study.png"
# The study figures, each by the command docs/studies.md shows; no display needed.
(
  cd "$work"
  cli=("env" "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8" "LANG=C.UTF-8" "$root/$dir/cli/linkwright-cli")
  "${cli[@]}" --sweep CoreLossRate=0:10:0.5 --sweep codectype=G.711PLC,G.729A --seed 1 \
    --plot study-mos-vs-loss.png > /dev/null
  "${cli[@]}" --sweep 'codectype=*' --sweep CoreLossRate=0:4:2 --seed 1 \
    --plot study-codecs.png > /dev/null
  "${cli[@]}" --sweep LocalAccOccup=0:90:10 --sweep jitterbuff=40mS,80mS --set LocalLink=ADSL \
    --plot-figure MouthToEarP95 --seed 1 --plot study-delay.png > /dev/null
  "${cli[@]}" --find CoreLossRate=0:20 --until 'MOSCQvalue<3.6' --seed 1 \
    --plot study-find.png > /dev/null
  "${cli[@]}" --set codectype=G.729A --set "packetsize=codec's own" --set LocalLink=512k \
    --set RemoteLink=512k --sweep calls=1:24 --plot-figure MOSStandard --seed 1 \
    --plot study-calls.png > /dev/null 2>&1
)
for picture in study-mos-vs-loss study-codecs study-delay study-find study-calls; do
  cp "$work/$picture.png" "docs/$picture.png"
done
echo "wrote docs/study-mos-vs-loss.png, docs/study-codecs.png, docs/study-delay.png, docs/study-find.png and docs/study-calls.png"
