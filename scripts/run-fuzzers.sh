#!/usr/bin/env bash
# Runs each libFuzzer target for a fixed time on top of its committed seed corpus.
# Usage: scripts/run-fuzzers.sh BUILD_DIR [SECONDS]. Any crash, leak or timeout fails.
set -uo pipefail
build=${1:?build dir}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz-run"
rm -rf "$out"
mkdir -p "$out"

targets=(pcx pcx_bytes render fast_paths terminal_input)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$out/$target-corpus" "$out/$target-artifacts"
  # The in-memory PCX target starts from the same seeds as the file one.
  cp "$root/fuzz/corpus/${target%_bytes}/"* "$out/$target-corpus/" 2>/dev/null || true
  # From memory the decoders' time is the bytes they read: files of up to 4 KB (runs fill the
  # whole texture, a colour table fits) keep it fast; fuzz_pcx takes files of any length.
  extra=()
  [ "$target" = pcx_bytes ] && extra=(-max_len=4096)
  "$build/fuzz/fuzz_$target" "$out/$target-corpus" "${extra[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/$target-artifacts/" >"$out/$target.log" 2>&1 &
  pids+=($!)
done

status=0
i=0
for target in "${targets[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(grep -E '^stat::number_of_executed_units' "$out/$target.log" | awk '{print $2}')
    rate=$(grep -E '^stat::average_exec_per_sec' "$out/$target.log" | awk '{print $2}')
    echo "fuzz_$target: ${runs:-?} runs in ${seconds}s (${rate:-?}/s), no crash"
  else
    echo "fuzz_$target FAILED; log: $out/$target.log"
    tail -n 40 "$out/$target.log"
    ls "$out/$target-artifacts"
    status=1
  fi
  i=$((i + 1))
done
exit $status
