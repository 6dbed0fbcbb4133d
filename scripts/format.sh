#!/usr/bin/env bash
# Keeps the C++ sources in the style of .clang-format.
#   scripts/format.sh                 format the lines changed since HEAD (uncommitted work)
#   scripts/format.sh FILE...         format whole files
#   scripts/format.sh --check [BASE]  fail when lines changed since BASE (default: the last
#                                     commit and uncommitted work) are not formatted
# Only changed lines are judged, so older code is reformatted when it is touched, not all at once.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null || ! command -v git-clang-format >/dev/null; then
  echo "format.sh: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

if [ "${1:-}" = "--check" ]; then
  base=${2:-}
  if [ -z "$base" ]; then
    if git rev-parse -q --verify HEAD~1 >/dev/null; then base=HEAD~1; else base=HEAD; fi
  fi
  out=$(git clang-format --diff --extensions cpp,h "$base" -- . 2>&1) || true
  case "$out" in
    ""|"no modified files to format"|"clang-format did not modify any files")
      echo "format.sh: changed lines are formatted"
      exit 0 ;;
  esac
  echo "$out"
  echo "format.sh: the lines above are not formatted; run scripts/format.sh" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  exec clang-format -i "$@"
fi
git clang-format --force --extensions cpp,h HEAD -- . || true
