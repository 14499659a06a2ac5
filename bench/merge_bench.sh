#!/usr/bin/env bash
# --merge against cat on the same shards: time (hyperfine) and peak memory
# (GNU time), to a pipe and to a file. Usage:
#   bench/merge_bench.sh CLI [POINTS] [SHARDS] [OTHER_CLI] [FORMAT]
# The shards come from a real sweep of one-packet runs, so every check that
# --merge makes runs on every row; POINTS sets their size (the default, the
# most points a study has, makes about 320 MB in all: no study is larger).
# OTHER_CLI, another build (an older commit's), is timed beside CLI.
# FORMAT is jsonl (the default, the longest rows) or tsv (with side manifests).
set -euo pipefail
cli=$(realpath "$1")
points=${2:-100000}
shards=${3:-4}
other=${4:+$(realpath "$4")}
format=${5:-jsonl}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A call of one packet at the coarsest zoom keeps each point's run short;
# every figure's member keeps each row long (about 3 KB), as a real study's is.
last=$(awk -v n="$points" 'BEGIN { printf "%.4f", (n - 1) / 10000 }')
for ((k = 0; k < shards; ++k)); do
  manifest=()
  [[ "$format" != jsonl ]] && manifest=(--manifest "shard-$k.json")
  "$cli" --sweep "CoreLossRate=0:$last:0.0001" --runs 1 --seed 1 --set hscale=100 \
    --plot-width 10 --jobs 1 --shard "$k/$shards" --format "$format" "${manifest[@]}" \
    > "shard-$k.$format" &
done
wait
files=(shard-*."$format")
echo "== $points points in $shards shards: $(du -cb "${files[@]}" | tail -1 | cut -f1) bytes"

commands=("cat ${files[*]}" "$cli --merge ${files[*]}")
[[ -n "$other" ]] && commands+=("$other --merge ${files[*]}")

# Into a pipe a merge checks everything before it writes (two passes); into
# a file it writes as it checks and takes the text back on a refusal.
for output in pipe "$work/merged.out"; do
  echo "== output to ${output##*/}"
  hyperfine -N --warmup 2 --runs 15 --output="$output" "${commands[@]}"
done

for command in "${commands[@]}"; do
  /usr/bin/time -f "%M KB peak: $command" $command > merged.out
  rm -f merged.out
done
