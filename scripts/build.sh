#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|asan]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release) extra=(-DBV_SANITIZE=OFF) ;;
  asan)    extra=(-DBV_SANITIZE=ON -DBV_BUILD_BENCH=OFF) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
build="$here/build/$kind"
# Line tables are all that the address maps, the call stacks and the
# sanitizers' reports read; full debug information would make every
# compile and link of a small machine's build much slower.
flags="-O2 -g1 -DNDEBUG"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "${extra[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
