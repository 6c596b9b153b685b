#!/usr/bin/env bash
# Builds the Debian package of the client and checks it as a distribution would:
#   scripts/package.sh [--base-url URL] [--screenshot-url URL]
# The settings may also come from DROVIK_BASE_URL and DROVIK_SCREENSHOT_URL; without them the package talks to the loopback dev service. Builds a
# Release tree in build-package/ (or $DROVIK_PACKAGE_DIR), runs cpack, lintian, the AppStream,
# desktop-entry and manual-page validators, then unpacks the package into a throw-away root and
# checks its file list, the hardening of its binary, that the binary starts, and that every
# library it loads comes from a package it depends on; last, it installs the package with apt
# into a bare Debian root and starts it there (scripts/bare_root_test.sh, as root). The
# gallery's pictures that the metainfo names are left in build-package/screenshots/, to be
# published at the screenshot address.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DROVIK_PACKAGE_DIR:-$root/build-package}"
base_url="${DROVIK_BASE_URL:-http://127.0.0.1:47800}"
screenshot_url="${DROVIK_SCREENSHOT_URL:-}"

usage() {
    echo "usage: scripts/package.sh [--base-url URL] [--screenshot-url URL]" >&2
    exit 2
}
while (($#)); do
    case "$1" in
    --base-url) base_url="${2:?}"; shift 2 ;;
    --screenshot-url) screenshot_url="${2:?}"; shift 2 ;;
    *) usage ;;
    esac
done

step() { printf '\n== %s\n' "$*"; }
die() { echo "package: $*" >&2; exit 1; }

step "set-up"
"$root/scripts/setup"

step "Release build for $base_url"
settings=(-DCMAKE_BUILD_TYPE=Release -DDROVIK_BUILD_TESTS=OFF
    "-DDROVIK_BASE_URL=$base_url")
# Without a value the default comes back, whatever an earlier run left in the cache.
if [ -n "$screenshot_url" ]; then
    settings+=("-DDROVIK_SCREENSHOT_URL=$screenshot_url")
else
    settings+=(-UDROVIK_SCREENSHOT_URL)
fi
cmake -S "$root" -B "$build" "${settings[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target drovik drovik-devservice drovik-gallery drovik_packaging_files
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
metainfo_built="$build/packaging/os.drovik.client.metainfo.xml"

step "screenshots from the gallery"
rm -rf "$build/gallery" "$build/screenshots"
mkdir -p "$build/screenshots"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$build/tools/gallery/drovik-gallery" "$build/gallery" \
    >"$build/gallery.log" 2>&1 || { cat "$build/gallery.log"; die "the gallery failed"; }
grep -o '<image[^>]*>[^<]*' "$metainfo_built" | while read -r image; do
    name="${image##*/}"
    size="$(sed -n 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/p' <<<"$image")"
    [ -f "$build/gallery/$name" ] || die "the metainfo names $name, which the gallery does not draw"
    actual="$(identify -format '%wx%h' "$build/gallery/$name")"
    [ "$actual" = "$size" ] || die "$name is $actual, the metainfo says $size"
    cp "$build/gallery/$name" "$build/screenshots/"
    echo "$name $actual"
done

step "cpack"
rm -f "$build"/drovik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/drovik_"$version"_*.deb)"
dpkg-deb -f "$deb"

step "lintian"
# Errors and warnings fail; infos and pedantic notes are shown.
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb"
echo "lintian: no error, no warning"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
installed="$tmp/root"

step "validators on the installed files"
"$root/packaging/validate.sh" "$version" \
    "$installed/usr/share/applications/os.drovik.client.desktop" \
    "$installed/usr/share/metainfo/os.drovik.client.metainfo.xml" \
    "$installed/usr/share/doc/drovik/changelog.gz" \
    "$installed/usr/share/man/man1/drovik.1.gz"

step "file list"
# Exactly the listed files, with their modes; the dev service is not among them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $1, $2, $6 }' | LC_ALL=C sort -k3 >"$tmp/files"
diff -u "$root/packaging/package-files.txt" "$tmp/files" || die "unexpected file list"
cat "$tmp/files"

