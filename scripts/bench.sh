#!/usr/bin/env bash
# Builds in release mode and measures: the engine next to its draws alone, a
# whole run with the log and both raster plots, and the command line as a
# whole process next to a floor program (timed with hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v hyperfine >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q hyperfine
fi
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
export QT_QPA_PLATFORM=offscreen

echo "== cores: $(nproc)"
./build/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
./build/bench/whole_run_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

cli=$PWD/build/cli/linkwright-cli
floor=$PWD/build/bench/linkwright-log-floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
hyperfine -N --warmup 3 --runs 20 \
  "$cli --set hscale=2 --runs 20" \
  "$floor 51375 11 20" \
  "$cli --set hscale=2" \
  "$cli" \
  "$cli --runs 100"
