#!/usr/bin/env bash
# Turns the benchmark's samples ("metric subject round value" lines) into the results page: per
# metric the median, minimum and maximum of the client, the floor and Chromium, the client's ratio
# to the floor, and the goal.
# Usage: table.sh SAMPLES ROUNDS [LOAD_BEFORE LOAD_AFTER]
set -euo pipefail
samples="$1" rounds="$2" load_before="${3:-?}" load_after="${4:-?}"

# "median min max" of a metric for a subject, or nothing when it has no sample.
stats() {
    awk -v m="$1" -v s="$2" '$1 == m && $2 == s { print $4 }' "$samples" | sort -n |
        awk '{ v[NR] = $1 }
             END {
                 if (!NR) exit
                 median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                 print median, v[1], v[NR]
             }'
}
median() { stats "$1" "$2" | awk '{ print $1 }'; }

# A cell "median (min–max) unit"; SCALE divides the samples (kB to MB: 1024).
cell() { # METRIC SUBJECT UNIT [SCALE]
    local figures
    figures="$(stats "$1" "$2")"
    [ -n "$figures" ] || { echo "–"; return; }
    awk -v unit="$3" -v scale="${4:-1}" -v one="$(awk -v m="$1" -v s="$2" \
        '$1 == m && $2 == s { n++ } END { print n == 1 }' "$samples")" '{
        digits = scale > 1 ? 1 : 0
        fmt = "%." digits "f"
        unit = unit == "" ? "" : " " unit
        if (one) printf fmt "%s\n", $1 / scale, unit
        else printf fmt " (" fmt "–" fmt ")%s\n", $1 / scale, $2 / scale, $3 / scale, unit
    }' <<<"$figures"
}

ratio() { # A B: A / B with two decimals, or "–"
    [ -n "$1" ] && [ -n "$2" ] || { echo "–"; return; }
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "–" }'
}

verdict() { # AWK-CONDITION over a, b, c: "yes", "**no**" or "–" when a figure is missing
    local a="${2:-}" b="${3:-}" c="${4:-}"
    [ -n "$a" ] && [ -n "$b" ] || { echo "–"; return; }
    awk -v a="$a" -v b="$b" -v c="$c" "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"
}

row() { # LABEL METRIC UNIT SCALE GOAL MET [FLOOR_METRIC: the floor's figure to compare with]
    local floor_metric="${7:-$2}" drovik
    drovik="$(median "$2" drovik)"
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$(cell "$2" drovik "$3" "$4")" \
        "$(cell "$floor_metric" floor "$3" "$4")" "$(ratio "$drovik" "$(median "$floor_metric" floor)")" \
        "$(cell "$2" chromium "$3" "$4")" "$(ratio "$drovik" "$(median "$2" chromium)")" "$5" "$6"
}

frame_d="$(median first_frame drovik)" frame_f="$(median first_frame floor)"
welcome_d="$(median welcome drovik)"
pss_d="$(median pss_welcome drovik)" pss_f="$(median pss_welcome floor)"
idle_d="$(median idle_cpu drovik)"
pulse_d="$(median pulse_cpu drovik)" pulse_f="$(median pulse_cpu floor)"
pulse_c="$(median pulse_cpu chromium)"
# The boot screen's pause and the page transition to the welcome screen are the design's own
# times; the rest is what start-up may cost.
welcome_goal="$(awk -v f="${frame_f:-0}" 'BEGIN { printf "%.0f", 500 + 300 + 2 * f }')"
pulse_met="$(verdict 'a <= b' "$pulse_d" "$pulse_f")"
pulse_goal="≤ 1.0 × floor"
if [ -n "$pulse_c" ]; then
    pulse_goal+=", ≤ 0.35 × Chromium"
    [ "$pulse_met" = yes ] && pulse_met="$(verdict 'a <= 0.35 * b' "$pulse_d" "$pulse_c")"
fi

cpu_model="$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
cat <<HEADER
## Benchmark results

