#!/usr/bin/env bash
# bare_root_test.sh PACKAGE.deb: installs the package into a bare Debian root (debootstrap
# --variant=minbase) with apt, without recommended packages, so that its Depends alone must
# bring in everything the client needs; then starts the installed client there under Xvfb and
# reads which Qt plugins and libraries it opened. Fails when apt cannot resolve the Depends, the
# client draws no window, or it opens a library that no package in the root owns.
# Needs root (chroot, mounts in a private namespace). The bare root is made once and kept as a
# tarball under ~/.cache/drovik/; apt reuses the host's downloaded packages.
set -euo pipefail
deb="$(realpath "$1")"
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/drovik"
tarball="$cache/$suite-minbase.tar"
die() { echo "bare-root: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || die "needs root (chroot)"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

if [ ! -s "$tarball" ]; then
    mkdir -p "$cache"
    mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
    echo "making the bare $suite root (once; kept in $tarball)"
    debootstrap --variant=minbase "$suite" "$work/fresh" "${mirror:-http://deb.debian.org/debian}" \
        >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log"; die "debootstrap failed"; }
    tar -C "$work/fresh" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    rm -rf "$work/fresh"
fi
root="$work/root"
mkdir -p "$root"
tar -C "$root" -xf "$tarball"
# The host's package sources, so that the root gets the versions the package was built against.
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
[ ! -f /etc/apt/sources.list ] || cp /etc/apt/sources.list "$root/etc/apt/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/drovik.deb"

# An X server on the host, whose socket the root shares.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || die "Xvfb did not start"
display=":$(head -n1 "$work/display")"

# Everything in the root runs in a mount namespace of its own: its mounts end with it.
inside() {
    unshare --mount --propagation private bash -c '
        root="$1"; shift
        mount -t proc proc "$root/proc"
        mount --bind /dev "$root/dev"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" 2>/dev/null ||
            { mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; }
        mount --bind /var/cache/apt/archives "$root/var/cache/apt/archives"
        exec chroot "$root" "$@"' bash "$root" "$@"
}

echo "apt installs the package and its Depends alone"
start=$SECONDS
inside env DEBIAN_FRONTEND=noninteractive sh -c \
    'apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/drovik.deb' \
    >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; die "apt could not install the package"; }
echo "installed in $((SECONDS - start)) s: $(inside dpkg-query -W -f='${Package}\n' | wc -l) packages in the root"

echo "the installed client starts under Xvfb"
inside env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
    XDG_RUNTIME_DIR=/tmp/run DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    sh -c 'mkdir -p -m 0700 /tmp/run && exec /usr/bin/drovik' >"$work/client.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 200); do
    window="$(DISPLAY="$display" xdotool search --onlyvisible --classname drovik 2>/dev/null | head -n1)" || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/client.log"; die "the installed client drew no window"; }
client="$(DISPLAY="$display" xdotool getwindowpid "$window")"
sleep 2 # the boot screen has drawn, its fonts and plugins are open
# The files the client has mapped, as the root sees them.
grep -o '/[^ ]*\.so[^ ]*' "/proc/$client/maps" | sed "s|^$root||" | sort -u >"$work/opened"
echo "plugins it opened:"
grep '/plugins/' "$work/opened" | sed 's/^/  /'
grep -q '/plugins/platforms/libqxcb.so' "$work/opened" || die "the X11 platform plugin was not opened"
# The reason the package depends on libxcursor1: Qt's X11 plugin opens it by name, unseen by ldd.
grep -q '/libXcursor\.so' "$work/opened" || die "libXcursor was not opened: is libxcursor1 still needed?"
# dpkg names a file by the path it was packed under: on a merged /usr, /lib/... for /usr/lib/...;
# the mapped name may also be a link's target.
candidates() {
    local real
    real="$(realpath -m "$root$1")"
    for path in "$1" "${real#"$root"}"; do printf '%s\n' "$path" "${path#/usr}"; done
}
declare -A owned=()
while IFS= read -r line; do
    [[ "$line" != diversion* ]] || continue
    owned["${line#*: }"]=1
done < <(inside dpkg -S $(while read -r library; do candidates "$library"; done <"$work/opened" |
    sort -u) 2>/dev/null || true)
unowned=0
while read -r library; do
    found=0
    while read -r path; do [ -z "${owned[$path]:-}" ] || found=1; done < <(candidates "$library")
    ((found)) || { echo "  $library: no package owns it"; unowned=1; }
done <"$work/opened"
((unowned == 0)) || die "libraries that no installed package owns"
! grep -iE 'could not|cannot|failed to load' "$work/client.log" || die "the client's log reports a failure"
echo "$(wc -l <"$work/opened") libraries and plugins opened, each from an installed package"
