#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillmark on FILE (or on a
# blank document when no file is given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" >/dev/null
build="${QUILL_BUILD_DIR:-$root/build}"
if [ -x "$build/quillmark" ]; then
  exec "$build/quillmark" "$@"
fi
# The window is not built yet: show what the reader sees in the file.
if [ $# -eq 0 ]; then
  echo "usage: scripts/run.sh FILE.pdf" >&2
  exit 2
fi
exec "$build/quillmark-inspect" trailer "$@"
