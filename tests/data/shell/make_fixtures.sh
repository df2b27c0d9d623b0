#!/bin/sh
# xx.qm: a small translation of a few main-window texts (a tab title, an
# action text, a moved shortcut, a menu title) for the language-change tests.
set -e
cd "$(dirname "$0")"
/usr/lib/qt6/bin/lrelease -silent xx.ts -qm xx.qm
