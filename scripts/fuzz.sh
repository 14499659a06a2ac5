#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   targets: number_rules_fuzz run_fuzz scenario_json_fuzz study_input_fuzz study_manifest_fuzz capture_reader_fuzz
#   (default: all)
# New inputs go to build-fuzz/corpus/<target>; crashes to build-fuzz/artifacts.
# A crash input, once fixed, belongs in fuzz/corpus/<name>/, which the tests replay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q clang libclang-rt-14-dev
fi

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(number_rules_fuzz run_fuzz scenario_json_fuzz study_input_fuzz study_manifest_fuzz capture_reader_fuzz)

cmake --preset fuzz
cmake --build build-fuzz --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
# Every target runs; the script ends non-zero when any of them found
# something (a crash, a leak, undefined behaviour, a failed check).
found=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  # A whole manifest runs to a kilobyte: shorter inputs would cut every seed.
  max_len=512
  [ "$target" = study_manifest_fuzz ] && max_len=2048
  echo "== $target for ${seconds}s"
  if ! ./build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix=build-fuzz/artifacts/"$name"- "$corpus"; then
    found+=("$target")
  fi
done
if [ ${#found[@]} -gt 0 ]; then
  echo "fuzz: findings in ${found[*]}; inputs in build-fuzz/artifacts" >&2
  exit 1
fi
