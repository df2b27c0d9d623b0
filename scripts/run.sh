#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillmark on FILE (or on a
# blank document when no file is given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" >/dev/null
build="${QUILL_BUILD_DIR:-$root/build}"
exec "$build/quillmark" "$@"