step "hardening of /usr/bin/drovik"
binary="$installed/usr/bin/drovik"
header="$(readelf -hW "$binary")" dynamic="$(readelf -dW "$binary")"
segments="$(readelf -lW "$binary")" symbols="$(readelf --dyn-syms -W "$binary")"
sections="$(readelf -SW "$binary")"
grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || die "not PIE"
grep -q GNU_RELRO <<<"$segments" || die "no RELRO segment"
grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || die "not bound at start (no BIND_NOW)"
grep -q '__stack_chk_fail' <<<"$symbols" || die "no stack protector"
grep -q '__[a-z]*_chk@' <<<"$symbols" || die "no fortified libc calls"
! grep -q '\.symtab' <<<"$sections" || die "not stripped"
echo "PIE, full RELRO, bind now, stack protector, fortified calls, stripped"

step "the installed binary starts"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --version)"
[ "$out" = "drovik $version" ] || die "--version printed '$out'"
echo "$out"

step "libraries come from declared packages"
# Rule: every library ldd resolves for the unpacked binary belongs (dpkg -S) to a package that
# installing this one brings in: a package its Depends names, or one that such a package
# depends on, followed through Depends and Pre-Depends as installed here. A choice "a | b" is
# not followed (either may be the one installed) and a virtual name has no dependencies of its
# own, so the rule may ask for a dependency that is not strictly needed but never passes a
# library that could be missing.
# Reads "package<TAB>Depends field" lines; writes "package<TAB>names", the names being those of
# the dependency groups without alternatives, without versions or architectures.
without_alternatives() {
    awk -F'\t' '{
        names = ""
        n = split($2, groups, ",")
        for (i = 1; i <= n; i++) {
            if (groups[i] ~ /\|/) continue
            sub(/\(.*\)/, "", groups[i]); sub(/:[a-z0-9]+/, "", groups[i]); gsub(/[ \t]/, "", groups[i])
            if (groups[i] != "") names = names " " groups[i]
        }
        print $1 "\t" names
    }'
}
declare -A depends_of=() covered=()
while IFS=$'\t' read -r name names; do
    depends_of[$name]="$names"
done < <(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Depends}, ${Pre-Depends}\n' |
    sed -n 's/^ii *\t//p' | without_alternatives)
queue=($(printf 'drovik\t%s\n' "$(dpkg-deb -f "$deb" Depends)" | without_alternatives | cut -f2))
while ((${#queue[@]})); do
    name="${queue[0]}"
    queue=("${queue[@]:1}")
    [ -z "${covered[$name]:-}" ] || continue
    covered[$name]=1
    queue+=(${depends_of[$name]:-})
done
libraries="$(ldd "$binary")"
mapfile -t loaded < <(grep -o '/[^ ]*' <<<"$libraries" | sort -u)
# ldd names a library by the path it was found at, dpkg by the path it was packed under: one may
# be a link to the other, or differ by the /usr of a merged /usr.
candidates() {
    local real
    real="$(realpath "$1")"
    for path in "$1" "$real"; do
        if [[ "$path" == /usr/* ]]; then printf '%s\n' "$path" "${path#/usr}"; else printf '%s\n' "$path" "/usr$path"; fi
    done
}
declare -A owner_of=()
while IFS= read -r line; do
    [[ "$line" != diversion* ]] || continue
    owner_of["${line#*: }"]="${line%%[:,]*}"
done < <(dpkg -S $(for library in "${loaded[@]}"; do candidates "$library"; done | sort -u) 2>/dev/null ||
    true)
missing=0
if grep 'not found' <<<"$libraries"; then missing=1; fi
for library in "${loaded[@]}"; do
    owner=""
    while read -r path; do
        owner="${owner_of[$path]:-}"
        [ -z "$owner" ] || break
    done < <(candidates "$library")
    if [ -z "$owner" ]; then
        echo "  $library: no package owns it"; missing=1
    elif [ -z "${covered[$owner]:-}" ]; then
        echo "  $library: from $owner, which the package does not depend on"; missing=1
    fi
done
((missing == 0)) || die "undeclared libraries"
echo "$(grep -c '=> /' <<<"$libraries") libraries, each from one of ${#covered[@]} packages the Depends bring in"

step "install into a bare root"
if [ "$(id -u)" -eq 0 ]; then
    "$root/scripts/bare_root_test.sh" "$deb"
else
    echo "skipped: it needs root (chroot); CI runs it"
fi

step "done: $deb"
