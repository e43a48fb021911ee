#!/usr/bin/env bash
# The benchmark's verdicts from a small set of runs whose answers are known: the ratio judged is
# the median of the paired ratios (here it differs from the ratio of the medians), a target met
# exactly counts as met, a build that wrote no draw times is "NOT MEASURED" rather than judged,
# and a game run without music is called out.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="$(mktemp)"
trap 'rm -f "$runs"' EXIT

row() { printf '%s\t' "$@" | sed 's/\t$//'; echo; }
row case pair program startup_ms frames fps cpu_ms x_ms sound_ms peak_rss_mb rss_driver_mb \
    rss_libraries_mb rss_heap_mb rss_shared_mb draw_wall_us draw_cpu_us music >"$runs"
# Heavy: CPU ratios 2.0, 1.2 and 1.4 (median 1.4, missed); the medians 12 / 10 would say 1.2.
row heavy 1 bare 100 480 60 5 2 0 80 51 8 12 8 - - - >>"$runs"
row heavy 1 game 200 480 60 10 2 1 126 65 20 32 8 - - playing >>"$runs"
row heavy 2 game 200 480 60 12 2 1 126 65 20 32 8 - - playing >>"$runs"
row heavy 2 bare 100 480 60 10 2 0 80 51 8 12 8 - - - >>"$runs"
row heavy 3 bare 100 480 60 10 2 0 80 51 8 12 8 - - - >>"$runs"
row heavy 3 game 200 480 60 14 2 1 126 65 20 32 8 - - silent >>"$runs"
# Title: start-up ratios 1.5, 1.5 and 3: the median is the target itself, so it is met.
row title 1 bare 100 480 60 5 2 0 80 51 8 12 8 - - - >>"$runs"
row title 1 game 150 480 60 6 2 1 124 65 20 30 8 500 490 playing >>"$runs"
row title 2 game 300 480 60 6 2 1 124 65 20 30 8 500 490 playing >>"$runs"
row title 2 bare 200 480 60 5 2 0 80 51 8 12 8 - - - >>"$runs"
row title 3 bare 100 480 60 5 2 0 80 51 8 12 8 - - - >>"$runs"
row title 3 game 300 480 60 6 2 1 124 65 20 30 8 500 490 playing >>"$runs"

summary="$(awk -F'\t' -v update=1.5 -v draw=0.5 -v audio=1.2 -v null_draw_us=30 -f "$here/summary.awk" "$runs")"

expect() {   # expect REGEX: a line of the summary matches it
    grep -Eq -- "$1" <<<"$summary" || { echo "FAIL: no line matches '$1' in:"; echo "$summary"; exit 1; }
}
expect '^CPU per frame, heavy case with music <= 1.35 x bare +1\.40 \(1\.20-2\.00\) +MISSED$'
expect '^start-up to the first frame <= 1.5 x bare \(title\) +1\.50 \(1\.50-3\.00\) +MET$'
expect '^onDraw main-thread CPU, level 11, real driver <= 0.3 ms +- +NOT MEASURED$'
expect '^update \+ draw, do-nothing renderer <= 2 % of a frame +2\.000 % +MET$'
expect '^audio block <= 1 % of its 5.805 ms +1\.200 % +MISSED$'
expect '^music on the null sink +playing in 2 of 3 game runs$'
expect '^note: the music was not playing in every heavy run'
expect '^peak RSS \(MB\) +126\.0 +80\.0 +\+46\.0$'
echo "1 passed, 0 failed"
