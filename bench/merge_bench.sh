#!/usr/bin/env bash
# --merge against cat on the same shards: time (hyperfine) and peak memory
# (GNU time). Usage: bench/merge_bench.sh CLI [POINTS] [SHARDS]
# The shards come from a real sweep of one-packet runs, so every check that
# --merge makes runs on every row; POINTS sets their size (the default, the
# most points a study has, makes about 310 MB in all: no study is larger).
set -euo pipefail
cli=$(realpath "$1")
points=${2:-100000}
shards=${3:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A call of one packet at the coarsest zoom keeps each point's run short;
# every figure's member keeps each row long (about 3 KB), as a real study's is.
last=$(awk -v n="$points" 'BEGIN { printf "%.4f", (n - 1) / 10000 }')
for ((k = 0; k < shards; ++k)); do
  "$cli" --sweep "CoreLossRate=0:$last:0.0001" --runs 1 --seed 1 --set hscale=100 \
    --plot-width 10 --jobs 1 --shard "$k/$shards" --format jsonl > "shard-$k.jsonl" &
done
wait
files=(shard-*.jsonl)
echo "== $points points in $shards shards: $(du -cb "${files[@]}" | tail -1 | cut -f1) bytes"

hyperfine -N --warmup 1 --runs 5 --output=pipe \
  "cat ${files[*]}" \
  "$cli --merge ${files[*]}"

for command in "cat ${files[*]}" "$cli --merge ${files[*]}"; do
  /usr/bin/time -f "%M KB peak: $command" $command > merged.out
  rm -f merged.out
done
