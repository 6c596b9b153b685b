# A cold start: the page cache emptied before a program starts, and the files a start reads.
# Source it.

# Whether this process may empty the page cache (root only).
can_drop_caches() { [ -w /proc/sys/vm/drop_caches ]; }

drop_caches() {
    sync
    echo 3 >/proc/sys/vm/drop_caches
}

# The regular files that a trace written by `strace -f -e trace=openat -e status=successful`
# shows opened, each once, as "KB PATH": how much of it is in the page cache now.
opened_files_resident() { # TRACE
    local path
    sed -n 's/.*openat([^"]*"\([^"]*\)".*/\1/p' "$1" | sort -u | while read -r path; do
        if [ -f "$path" ]; then echo "$path"; fi
    done | { xargs -r -d '\n' fincore --bytes --noheadings --output RES,FILE 2>/dev/null || true; } |
        awk '{ kb = int($1 / 1024); $1 = ""; sub(/^ /, ""); print kb, $0 }'
}
