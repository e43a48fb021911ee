#!/usr/bin/env bash
# The batched GL renderer against drawing each call as it comes, byte for byte, under Xvfb with
# Mesa's software GL: batch_pixels_app draws each of its scenes both ways and compares them.
# Usage: batch_pixels_test.sh BATCH_PIXELS_APP DATA_FOLDER PICTURES_FOLDER
#   PICTURES_FOLDER receives both pictures of every frame that differs (emptied first).
set -euo pipefail
app=$(realpath "$1") data=$(realpath "$2") pictures=$3
. "$(dirname "$0")/lib.sh"
ignore_gl_driver_leaks

rm -rf "$pictures"
mkdir -p "$pictures"
start_xvfb 1024x768x24
log="$E2E_TMP/app.log"
code=0
timeout 120 "$app" "$data" "$pictures" >"$log" 2>&1 || code=$?
cat "$log"
[ "$code" = 0 ] || fail "exit code $code; the pictures of the differing frames are in $pictures"
grep -Eq '^0 of [0-9]+ frames differ$' "$log" || fail "no report of the frames compared"
echo "batched drawing: all checks passed"
