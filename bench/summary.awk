# The table that scripts/bench prints: process_bench.sh's runs.tsv, reduced to medians over the
# runs and to the median and spread (min-max) of the paired ratios game / bare, then each target
# of the game with MET or MISSED. The micro-benchmark figures come in as variables: update, draw
# and audio (percent of their budgets) and null_draw_us (one draw through the do-nothing renderer).

NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
{
    c = $col["case"]; p = $col["pair"]; n = $col["program"]
    if (!(c in seen)) { seen[c] = 1; cases[++ncases] = c }
    key = c SUBSEP p SUBSEP n
    for (name in col) v[key, name] = $col[name]
    pairs[c] = p > pairs[c] ? p : pairs[c]
    if (n == "game") { runs[c]++; if ($col["music"] == "playing") playing[c]++ }
}

END {
    for (i = 1; i <= ncases; ++i) report(cases[i])
    print ""
    printf "%-58s %-22s %s\n", "target", "measured", "result"
    judge("start-up to the first frame <= 1.5 x bare (title)", ratio_text["title", "startup"],
          ratio["title", "startup"] <= 1.5)
    draw_cpu = med["heavy", "game", "draw_cpu_us"]
    if (draw_cpu == "-") judge("onDraw main-thread CPU, level 11, real driver <= 0.3 ms", "-", -1)
    else judge("onDraw main-thread CPU, level 11, real driver <= 0.3 ms", sprintf("%.3f ms", draw_cpu / 1000),
               draw_cpu <= 300)
    judge("CPU per frame, heavy case with music <= 1.35 x bare", ratio_text["heavy", "cpu"],
          ratio["heavy", "cpu"] <= 1.35)
    judge("update + draw, do-nothing renderer <= 2 % of a frame", sprintf("%.3f %%", update + draw),
          update + draw <= 2)
    judge("audio block <= 1 % of its 5.805 ms", sprintf("%.3f %%", audio), audio <= 1)
    if (playing["heavy"] < runs["heavy"])
        print "note: the music was not playing in every heavy run; its CPU figures are not the case meant"
}

function report(c,    k) {
    printf "== %s case: %d pairs\n", c, pairs[c]
    printf "%-40s %12s %12s   %s\n", "", "game", "bare", "game / bare: median (min-max)"
    line(c, "CPU per frame, program (ms)", "cpu_ms", "cpu", "%.2f")
    line(c, "CPU per frame, X server (ms)", "x_ms", "", "%.2f")
    line(c, "CPU per frame, sound server (ms)", "sound_ms", "", "%.2f")
    line(c, "CPU per frame, all three (ms)", "all_ms", "all", "%.2f")
    line(c, "frame rate (fps)", "fps", "", "%.1f")
    line(c, "start-up to the first frame (ms)", "startup_ms", "startup", "%.0f")
    printf "%-40s %12s %12s   %s\n", "", "", "", "game - bare"
    difference(c, "peak RSS (MB)", "peak_rss_mb")
    difference(c, "  at the end: OpenGL driver, LLVM", "rss_driver_mb")
    difference(c, "  at the end: other libraries", "rss_libraries_mb")
    difference(c, "  at the end: heap, anonymous", "rss_heap_mb")
    difference(c, "  at the end: shared memory", "rss_shared_mb")
    line(c, "onDraw main-thread CPU (us)", "draw_cpu_us", "", "%.0f")
    line(c, "onDraw wall (us)", "draw_wall_us", "", "%.0f")
    if (c == "heavy") printf "%-40s %12.0f\n", "onDraw, do-nothing renderer (us)", null_draw_us
    printf "%-40s %12s in %d of %d game runs\n", "music on the null sink", "playing", playing[c], runs[c]
}

# One figure's medians over the game's and the bare program's runs, and the paired ratios when
# a ratio name is given.
function line(c, label, name, ratio_name, format,    p, n, g, b, k) {
    g = median_of(c, "game", name)
    b = median_of(c, "bare", name)
    printf "%-40s %12s %12s", label, shown(g, format), shown(b, format)
    if (ratio_name != "") {
        n = 0
        for (p = 1; p <= pairs[c]; ++p) r[++n] = value(c, p, "game", name) / value(c, p, "bare", name)
        sort(r, n)
        ratio[c, ratio_name] = middle(r, n)
        ratio_text[c, ratio_name] = sprintf("%.2f (%.2f-%.2f)", ratio[c, ratio_name], r[1], r[n])
        printf "   %s", ratio_text[c, ratio_name]
    }
    printf "\n"
}

# A memory figure's medians and the game's excess over the bare program.
function difference(c, label, name,    g, b) {
    g = median_of(c, "game", name)
    b = median_of(c, "bare", name)
    printf "%-40s %12s %12s   %s\n", label, shown(g, "%.1f"), shown(b, "%.1f"),
           g == "-" || b == "-" ? "-" : sprintf("%+.1f", g - b)
}

function value(c, p, n, name) {
    if (name == "all_ms") return v[c, p, n, "cpu_ms"] + v[c, p, n, "x_ms"] + v[c, p, n, "sound_ms"]
    return v[c, p, n, name]
}

function median_of(c, n, name,    p, m, x) {
    m = 0
    for (p = 1; p <= pairs[c]; ++p) if ((c, p, n, name) in v || name == "all_ms") {
        if (value(c, p, n, name) == "-") return med[c, n, name] = "-"
        x[++m] = value(c, p, n, name)
    }
    sort(x, m)
    med[c, n, name] = middle(x, m)
    return med[c, n, name]
}

function shown(x, format) { return x == "-" ? "-" : sprintf(format, x) }
function middle(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
function sort(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
}
# ok is 1, 0, or -1 where the build measured does not give the figure.
function judge(label, measured, ok) {
    printf "%-58s %-22s %s\n", label, measured, ok < 0 ? "NOT MEASURED" : ok ? "MET" : "MISSED"
}
