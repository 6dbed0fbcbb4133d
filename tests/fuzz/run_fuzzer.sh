#!/usr/bin/env bash
# Runs one libFuzzer program for a while, starting from seed folders:
#   run_fuzzer.sh FUZZER SECONDS WORKDIR SEEDDIR...
# What the fuzzer learns stays in WORKDIR/corpus for the next run; the seed
# folders are only read. A crash, sanitizer report, leak, slow input or
# memory blow-up fails the run, and the input that did it is printed.
set -uo pipefail
fuzzer=$1
seconds=$2
work=$3
shift 3
corpus=$work/corpus
findings=$work/findings
rm -rf "$findings"
mkdir -p "$corpus" "$findings"

# Recipes (*.recipe) describe inputs too large for the tree; they are fed
# as the short texts they are, which does no harm. The plain runner
# (tests labelled fuzz) expands them.
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus" "$@"
status=$?
if [ $status -ne 0 ]; then
  echo "$(basename "$fuzzer") failed (exit $status)." >&2
  for input in "$findings"/*; do
    [ -f "$input" ] || continue
    echo "--- input $input ($(stat -c %s "$input") bytes), first 1024 bytes:" >&2
    head -c 1024 "$input" | od -A d -c >&2
  done
fi
exit $status
