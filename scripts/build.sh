#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|asan] [TARGET...]
# (all targets when none is named).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
case "$kind" in
  release) extra=(-DBV_SANITIZE=OFF) ;;
  # The sanitizer tree is built by clang, whose libraries carry the coverage
  # hooks of libFuzzer: the same tree runs the fuzzers (tests/fuzz).
  asan)    extra=(-DBV_SANITIZE=ON -DBV_FUZZ=ON -DBV_BUILD_BENCH=OFF
                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: $0 [release|asan] [TARGET...]" >&2; exit 2 ;;
esac
build="$here/build/$kind"
# A tree configured with another compiler cannot be switched in place.
if [ "$kind" = asan ] && [ -f "$build/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Line tables are all that the address maps, the call stacks and the
# sanitizers' reports read; full debug information would make every
# compile and link of a small machine's build much slower.
flags="-O2 -g1 -DNDEBUG"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "${extra[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
