#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# The low layers are also built with AddressSanitizer, where the tests that
# feed them hostile input run first; the full suite runs last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/deps.sh"
status=0

asan="$root/build-asan"
QUILL_BUILD_DIR="$asan" bash "$root/scripts/build.sh" \
  -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=ON "-DQUILL_ROLES=bounds;reading;graphics;imageformats" >/dev/null
(cd "$asan" && QT_QPA_PLATFORM=offscreen ctest -L hostile --output-on-failure --parallel "$jobs" --timeout 900) || status=$?

build="${QUILL_BUILD_DIR:-$root/build}"
QUILL_BUILD_DIR="$build" bash "$root/scripts/build.sh" >/dev/null
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900) || status=$?
exit $status
