#!/usr/bin/env bash
# Installs what is missing, builds and starts brokvine. It is a desktop
# program: without a display it builds, says where to start it, and ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
# Only what the window starts: the programs, their library, maps and help
# page (scripts/test.sh builds the rest in the same tree).
bash "$here/scripts/build.sh" release programs
exe="$here/build/release/bin/brokvine"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "brokvine needs a desktop session (no DISPLAY or WAYLAND_DISPLAY here): start it from a terminal in that session with: bash $here/scripts/run.sh" >&2
  exit 1
fi
exec "$exe" "$@"
