#!/usr/bin/env bash
# validate.sh VERSION DESKTOP METAINFO CHANGELOG MANPAGE...
# The checks a distribution runs on the desktop entry, the AppStream metainfo and the manual
# pages, and that the metainfo's newest release and the changelog's newest entry name VERSION.
# Files may be gzipped. Used by the packaging test on the sources and by scripts/package.sh on
# the files as the package installs them.
set -euo pipefail
version="$1" desktop="$2" metainfo="$3" changelog="$4"
shift 4
failed=0
fail() { echo "validate: $*" >&2; failed=1; }

# Hints (such as a second main category) are reported as failures too. SingleMainWindow came
# with version 1.5 of the desktop entry format, which desktop-file-validate knows from 0.27 on
# (Debian 12 has 0.26; lintian knows the key): that one complaint alone is let through.
newer_key='key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"'
status=0
out="$(desktop-file-validate "$desktop" 2>&1)" || status=$?
rest="$(grep -vF "$newer_key" <<<"$out" || true)"
if [ -n "$rest" ] || { [ "$status" -ne 0 ] && ! grep -qF "$newer_key" <<<"$out"; }; then
    fail "desktop-file-validate $desktop:"$'\n'"$out"
fi
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"

for page in "$@"; do
    # As lintian reads them: any groff or man warning counts.
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)" || fail "man cannot format $page"
    [ -z "$warnings" ] || fail "$page:"$'\n'"$warnings"
done

release="$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)"
[ "$release" = "$version" ] || fail "newest metainfo release is '$release', the build is $version"
entry="$(zcat -f "$changelog" | sed -n '1s/^[a-z0-9.+-]* (\([^)]*\)).*/\1/p')"
[ "$entry" = "$version" ] || fail "newest changelog entry is '$entry', the build is $version"

((failed == 0)) && echo "validate: desktop entry, metainfo, $# manual pages and version $version pass"
exit "$failed"
