#!/usr/bin/env bash
# Turns the benchmark's samples ("metric subject round value" lines) into the results page: per
# metric the median, minimum and maximum of the client, the floor and Chromium, the client's ratio
# to the floor, and the goal.
# Usage: table.sh SAMPLES ROUNDS [LOAD_BEFORE LOAD_AFTER [CORES]]
set -euo pipefail
samples="$1" rounds="$2" load_before="${3:-?}" load_after="${4:-?}" cores="${5:-?}"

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
uss_f="$(median uss_welcome floor)"
# The daily path's limit: the boot's pause, its two calls as long as each takes alone, and the
# page transition; the goal adds 1.2 times the floor's first frame.
version_d="$(median version_check drovik)" login_d="$(median auto_login drovik)"
daily_limit=""
[ -z "$version_d" ] || [ -z "$login_d" ] ||
    daily_limit="$(awk -v v="$version_d" -v l="$login_d" 'BEGIN { printf "%.0f", 800 + v + l }')"
daily_goal="–"
[ -z "$daily_limit" ] || [ -z "$frame_f" ] ||
    daily_goal="$(awk -v l="$daily_limit" -v f="$frame_f" 'BEGIN { printf "%.0f", l + 1.2 * f }')"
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
Load average (1 min) before and after the run: $load_before and $load_after. The client and the
floor run pinned to cores $cores (\`taskset\`). Absolute times vary with the machine's load; the
ratios of interleaved rounds vary much less.

| Metric | Drovik | Floor | Drovik ÷ floor | Chromium | Drovik ÷ Chromium | Goal | Met |
|---|---|---|---|---|---|---|---|
HEADER
row "Start-up to first frame" first_frame ms 1 "≤ 1.15 × floor" \
    "$(verdict 'a <= 1.15 * b' "$frame_d" "$frame_f")"
row "Welcome screen shown" welcome ms 1 \
    "≤ 500 (pause) + 300 (transition) + 2.0 × floor's first frame = $welcome_goal ms" \
    "$(verdict 'a <= 800 + 2 * b' "$welcome_d" "$frame_f")"
row "Daily path: exec to the console (kept token)" daily ms 1 \
    "≤ 500 (pause) + version check + auto_login (alone) + 300 (transition) + 1.2 × floor's first frame = $daily_goal ms" \
    "$(verdict 'a <= b' "$(median daily drovik)" "${daily_goal/–/}")" none
row "… its first frame (the boot screen)" daily_first_frame ms 1 "–" "–" first_frame
row "… version check alone" version_check ms 1 "–" "–"
row "… secret store read alone" keyring_read ms 1 "–" "–"
row "… auto_login alone" auto_login ms 1 "–" "–"
row "… client CPU time up to the console" daily_cpu ms 1 "–" "–"
row "Cold start to first frame" first_frame_cold ms 1 "≤ 1.3 × floor cold" \
    "$(verdict 'a <= 1.3 * b' "$(median first_frame_cold drovik)" "$(median first_frame_cold floor)")"
row "Private memory (USS) on the welcome screen" uss_welcome MB 1024 "≤ 1.5 × floor" \
    "$(verdict 'a <= 1.5 * b' "$(median uss_welcome drovik)" "$uss_f")"
row "Private memory (USS) in the console, level 5" uss_console MB 1024 "≤ 1.7 × floor" \
    "$(verdict 'a <= 1.7 * b' "$(median uss_console drovik)" "$uss_f")" uss_welcome
row "… of it written by the process (private dirty), welcome" dirty_welcome MB 1024 "–" "–"
row "… of it written by the process (private dirty), console" dirty_console MB 1024 "–" "–" \
    dirty_welcome
row "PSS on the welcome screen" pss_welcome MB 1024 "≤ 1.25 × floor" \
    "$(verdict 'a <= 1.25 * b' "$pss_d" "$pss_f")"
row "Idle CPU over 10 s" idle_cpu ms 1 "0 ms, as the floor" "$(verdict 'a == 0' "$idle_d" 0)"
row "Wake-ups over 10 s idle" idle_wakeups "" 1 "as few as the floor" \
    "$(verdict 'a <= b' "$(median idle_wakeups drovik)" "$(median idle_wakeups floor)")"
row "PSS in the console, level 5" pss_console MB 1024 "≤ 1.3 × floor" \
    "$(verdict 'a <= 1.3 * b' "$(median pss_console drovik)" "$pss_f")" pss_welcome
row "Banner pulse CPU over 10 s" pulse_cpu ms 1 "$pulse_goal" "$pulse_met"
row "Wake-ups over 10 s of pulse" pulse_wakeups "" 1 "–" "–"
for scale in 1x 2x; do
    for animation in transition:"Page transition" dialog:"Dialog opening"; do
        name="${animation%%:*}" label="${animation#*:}"
        row "$label at ${scale/x/×}: frames" "${name}_frames_$scale" "" 1 "–" "–"
        row "$label at ${scale/x/×}: longest gap between frames" "${name}_gap_$scale" ms 1 \
            "≤ 25 ms" "$(verdict 'a <= 25' "$(median "${name}_gap_$scale" drovik)" 0)"
    done
    row "Dialog at ${scale/x/×}: from the click's frame to the fade's first" "dialog_start_$scale" \
        ms 1 "–" "–"
done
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
daily_d="$(median daily drovik)"
if [ -n "$daily_d" ] && [ -n "$daily_limit" ]; then
    keyring_d="$(median keyring_read drovik)"
    rest="$(awk -v d="$daily_d" -v l="$daily_limit" 'BEGIN { printf "%.0f", d - l }')"
    whole() { awk -v v="$1" 'BEGIN { printf "%.0f", v }'; }
    cat <<DAILY

**Where the daily path's time goes** (medians): of $(whole "$daily_d") ms from exec to the
console's first frame, 500 ms are the boot's pause (it starts as the boot screen's state is made,
before its first frame, which came at $(whole "$(median daily_first_frame drovik)") ms), $(whole "$version_d") ms the version check and
$(whole "$login_d") ms auto_login as each takes alone, and 300 ms the page transition; $rest ms are left:
the process's start up to the pause, what the two calls take in the client beyond their time
alone, the console made up to the transition's start, and the console's own first frame after
it. The token's read from the secret store ($(whole "${keyring_d:-0}") ms alone) is asked for during the pause
and is not on the path. The client's
CPU time up to then was $(median daily_cpu drovik) ms; the profile of one such start is in
\`bench/results/latest-profile.txt\`, and after it the profiles of the banner's pulse and of the
floor's rectangle.
DAILY
fi

if grep -q '^cold_file ' "$samples"; then
    cat <<'COLD'

**What a cold start opens that the floor does not**, up to its first frame, with how much of each
file the page cache holds right after it (read from disk since the cache was emptied; `strace -e
trace=openat` and `fincore`), largest first:

| File | In the page cache |
|---|---|
COLD
    awk '$1 == "cold_file" {
             kb = $4; subject = $2; $1 = $2 = $3 = $4 = ""; sub(/^ +/, "")
             if (subject == "floor") floor[$0] = 1; else client[$0] = kb
         }
         END {
             for (path in client) if (!(path in floor)) { total += client[path]; print client[path], path }
             print total + 0, "TOTAL"
         }' "$samples" | sort -rn | awk '
         $2 == "TOTAL" { total = $1; next }
         { rows[++n] = $0 }
         END {
             for (i = 1; i <= n && i <= 15; i++) {
                 kb = rows[i]; sub(/ .*/, "", kb); path = rows[i]; sub(/^[0-9]+ /, "", path)
                 printf "| `%s` | %d KB |\n", path, kb
             }
             if (n > 15) printf "| %d more | |\n", n - 15
             printf "| all %d files | %d KB |\n", n, total
         }'
    for subject in drovik floor; do
        awk -v s="$subject" '$1 == "cold_file" && $2 == s { n++; kb += $4 }
            END { printf "%s opened %d files, %d KB of them in the page cache after.\n",
                  s == "drovik" ? "\nIn all, the client" : "The floor", n, kb }' "$samples"
    done
fi

cat <<'FOOTER'

The floor is `bench/baseline`: a bare frameless 1280×720 Qt Widgets window with one label, and
for the pulse a plain rectangle of the banner's size pulsing on the same curve; the console's PSS
is compared with the floor's window. Chromium runs `bench/chromium/welcome.html` as an app
window; its first frame is its welcome look, and its figures cover all its processes. Times are
from exec to the first screen grab (every 5 ms) that shows the content. CPU over the idle and the pulse's
10 s is the time the threads ran as the scheduler counts it (`/proc/<pid>/task/*/schedstat`, in
nanoseconds); the CPU time up to the console is user plus system time from `/proc/<pid>/stat`
(10 ms ticks), which keeps the threads that ended; wake-ups are the voluntary context switches of all
threads; PSS and USS are from `/proc/<pid>/smaps_rollup`. Both move with what else runs on the
machine: PSS splits each library page among the processes that map it, and USS counts the pages
no other process maps. The soak (`bench/soak`, once per run) drives the client's window against
the dev service: 200 openings and closings of the log-in dialog, 2 000 module switches in the
console and 50 log-out and log-in cycles, each operator at level 5. PSS is read in the console,
settled, after a round of each action; each of its two figures is the highest of three such
readings, at the start and at the end, as this kind of machine may drop a running process's
library pages from memory until their next use.
FOOTER
