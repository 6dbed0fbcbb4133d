#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build/fuzz and runs them:
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
# TARGET is a name of tests/fuzz (html_tokenizer, ini_file, ...; "all", the
# default, runs each in turn), SECONDS the time per target (default 60).
# Each run starts from the target's seed and regression inputs and keeps what
# it learns in build/fuzz/corpus/<target>; a finding is written to
# build/fuzz/findings/<target>/ and ends the run with a failure. Put a
# finding worth keeping into tests/fuzz/regressions/<target>/ once mended.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
build="$here/build/fuzz"
jobs=${BV_FUZZ_JOBS:-4}

flags="-O1 -g1"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DBV_FUZZ=ON -DBV_SANITIZE=OFF -DBV_BUILD_BENCH=OFF >/dev/null

if [ "$target" = all ]; then
  mapfile -t targets < <(sed -n 's/^bv_add_fuzz_target(\([a-z_0-9]*\).*/\1/p' "$here/tests/fuzz/CMakeLists.txt")
  cmake --build "$build" -j "$jobs" --target bv_fuzzers
else
  if [ ! -f "$here/tests/fuzz/${target}_fuzz.cpp" ]; then
    echo "No fuzz target \"$target\" in tests/fuzz" >&2
    exit 2
  fi
  targets=("$target")
  cmake --build "$build" -j "$jobs" --target "fuzz_$target"
fi

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  echo "=== fuzz $t for ${seconds}s ==="
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  # Recipes describe inputs instead of being them: the plain runner replays
  # them (ctest -L fuzz); the fuzzer starts from the literal files.
  seeds=("$here/tests/fuzz/corpus/$t")
  if [ -d "$here/tests/fuzz/regressions/$t" ]; then
    literal="$build/seeds/$t"
    rm -rf "$literal" && mkdir -p "$literal"
    find "$here/tests/fuzz/regressions/$t" -type f ! -name '*.recipe' -exec cp {} "$literal/" \;
    seeds+=("$literal")
  fi
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
       -artifact_prefix="$findings/" "$corpus" "${seeds[@]}"; then
    echo "fuzz_$t found a problem; the input is in $findings" >&2
    status=1
  fi
done
exit $status
