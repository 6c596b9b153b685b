# Figures of a process and its descendants from /proc: proportional set size, CPU time and
# wake-ups. Source it. A tree matters for multi-process peers; a single process is a tree of one.

# The process and every descendant, one pid a line.
proc_tree() {
    local root="$1" stat line pid
    local -A children=()
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        pid="${stat#/proc/}"
        pid="${pid%/stat}"
        # The command name in parentheses may hold blanks; the parent pid is the second field
        # after it.
        line="${line##*) }"
        set -- $line
        children[$2]+=" $pid"
    done
    local queue=("$root")
    while ((${#queue[@]})); do
        pid="${queue[0]}"
        queue=("${queue[@]:1}")
        [ -d "/proc/$pid" ] || continue
        echo "$pid"
        queue+=(${children[$pid]:-})
    done
}

# "PSS USS DIRTY" of the tree in kB: the proportional set size, which splits each shared page
# among the processes that map it (so it moves with whatever else runs on the machine); the
# private pages alone, where a library's page counts only while no other process maps it; and of
# those the dirty ones, which the process wrote itself and no neighbour can share.
proc_memory_kb() {
    local pid
    for pid in $(proc_tree "$1"); do
        cat "/proc/$pid/smaps_rollup" 2>/dev/null
    done | awk '/^Pss:/ { pss += $2 } /^Private_(Clean|Dirty):/ { uss += $2 }
                /^Private_Dirty:/ { dirty += $2 }
                END { print pss + 0, uss + 0, dirty + 0 }'
}

# "pid cpu-ticks wake-ups cpu-ns" per process of the tree: user plus system time in clock ticks
# (threads that ended included), the voluntary context switches of all its threads (each one a
# sleep that something woke), and the time its live threads spent on a CPU in nanoseconds, as the
# scheduler counts it: a tick is 10 ms, as coarse as the gap between two subjects over a few
# seconds.
proc_snapshot() {
    local pid line
    for pid in $(proc_tree "$1"); do
        read -r line 2>/dev/null <"/proc/$pid/stat" || continue
        line="${line##*) }"
        set -- $line
        echo "$pid $((${12} + ${13})) $(cat /proc/"$pid"/task/*/status 2>/dev/null |
            awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }') $(
            cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n + 0 }')"
    done
}

# Watches the tree for SECONDS and prints "cpu-ms wake-ups" spent in that time, the CPU time from
# the scheduler's nanoseconds. Processes and threads born meanwhile count in full; those that end
# meanwhile are lost.
proc_usage_over() {
    local root="$1" seconds="$2" before
    before="$(proc_snapshot "$root")"
    sleep "$seconds"
    proc_snapshot "$root" | awk -v before="$before" '
        BEGIN {
            n = split(before, lines, "\n")
            for (i = 1; i <= n; i++) {
                split(lines[i], f, " ")
                wakes[f[1]] = f[3]
                ns[f[1]] = f[4]
            }
        }
        { woken += $3 - wakes[$1]; cpu += $4 - ns[$1] }
        END { printf "%d %d\n", cpu / 1000000, woken }'
}
