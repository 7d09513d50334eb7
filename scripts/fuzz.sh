#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzer build (-DQUELM_FUZZ=ON). Each target first runs every input of the seed
# corpus its seed program writes, once and whole: that is the regression check and always runs. Then it fuzzes
# for its share of one time budget for all targets together, so adding targets does not lengthen the stage.
#
#   scripts/fuzz.sh [BUILD_DIR [TARGET...]]      (default: build-san, every target)
#
# QUELM_FUZZ_BUDGET  seconds of random runs for all the targets together (default 180). Long fuzzing by hand:
#                    QUELM_FUZZ_BUDGET=3600 scripts/fuzz.sh build-san lev1_entry
# QUELM_FUZZ_JOBS    targets fuzzed at once (default: the processors this process may use)
# Logs go to BUILD_DIR/fuzz/logs, findings to BUILD_DIR/fuzz/artifacts; exit 1 when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-san}"
[ $# -gt 0 ] && shift
# Absolute, since a target may change its working directory (one writes its file into its own folder).
build="$(cd "$build" && pwd)"
budget="${QUELM_FUZZ_BUDGET:-180}"
jobs="${QUELM_FUZZ_JOBS:-$(nproc)}"
# Fuzzers never send outside 127.0.0.0/8.
export QUELM_NET_LOOPBACK_ONLY=1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  read -r -a targets <<<"$(tr ';' ' ' <"$build/fuzz_targets.txt")"
fi
count=${#targets[@]}
# Stack use after return is looked for as well (a local kept and written through after its frame is gone).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1"
mkdir -p "$build/fuzz/logs" "$build/fuzz/artifacts"
deadline=$(($(date +%s) + budget))

# One target: seeds, its regression run, then random runs for its share of what is left of the budget. The
# share divides the time left among the targets not yet started, as many running at once as there are jobs.
fuzz_one() {
  local index=$1 name=$2
  local corpus="$build/fuzz/corpus/$name" log="$build/fuzz/logs/$name.log" fuzzer="$build/fuzz/fuzz_$name"
  local artifacts="-artifact_prefix=$build/fuzz/artifacts/$name-"
  local started=$SECONDS
  rm -rf "$corpus" && mkdir -p "$corpus"
  : >"$log"
  if ! "$build/fuzz/fuzzseed_$name" "$corpus" >>"$log" 2>&1; then
    echo "--- fuzz $name: FAILED writing its seeds"; tail -n 20 "$log"; return 1
  fi
  local seeds
  seeds=$(find "$corpus" -type f | wc -l)
  if [ "$seeds" -eq 0 ]; then
    echo "--- fuzz $name: FAILED, its seed program wrote no seeds"; return 1
  fi
  # Named files run once each, at full length (a corpus folder would be cut to -max_len).
  if ! find "$corpus" -type f -print0 | xargs -0 "$fuzzer" -timeout=60 "$artifacts" >>"$log" 2>&1; then
    echo "--- fuzz $name: FAILED on its seed corpus"; tail -n 30 "$log"; return 1
  fi
  local seeded=$((SECONDS - started))
  local left=$((deadline - $(date +%s))) share
  share=$((2 * left * jobs / (2 * (count - index) + jobs - 1)))
  [ "$share" -le "$left" ] || share=$left
  [ "$share" -ge 1 ] || share=1
  if ! "$fuzzer" -max_total_time="$share" -max_len=65536 -timeout=60 -print_final_stats=1 "$artifacts" \
    "$corpus" >>"$log" 2>&1; then
    echo "--- fuzz $name: FAILED while fuzzing (log $log)"; tail -n 30 "$log"; return 1
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "--- fuzz $name: $seeds seeds in ${seeded}s, then ${share}s of random runs ($runs runs in all)"
}
export -f fuzz_one
export build jobs count deadline

echo "fuzzing ${count} targets, ${jobs} at once, ${budget}s of random runs shared out"
failed=0
for i in "${!targets[@]}"; do
  printf '%s\0%s\0' "$i" "${targets[$i]}"
done | xargs -0 -n 2 -P "$jobs" bash -c 'fuzz_one "$@"' fuzz_one || failed=1
if [ $failed -ne 0 ]; then
  echo "fuzz: a target failed (findings in $build/fuzz/artifacts)" >&2
  exit 1
fi
