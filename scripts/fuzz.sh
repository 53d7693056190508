#!/usr/bin/env bash
# Builds the fuzz targets (clang-16, libFuzzer, ASan+UBSan) in build-fuzz/
# and runs each for a while from its seed corpus in fuzz/corpus/<target>.
#   scripts/fuzz.sh [seconds-per-target] [target...]   (default: 60, all)
# FUZZ_JOBS targets run at once (default: half the cores). A finding stops
# that target; its input lands in build-fuzz/findings/<target>/ and the
# script fails. New inputs the fuzzer finds stay in build-fuzz/corpus/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# The router's target starts the framework, which needs a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/scripts/with_display.sh" "$0" "$@"
fi

seconds="${1:-60}"
shift || true
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DTILLORA_FUZZ=ON -DTILLORA_TESTS=OFF >/dev/null
cmake --build "$dir" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi

# The suppressions cover the lifetime allocations of the toolkit and
# JavaScriptCore, which the targets start; see the files.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
# The sanitizers refuse the symbolizer through Debian's alternatives link.
symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$(readlink -f "$symbolizer")"
jobs="${FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}"

run_one() {
  local target="$1" work="$dir/corpus/$1" findings="$dir/findings/$1" options=()
  mkdir -p "$work" "$findings"
  # A target's own fuzzer flags, one a line, with the reason beside them.
  [ -f "$root/fuzz/targets/$target.options" ] && mapfile -t options < <(grep -v '^#' "$root/fuzz/targets/$target.options")
  if "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" "$work" "$root/fuzz/corpus/$target" \
      >"$dir/$target.log" 2>&1; then
    echo "fuzz $target: clean after ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$target.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $target: FAILED, see $dir/$target.log and $findings/"
    tail -n 40 "$dir/$target.log"
    return 1
  fi
}

failed=0
pids=()
for target in "${targets[@]}"; do
  [ -x "$dir/fuzz/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
  run_one "$target" & pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
