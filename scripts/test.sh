#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in a normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer, where the
# fuzz targets also run under libFuzzer for a few seconds each.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
jobs=$(nproc)
status=0
# Lines changed by the last commit (and uncommitted work) follow .clang-format.
if command -v git-clang-format >/dev/null && git -C "$here" rev-parse -q --verify HEAD >/dev/null 2>&1; then
  echo "=== format ==="
  if ! bash "$here/scripts/format.sh" --check; then
    status=1
  fi
fi
for kind in release asan; do
  echo "=== $kind build ==="
  bash "$here/scripts/build.sh" "$kind"
  echo "=== $kind tests ==="
  # Tests that wait out real deadlines run in the release build only; the
  # end-to-end scenario runs there too, alone after the others.
  skip=(-LE e2e)
  if [ "$kind" = asan ]; then skip=(-LE 'realtime|e2e'); fi
  if ! ctest --test-dir "$here/build/$kind" --output-on-failure -j "$jobs" "${skip[@]}"; then
    status=1
  fi
  if [ "$kind" = release ]; then
    echo "=== end-to-end scenario ==="
    if ! ctest --test-dir "$here/build/$kind" --output-on-failure -L e2e; then
      status=1
    fi
  fi
done
exit $status
