#!/usr/bin/env bash
# Runs the end-to-end scenario in the normal build and copies three of its
# pictures into docs/ for the readme: the main window after a check, the log
# window over it with its log tab, and the report. The program's pictures
# show its windows only, not the rest of the screen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh" release
build="$here/build/release"
shots="$build/screenshots/FirstHour.FromAFreshProfileToAReport"
rm -rf "$shots"
# The scenario runs in a folder of the reader's home, not in the test's
# temporary folder: the pictures show its paths (the profile the report names,
# the local files of the file: links). It is made here and goes afterwards;
# a folder of that name that is not ours is left alone.
example="$HOME/brokvine-example"
if [ -e "$example" ]; then
  echo "$example exists: move it away, then run this again" >&2
  exit 1
fi
trap 'rm -rf "$example"' EXIT
BV_E2E_ROOT="$example" ctest --test-dir "$build" --output-on-failure -L e2e
mkdir -p "$here/docs"
copied=0
copy() {
  # The step's number may change as steps are added: match by name.
  local found
  found=$(ls "$shots"/*_"$1".png 2>/dev/null | head -n 1 || true)
  if [ -n "$found" ]; then
    cp "$found" "$here/docs/$2"
    echo "docs/$2 <- $(basename "$found")"
    copied=$((copied + 1))
  else
    echo "no picture of the step $1" >&2
  fi
}
copy errors_to_top main-window.png
copy log_tab log-window.png
copy report_page report.png
[ "$copied" -eq 3 ]
