#!/usr/bin/env bash
# The kit's bitmap text against GLUT's own glutBitmapString, pixel for pixel, in windows of several
# sizes under Xvfb: one large enough to capture the whole font in one pass, ones that take several
# passes, and one too small to capture a glyph in, where GLUT draws the strings itself (and says so).
# Usage: bitmap_text_test.sh BITMAP_TEXT_APP
set -euo pipefail
app=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
ignore_gl_driver_leaks

start_xvfb 1920x1080x24
for size in 1280x720 640x360 200x120 40x40 20x20; do
    log="$E2E_TMP/$size.log"
    code=0
    timeout 60 "$app" "${size%x*}" "${size#*x}" >"$log" 2>&1 || code=$?
    [ "$code" = 0 ] || fail "$size: exit code $code: $(cat "$log")"
    grep -Eq '^same \([1-9][0-9]* pixels of text\)$' "$log" || fail "$size: $(cat "$log")"
    if [ "$size" = 20x20 ]; then
        grep -q 'too small to take GLUT.s font from' "$log" || fail "$size: no word of GLUT drawing: $(cat "$log")"
    else
        ! grep -q 'bitmap text:' "$log" || fail "$size: the font was not captured: $(cat "$log")"
    fi
    echo "$size: $(head -n 1 "$log")"
done
echo "bitmap text: all checks passed"
