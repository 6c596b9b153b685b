#!/usr/bin/env bash
# Renders the client's icon from packaging/drovik.svg into the PNG sizes of the hicolor theme
# (installed beside the SVG and embedded as the window's icon) and into the Windows executable's
# drovik.ico. The results are kept in the tree, so that a build needs neither an SVG renderer
# nor the fonts the SVG names; run this again after changing the SVG.
# Needs librsvg2-bin (rsvg-convert) and icoutils (icotool).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
svg="$here/../drovik.svg"
sizes=(16 22 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
    out="$here/hicolor/${size}x${size}/apps/drovik.png"
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$out.tmp"
    # Stripped of time stamps and other chunks, so that a rerun on an unchanged SVG changes nothing.
    convert "$out.tmp" -strip "PNG32:$out"
    rm "$out.tmp"
    pngs+=("$out")
done
# Windows picks the nearest of these for the taskbar, the title bar and Explorer; 256 is kept
# as PNG inside the .ico, the others as bitmaps.
ico_sizes=(16 24 32 48 64 256)
icotool --create --output "$here/drovik.ico" \
    $(for size in "${ico_sizes[@]}"; do
        if [ "$size" -eq 256 ]; then printf -- '--raw=%s ' "$here/hicolor/256x256/apps/drovik.png"
        else printf '%s ' "$here/hicolor/${size}x${size}/apps/drovik.png"; fi
    done)
printf '%s\n' "${pngs[@]}" "$here/drovik.ico"
