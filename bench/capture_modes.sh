#!/usr/bin/env bash
# --rate in each output mode against libpcap reading the same file alone:
# processor time (user + system) and peak memory (GNU time), medians of RUNS.
# Usage: bench/capture_modes.sh CLI PCAP_READ_ALONE CAPTURE [RUNS]
# CAPTURE: e.g. the 1,000,000-packet call bench/capture_bench writes
# (linkwright-capture-bench.pcap in the temporary folder), SIP and RTCP in it.
set -euo pipefail
cli=$(realpath "$1")
reader=$(realpath "$2")
capture=$(realpath "$3")
runs=${4:-5}
packets=$("$reader" "$capture" | cut -d' ' -f1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "seconds kilobytes": the median processor time and peak of `runs` runs.
measure() {
  local times=() peaks=()
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -o "$work/time" -f '%U %S %M' "$@" > /dev/null 2> /dev/null
    read -r user system peak < "$work/time"
    times+=("$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')")
    peaks+=("$peak")
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")" \
    "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")"
}

read -r floorSeconds floorKb <<< "$(measure "$reader" "$capture")"
# The command line's own start (its libraries: Qt Gui for image export).
read -r startSeconds startKb <<< "$(measure "$cli" --version)"
echo "$packets packets; libpcap alone: ${floorSeconds} s, ${floorKb} kB;" \
  "linkwright-cli --version: ${startSeconds} s, ${startKb} kB"
printf '%-12s %8s %8s %10s %12s\n' mode seconds ratio peak_kB bytes/packet
for mode in plain --json --summary --breakdown; do
  args=(--rate "$capture")
  [[ $mode != plain ]] && args+=("$mode")
  read -r seconds kb <<< "$(measure "$cli" "${args[@]}")"
  # Bytes a packet above the command line's own start.
  awk -v m="$mode" -v s="$seconds" -v f="$floorSeconds" -v k="$kb" -v sk="$startKb" -v n="$packets" \
    'BEGIN { printf "%-12s %8.3f %7.2fx %10d %12.1f\n", m, s, s / f, k, (k - sk) * 1024 / n }'
done
