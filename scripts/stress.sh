#!/usr/bin/env bash
# Runs the whole CTest suite N times in a row (default 5) with twice as many
# tests at once as the machine has cores, so that every test also runs on a
# machine far busier than it would be alone; then prints each test that ever
# failed with the number of runs it failed in, and the load average.
# Usage: scripts/stress.sh [N]   (the build tree: $QUILL_BUILD_DIR or build/)
# Exits non-zero when any test failed in any run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILL_BUILD_DIR:-$root/build}"
runs="${1:-5}"
case "$runs" in '' | *[!0-9]*) echo "usage: $0 [runs]" >&2; exit 2 ;; esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "no test tree in $build: build it first (scripts/build.sh)" >&2
  exit 2
fi
cores="$(nproc 2>/dev/null || echo 2)"
jobs=$((cores * 2))
failures="$(mktemp)"
trap 'rm -f "$failures"' EXIT

for ((i = 1; i <= runs; i++)); do
  start=$(date +%s)
  rc=0
  failed_log="$build/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed_log"
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --parallel "$jobs" --timeout 900 --output-on-failure \
    >"$build/stress-run-$i.log" 2>&1) || rc=$?
  # CTest leaves the list of the last run's failures behind only when there were any.
  if [ "$rc" -ne 0 ] && [ -f "$failed_log" ]; then
    cut -d: -f2- "$failed_log" >>"$failures"
  fi
  summary="$(grep -E 'tests passed|tests failed' "$build/stress-run-$i.log" | tail -n 1 || true)"
  echo "run $i/$runs: ${summary:-ctest exited $rc} ($(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg))"
done

if [ -s "$failures" ]; then
  echo "tests that failed (runs failed out of $runs):"
  sort "$failures" | uniq -c | sort -rn | awk '{ printf "  %-50s %d\n", $2, $1 }'
  exit 1
fi
echo "no test failed in $runs runs ($jobs tests at once on $cores cores); logs: $build/stress-run-*.log"
