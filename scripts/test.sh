#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in a normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
jobs=$(nproc)
status=0
for kind in release asan; do
  echo "=== $kind build ==="
  bash "$here/scripts/build.sh" "$kind"
  echo "=== $kind tests ==="
  if ! ctest --test-dir "$here/build/$kind" --output-on-failure -j "$jobs"; then
    status=1
  fi
done
exit $status
