#!/usr/bin/env bash
# Installs what is missing, builds and starts brokvine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" release
exe="$here/build/release/bin/brokvine"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "No display found: starting brokvine on a virtual X server (xvfb-run)." >&2
exec xvfb-run -a "$exe" "$@"
