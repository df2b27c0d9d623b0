#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# The loading and saving roads are also built with AddressSanitizer, where
# the tests that feed them hostile input, the thread-crossing tests and the
# open-save-reopen tests run first; the thread-crossing tests also run under
# ThreadSanitizer; then the full suite, and each fuzz target for a minute.
# Each stage prints how long it took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/deps.sh"
status=0
stage_start=$SECONDS
stage_done() {
  echo "stage $1: $((SECONDS - stage_start)) s, $(df -h --output=avail "$root" | tail -n 1 | tr -d ' ') free on disk"
  stage_start=$SECONDS
}
# Builds a tree with its output kept in the tree's build.log; a failed build
# shows the log's end and the room left, and ends the run.
build_tree() {
  local tree="$1"
  shift
  mkdir -p "$tree"
  if ! "$@" >"$tree/build.log" 2>&1; then
    echo "the build in $tree failed; the end of its log:"
    tail -n 80 "$tree/build.log"
    df -h "$root" || true
    free -m || true
    exit 1
  fi
}

# The roles a real load passes through, for the thread-crossing tests.
load_roles="bounds;reading;graphics;imageformats;model;document;device;loader"
# The sanitizer tree also takes the package readers, which hostile tests feed,
# and the saving road with the PDF and package writers behind it.
asan_roles="$load_roles;editors;zip;xps;writer;saving;xps-export"

asan="$root/build-asan"
build_tree "$asan" env QUILL_BUILD_DIR="$asan" bash "$root/scripts/build.sh" \
  -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=ON "-DQUILL_ROLES=$asan_roles"
(cd "$asan" && QT_QPA_PLATFORM=offscreen ctest -L "hostile|threads|roundtrip" --output-on-failure --parallel "$jobs" --timeout 900) || status=$?
stage_done "address sanitizer tree (build and hostile, thread and round-trip tests)"

# ThreadSanitizer: only the thread-crossing tests are built and run there.
tsan="$root/build-tsan"
if [ ! -f "$tsan/build.ninja" ]; then
  build_tree "$tsan" cmake -S "$root" -B "$tsan" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILL_SANITIZE_THREAD=ON "-DQUILL_ROLES=$load_roles"
fi
threads_tests="$(cd "$root/tests" && ls */tst_threads_*.cpp | xargs -n1 basename | sed 's/\.cpp$//')"
build_tree "$tsan" cmake --build "$tsan" --parallel "$jobs" --target $threads_tests
# Qt is not built with the checker: see tests/tsan-qt.supp; Qt's own event
# dispatcher instead of GLib's, whose threads the checker cannot follow.
(cd "$tsan" && QT_QPA_PLATFORM=offscreen QT_NO_GLIB=1 \
  TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan-qt.supp" \
  ctest -L threads --output-on-failure --timeout 900) || status=$?
stage_done "thread sanitizer tree (build and thread tests)"

build="${QUILL_BUILD_DIR:-$root/build}"
build_tree "$build" env QUILL_BUILD_DIR="$build" bash "$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900) || status=$?
stage_done "full suite (build and every test)"

# Each fuzz target a minute over the committed seeds, reproducers and
# fixtures (clang tree build-fuzz/); a crash fails the run. The script's own
# report (its lines start with "fuzz") names each target's finding and input;
# a build that failed before any report shows the end of the log instead.
mkdir -p "$root/build-fuzz"
fuzz_log="$root/build-fuzz/run.log"
fuzz_status=0
FUZZ_JOBS="$jobs" FUZZ_NICE=0 bash "$root/scripts/fuzz.sh" 60 >"$fuzz_log" 2>&1 || fuzz_status=$?
if grep -q '^fuzz: ' "$fuzz_log"; then
  grep -E '^fuzz' "$fuzz_log" || true
else
  echo "fuzzing did not build or did not finish; the end of its log:"
  tail -n 60 "$fuzz_log"
fi
[ "$fuzz_status" -eq 0 ] || status=1
stage_done "fuzzing (build and a minute a target)"
exit $status
