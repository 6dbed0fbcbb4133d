#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, in the sanitizer tree build/asan) and
# runs them:
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
# TARGET is a name of tests/fuzz (html_tokenizer, ini_file, ...; "all", the
# default, runs each in turn), SECONDS the time per target (default 60).
# Each run starts from the inputs the target's test replays (seeds, fixtures
# and regressions) and keeps what it learns in
# build/asan/fuzzing/<target>/corpus; a finding is written to
# build/asan/fuzzing/<target>/findings/ and ends the run with a failure. Put
# a finding worth keeping into tests/fuzz/regressions/<target>/ once mended.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
build="$here/build/asan"

if [ "$target" = all ]; then
  mapfile -t targets < <(sed -n 's/^bv_add_fuzz_target(\([a-z_0-9]*\).*/\1/p' "$here/tests/fuzz/CMakeLists.txt")
  bash "$here/scripts/build.sh" asan bv_fuzzers
else
  if [ ! -f "$here/tests/fuzz/${target}_fuzz.cpp" ]; then
    echo "No fuzz target \"$target\" in tests/fuzz" >&2
    exit 2
  fi
  targets=("$target")
  bash "$here/scripts/build.sh" asan "fuzz_$target"
fi

# The environment of the tests: sanitizer settings, no real profile, Qt
# drawing offscreen.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  echo "=== fuzz $t for ${seconds}s ==="
  mapfile -t seeds < "$build/fuzzing/$t.seeds"
  if ! bash "$here/tests/fuzz/run_fuzzer.sh" "$build/fuzz/fuzz_$t" "$seconds" "$build/fuzzing/$t" "${seeds[@]}"; then
    status=1
  fi
done
exit $status