$(date -u '+%Y-%m-%d %H:%M UTC'), $rounds interleaved rounds (median, with minimum–maximum).
Machine: $(nproc) cores (\`nproc\`), ${cpu_model:-unknown CPU}, Linux $(uname -r), Qt $(
    dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo "?"), Xvfb 1920×1080 with openbox.
Load average (1 min) before and after the run: $load_before and $load_after. Absolute times vary
with the machine's load; the ratios of interleaved rounds vary much less.

| Metric | Drovik | Floor | Drovik ÷ floor | Chromium | Drovik ÷ Chromium | Goal | Met |
|---|---|---|---|---|---|---|---|
HEADER
row "Start-up to first frame" first_frame ms 1 "≤ 1.15 × floor" \
    "$(verdict 'a <= 1.15 * b' "$frame_d" "$frame_f")"
row "Welcome screen shown" welcome ms 1 \
    "≤ 500 (pause) + 300 (transition) + 2.0 × floor's first frame = $welcome_goal ms" \
    "$(verdict 'a <= 800 + 2 * b' "$welcome_d" "$frame_f")"
row "PSS on the welcome screen" pss_welcome MB 1024 "≤ 1.25 × floor" \
    "$(verdict 'a <= 1.25 * b' "$pss_d" "$pss_f")"
row "Private memory (USS) there" uss_welcome MB 1024 "–" "–"
row "Idle CPU over 10 s" idle_cpu ms 1 "0 ms, as the floor" "$(verdict 'a == 0' "$idle_d" 0)"
row "Wake-ups over 10 s idle" idle_wakeups "" 1 "as few as the floor" \
    "$(verdict 'a <= b' "$(median idle_wakeups drovik)" "$(median idle_wakeups floor)")"
row "PSS in the console, level 5" pss_console MB 1024 "≤ 1.3 × floor" \
    "$(verdict 'a <= 1.3 * b' "$(median pss_console drovik)" "$pss_f")" pss_welcome
row "Private memory (USS) there" uss_console MB 1024 "–" "–" uss_welcome
row "Banner pulse CPU over 10 s" pulse_cpu ms 1 "$pulse_goal" "$pulse_met"
row "Wake-ups over 10 s of pulse" pulse_wakeups "" 1 "–" "–"
row "Stripped binary" binary_kb KB 1 "–" "–"
installer_label="Windows installer"
[ -z "$(median installer_stand_in drovik)" ] ||
    installer_label+=" (stand-in: the folder in NSIS, solid LZMA)"
row "$installer_label" installer_kb MB 1024 "≤ 15 MB" \
    "$(verdict 'a <= 15 * 1024' "$(median installer_kb drovik)" 0)"
row "Windows folder, installed" installed_kb MB 1024 "–" "–"
soak_first="$(median soak_pss_first drovik)" soak_after="$(median soak_pss_after drovik)"
soak_growth="$(awk -v a="$soak_after" -v b="$soak_first" 'BEGIN { printf "%.1f", (a - b) / 1024 }')"
[ -n "$soak_first" ] && [ -n "$soak_after" ] || soak_growth="–"
printf '| %s | %s | – | – | – | – | %s | %s |\n' "PSS after the soak's first rounds" \
    "$(cell soak_pss_first drovik MB 1024)" "–" "–"
printf '| %s | %s | – | – | – | – | %s | %s |\n' "PSS after the whole soak" \
    "$(cell soak_pss_after drovik MB 1024)" "–" "–"
printf '| %s | %s MB | – | – | – | – | %s | %s |\n' "PSS growth over the soak" "$soak_growth" \
    "≤ 1 MB" "$(verdict 'a - b <= 1024' "$soak_after" "$soak_first")"
cat <<'FOOTER'

The floor is `bench/baseline`: a bare frameless 1280×720 Qt Widgets window with one label, and
for the pulse a plain rectangle of the banner's size pulsing on the same curve; the console's PSS
is compared with the floor's window. Chromium runs `bench/chromium/welcome.html` as an app
window; its first frame is its welcome look, and its figures cover all its processes. Times are
from exec to the first screen grab (every 5 ms) that shows the content. CPU is user plus system
time from `/proc/<pid>/stat` (10 ms ticks); wake-ups are the voluntary context switches of all
threads; PSS and USS are from `/proc/<pid>/smaps_rollup`. Both move with what else runs on the
machine: PSS splits each library page among the processes that map it, and USS counts the pages
no other process maps. The soak (`bench/soak`, once per run) drives the client's window against
the dev service: 200 openings and closings of the log-in dialog, 2 000 module switches in the
console and 50 log-out and log-in cycles, each operator at level 5. PSS is read in the console,
settled, after a round of each action; each of its two figures is the highest of three such
readings, at the start and at the end, as this kind of machine may drop a running process's
library pages from memory until their next use.
FOOTER
