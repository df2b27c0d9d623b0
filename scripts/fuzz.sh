#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a given time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default 60 s, every target
# Targets: reader (open a file, resolve every object), codecs (DCT, CCITT,
# JBIG2), content (one page's content through the interpreter and device),
# document (a whole PDF or XPS file through the loaders, first page painted).
# Environment: FUZZ_JOBS (build jobs, default 2), FUZZ_WORK (corpus and
# findings folder, default build-fuzz/work), FUZZ_NICE (nice level, default
# 19), FUZZ_NO_BUILD (set: run what is built), FUZZ_TIMEOUT (seconds one
# input may take before the fuzzer calls it a hang, default 25),
# FUZZ_RERUN_TIMEOUT (seconds a finding may take when run again alone,
# default four times FUZZ_TIMEOUT), FUZZ_BIN (a folder holding fuzz_TARGET
# programs to run instead of building them), FUZZ_BASE64_MAX (largest input,
# in bytes, printed whole in the report; default 16384).
# Each target's corpus starts from the committed seeds (fuzz/seeds/), the
# crash reproducers (fuzz/regressions/) and, for the reader, every PDF
# fixture; what the fuzzer adds stays in the work folder between runs.
#
# Every line this script prints starts with "fuzz", so a caller can keep the
# report and drop the rest. For each target it prints the fuzzer's exit status
# and what it found: the kind (crash, timeout, oom, leak), the sanitizer's
# error line, first frames and summary, and the input itself (base64 when
# small, else where it is kept), so the log alone reproduces the finding.
# A finding is then run once more alone with the longer time-out: an input
# that only ran past the time-out and now ends is reported as slow and does
# not fail the run; a crash, an input past the memory bound, a leak or an
# input that still does not end does (status 1). The fuzzer's whole output
# is kept in FUZZ_WORK/TARGET/run.log.
# Keep a reproducer by copying it into fuzz/regressions/TARGET/ once fixed:
# tst_hostile_fuzz_replay runs it from then on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader codecs content document)
build="$root/build-fuzz"
work="${FUZZ_WORK:-$build/work}"
level="${FUZZ_NICE:-19}"
limit="${FUZZ_TIMEOUT:-25}"
rerun_limit="${FUZZ_RERUN_TIMEOUT:-$((limit * 4))}"
base64_max="${FUZZ_BASE64_MAX:-16384}"
bin="${FUZZ_BIN:-}"

if [ -z "$bin" ]; then
  bin="$build/fuzz"
  if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILL_FUZZ=ON -DQUILL_SANITIZE=ON "-DQUILL_ROLES=bounds;reading;graphics;imageformats;document;device;loader" \
      >/dev/null
  fi
  [ -n "${FUZZ_NO_BUILD:-}" ] || \
    nice -n "$level" cmake --build "$build" --parallel "${FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"
fi

# One target's lines: "fuzz_TARGET: ..."; detail lines are indented.
say() { printf 'fuzz_%s: %s\n' "$t" "$*"; }
detail() { sed "s/^/fuzz_$t:   /"; }

# The lines of a fuzzer's output that say what went wrong: the error line,
# the first frames of its stack, the summary, a hang's alarm.
finding_lines() {
  grep -E -e '^==[0-9]+== ?ERROR:' -e '^SUMMARY:' -e 'ALARM: working on the last Unit' \
          -e '^[[:space:]]+#[0-7] ' -e 'out-of-memory|deadly signal' "$1" | head -n 16 || true
}

# The input of a finding, printed so that the log reproduces it.
print_input() {
  local file="$1" size
  size=$(stat -c %s "$file")
  if [ "$size" -le "$base64_max" ]; then
    say "input ($size bytes, base64; decode with base64 -d):"
    base64 -w 76 "$file" | detail
  else
    say "input ($size bytes, too large to print) kept at $file"
  fi
}

# Reports one target's run; returns 1 when it fails the stage, 0 otherwise.
report_target() {
  local rc="$1" log="$2" artifact kind rerun_rc rerun_log started took units
  units=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  [ -z "$units" ] || units=", $units inputs run"
  # The last input libFuzzer wrote out, leaving aside its slow-unit notes.
  artifact=$(sed -n 's/.*Test unit written to //p' "$log" | grep -v '/slow-unit-[^/]*$' | tail -n 1 || true)
  if [ -z "$artifact" ]; then
    if [ "$rc" -eq 0 ]; then
      say "exit 0, no finding$units"
      return 0
    fi
    say "exit $rc, no input written out; the end of its output:"
    tail -n 30 "$log" | detail
    return 1
  fi
  case "$(basename "$artifact")" in
    crash-*) kind=crash ;;
    timeout-*) kind=timeout ;;
    oom-*) kind=oom ;;
    leak-*) kind=leak ;;
    *) kind=unknown ;;
  esac
  say "exit $rc, finding: $kind$units"
  finding_lines "$log" | detail
  if [ ! -f "$artifact" ]; then
    say "the input $artifact is missing"
    return 1
  fi
  say "input kept at $artifact"
  print_input "$artifact"

  rerun_log="$log.rerun"
  rerun_rc=0
  started=$SECONDS
  (cd "$(dirname "$log")" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$bin/fuzz_$t" -timeout="$rerun_limit" -rss_limit_mb=2048 "$artifact") >"$rerun_log" 2>&1 || rerun_rc=$?
  took=$((SECONDS - started))
  say "run again alone (time-out $rerun_limit s): exit $rerun_rc after $took s"
  if [ "$rerun_rc" -eq 0 ]; then
    if [ "$kind" = timeout ]; then
      say "slow: the input ends when run alone; not a failure"
      return 0
    fi
    say "the $kind did not come back when run alone; still a failure"
    return 1
  fi
  finding_lines "$rerun_log" | detail
  if grep -q -E 'ALARM: working on the last Unit|ERROR: libFuzzer: timeout' "$rerun_log"; then
    say "hang: the input does not end within $rerun_limit s alone"
  else
    say "$kind again when run alone"
  fi
  return 1
}

status=0
failed=0
for t in "${targets[@]}"; do
  corpus="$work/$t/corpus"
  findings="$work/$t/findings"
  mkdir -p "$corpus" "$findings"
  # The document target's reproducers sit at the work bounds on purpose and
  # take longer than the hang limit under the fuzzer's instrumentation; the
  # replay test runs them in every tree, so they do not seed its corpus.
  seeds=("$root/fuzz/seeds/$t")
  [ "$t" = document ] || seeds+=("$root/fuzz/regressions/$t")
  for src in "${seeds[@]}"; do
    [ -d "$src" ] && cp -n "$src"/* "$corpus"/ 2>/dev/null || true
  done
  if [ "$t" = reader ] || [ "$t" = document ]; then
    find "$root/tests/data" -name '*.pdf' -exec cp -n {} "$corpus"/ \;
  fi
  say "$seconds s"
  log="$work/$t/run.log"
  rc=0
  (cd "$work/$t" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    nice -n "$level" "$bin/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$limit" \
      -max_len=1048576 -print_final_stats=1 -artifact_prefix="$findings/" corpus) >"$log" 2>&1 || rc=$?
  if ! report_target "$rc" "$log"; then
    status=1
    failed=$((failed + 1))
    say "FAILED (whole output: $log)"
  fi
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
exit $status
