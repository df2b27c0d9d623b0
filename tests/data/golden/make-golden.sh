#!/bin/sh
# make-golden.sh QUILLMARK_INSPECT
# Writes fixtures.sha256 beside this script: for every committed PDF fixture
# the SHA-256 of its page objects (quillmark-inspect objects) and of the file
# saved from it (quillmark-inspect save), with the dates of the save itself
# blanked (information dates of the save time, the metadata packet's dates)
# and its file identifier, whose second part is new at every save.
# tst_golden_fixtures compares the program's outputs with these, so
# a change meant to keep behaviour (speed, memory) is shown to keep it.
# After a change meant to alter objects or saved bytes, run this again with
# the new build and commit the list with that change.
# Files whose outputs differ from run to run, and encrypted saves, are left out.
set -eu
inspect=$1
here=$(cd "$(dirname "$0")" && pwd)
data=$(dirname "$here")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
out="$here/fixtures.sha256"
: > "$tmp/list"
cd "$data"
find . -name '*.pdf' ! -path './golden/*' | sed 's|^\./||' | LC_ALL=C sort > "$tmp/files"
digest() {
  # objects, then the save with its date blanked; "-" for an output that failed
  f=$1
  if "$inspect" objects "$f" > "$tmp/o.json" 2>/dev/null; then
    o=$(sha256sum < "$tmp/o.json" | cut -c1-64)
  else
    o=-
  fi
  rm -f "$tmp/s.pdf"
  if "$inspect" save "$f" "$tmp/s.pdf" >/dev/null 2>&1 && [ -f "$tmp/s.pdf" ]; then
    s=$(sed -E -e 's@/(CreationDate|ModDate) \(D:[0-9]{14}Z\)@/\1 (D:)@g' \
               -e 's@<xmp:(CreateDate|ModifyDate)>[0-9T:-]*(Z|[+-][0-9]{2}:[0-9]{2})?<@<xmp:\1><@g' \
               -e 's@/ID \[ <[0-9A-F]*> <[0-9A-F]*> \]@/ID [ ]@' "$tmp/s.pdf" | sha256sum | cut -c1-64)
  else
    s=-
  fi
  echo "$o $s"
}
while read -r f; do
  a=$(digest "$f")
  b=$(digest "$f")
  # An encrypted save carries its save time encrypted, beyond the blanking:
  # two saves within one second agree, later ones do not.
  if [ "$a" = "$b" ] && ! grep -q -a '/Encrypt' "$tmp/s.pdf" 2>/dev/null; then
    echo "$a $f" >> "$tmp/list"
  fi
done < "$tmp/files"
cp "$tmp/list" "$out"
