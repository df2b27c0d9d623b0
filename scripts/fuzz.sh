#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a given time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default 60 s, every target
# Targets: reader (open a file, resolve every object), codecs (DCT, CCITT,
# JBIG2), content (one page's content through the interpreter and device),
# document (a whole PDF or XPS file through the loaders, first page painted).
# Environment: FUZZ_JOBS (build jobs, default 2), FUZZ_WORK (corpus and
# crash folder, default build-fuzz/work), FUZZ_NICE (nice level, default 19),
# FUZZ_NO_BUILD (set: run what is built), FUZZ_TIMEOUT (seconds one input may
# take before it counts as a hang, default 25; raise it on a loaded machine).
# Each target's corpus starts from the committed seeds (fuzz/seeds/), the
# crash reproducers (fuzz/regressions/) and, for the reader, every PDF
# fixture; what the fuzzer adds stays in the work folder between runs. A
# crash leaves crash-* in FUZZ_WORK/TARGET/; the script's status is then 1.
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

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILL_FUZZ=ON -DQUILL_SANITIZE=ON "-DQUILL_ROLES=bounds;reading;graphics;imageformats;document;device;loader" \
    >/dev/null
fi
[ -n "${FUZZ_NO_BUILD:-}" ] || \
  nice -n "$level" cmake --build "$build" --parallel "${FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  corpus="$work/$t/corpus"
  mkdir -p "$corpus"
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
  echo "fuzz_$t: $seconds s"
  (cd "$work/$t" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    nice -n "$level" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="${FUZZ_TIMEOUT:-25}" \
      -max_len=1048576 -print_final_stats=1 corpus) || status=1
done
exit $status
