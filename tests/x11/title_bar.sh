#!/usr/bin/env bash
# The real client in a real X session (Xvfb + openbox), driven by xdotool: the drawn title bar
# moves and maximises the window, its edges and corners resize it down to its minimum size, its
# buttons win over the top edge's band, and the close button ends the process with exit code 0,
# also from its top row and, on the maximised window, from the screen's top-right corner.
# Usage: title_bar.sh PATH/TO/drovik
set -euo pipefail
client="$1"
. "$(dirname "$0")/../support/real_window_test.sh"

start_client() { # sets client_pid and window
    "$client" >>"$work/client.log" 2>&1 &
    client_pid=$!
    pids+=("$client_pid")
    window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$client_pid" | head -n1)" ||
        fail "no client window"
}
ends_with_0() { # WHAT: the client ends, with exit code 0
    local status=0
    timeout 10 tail --pid="$client_pid" -f /dev/null || fail "the client did not end after $1"
    wait "$client_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the client ended with $status after $1"
}
start_client

geometry() { # sets X Y WIDTH HEIGHT of the client window
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
maximized() { xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT\|_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ'; }
size_is() { geometry; [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]; }
at() { geometry; [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ]; }
hidden() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
# The middle window button's glyph, as a picture: the three buttons (48, 46, 48 wide) end 10
# before the window's right edge; the glyph (16) lies 15 inside the middle one, 8 below its top.
middle_glyph() {
    geometry
    import -window root -crop "16x16+$((X + WIDTH - 10 - 48 - 46 + 15))+$((Y + 1 + 8))" "$1"
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
glyph_is() { middle_glyph "$work/glyph-now.png"; same_picture "$work/glyph-now.png" "$1"; }
glyph_is_not() { middle_glyph "$work/glyph-now.png"; ! same_picture "$work/glyph-now.png" "$1"; }

# The boot screen hands over to the next screen; both carry the same title bar.
sleep 2
geometry
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 720 ] || fail "opened at ${WIDTH}x$HEIGHT"
middle_glyph "$work/glyph-normal.png"

# Drag on the title strip, away from the buttons.
start_x=$X start_y=$Y
xdotool mousemove "$((X + 300))" "$((Y + 15))" mousedown 1
sleep 0.1
for step in 1 2 3 4 5; do
    xdotool mousemove "$((X + 300 + step * 20))" "$((Y + 15 + step * 12))"
    sleep 0.05
done
xdotool mouseup 1
# The window follows the pointer from the press: it moves by exactly the pointer's movement.
eventually at $((start_x + 100)) $((start_y + 60)) ||
    fail "drag of 100,60 moved the window from $start_x,$start_y to $X,$Y"

# A click on the strip or in an edge's band without motion stays a click, whether the button
# comes up at once or is held while the window manager has the pointer: the window stays where
# it is, and the next press on a window button is that button's own.
for place in strip edge; do for click in "click 1" "mousedown 1 sleep 0.3 mouseup 1"; do
    geometry
    start_x=$X start_y=$Y
    if [ "$place" = strip ]; then
        point=("$((X + 300))" "$((Y + 15))")
    else
        point=("$((X + WIDTH - 2))" "$((Y + HEIGHT / 2))")
    fi
    # Unquoted: a click is one or more xdotool commands.
    xdotool mousemove "${point[@]}" $click
    xdotool mousemove "$((X + WIDTH - 10 - 48 - 23))" "$((Y + 17))" click 1
    eventually maximized || fail "the maximise button did nothing after '$click' on the $place"
    eventually size_is 1920 1080 || fail "maximised to ${WIDTH}x$HEIGHT"
    xdotool mousemove "$((X + WIDTH - 10 - 48 - 23))" "$((Y + 17))" click 1
    eventually not maximized || fail "the restore button did nothing after '$click' on the $place"
    eventually size_is 1280 720 || fail "restored to ${WIDTH}x$HEIGHT"
    # Restored, the window is back where it was before it was maximised, so a move by the click
    # shows.
    [ "$X" -eq "$start_x" ] && [ "$Y" -eq "$start_y" ] ||
        fail "'$click' on the $place moved the window from $start_x,$start_y to $X,$Y"
done; done

# A double click maximises, the middle glyph switches to restore; a second double click restores
# it, and the glyph switches back. Quick clicks, and clicks held while the window manager has
# the pointer.
for double_click in "click --repeat 2 --delay 80 1" \
    "mousedown 1 sleep 0.1 mouseup 1 sleep 0.05 mousedown 1 sleep 0.1 mouseup 1"; do
    geometry
    xdotool mousemove "$((X + 300))" "$((Y + 15))" $double_click
    eventually maximized || fail "'$double_click' did not maximise"
    eventually size_is 1920 1080 || fail "maximised to ${WIDTH}x$HEIGHT"
    eventually glyph_is_not "$work/glyph-normal.png" ||
        fail "the middle glyph did not change on maximise"

    geometry
    xdotool mousemove "$((X + 300))" "$((Y + 15))" $double_click
    eventually not maximized || fail "a second '$double_click' did not restore"
    eventually size_is 1280 720 || fail "restored to ${WIDTH}x$HEIGHT"
    eventually glyph_is "$work/glyph-normal.png" || fail "the middle glyph did not switch back"
done

# The window cannot be made smaller than 1024x600.
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 1024 by 600' ||
    fail "no minimum size hint"
xdotool windowsize "$window" 500 300
sleep 0.5
geometry
[ "$WIDTH" -ge 1024 ] && [ "$HEIGHT" -ge 600 ] || fail "shrunk to ${WIDTH}x$HEIGHT"

# Edges and corners resize the window; the band is 5 px inside each edge.
xdotool windowsize "$window" 1280 720
eventually size_is 1280 720 || fail "not back to 1280x720"
# drag FROM_X FROM_Y BY_X BY_Y: a press-drag-release in small steps.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    sleep 0.1
    for step in 1 2 3 4; do
        xdotool mousemove "$(($1 + $3 * step / 4))" "$(($2 + $4 * step / 4))"
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}
geometry
drag "$((X + WIDTH - 2))" "$((Y + HEIGHT / 2))" 100 0
eventually size_is 1380 720 || fail "right edge: ${WIDTH}x$HEIGHT instead of 1380x720"
geometry
drag "$((X + WIDTH / 2))" "$((Y + HEIGHT - 2))" 0 60
eventually size_is 1380 780 || fail "bottom edge: ${WIDTH}x$HEIGHT instead of 1380x780"
geometry
start_x=$X start_y=$Y
drag "$((X + 1))" "$((Y + 1))" 80 40
eventually size_is 1300 740 || fail "top-left corner: ${WIDTH}x$HEIGHT instead of 1300x740"
geometry
[ "$X" -eq $((start_x + 80)) ] && [ "$Y" -eq $((start_y + 40)) ] ||
    fail "top-left corner moved the window to $X,$Y instead of $((start_x + 80)),$((start_y + 40))"
# Dragged far inwards, an edge stops at the minimum size.
drag "$((X + WIDTH - 2))" "$((Y + HEIGHT - 2))" -600 -400
eventually size_is 1024 600 || fail "bottom-right corner inwards: ${WIDTH}x$HEIGHT instead of 1024x600"

# The top edge's band runs along the title strip and the corner beyond the buttons; over the
# buttons it gives way to them, so a drag that starts on the close button's top row resizes
# nothing (and, released elsewhere, closes nothing).
geometry
drag "$((X + 300))" "$((Y + 2))" 0 -40
eventually size_is 1024 640 || fail "top edge: ${WIDTH}x$HEIGHT instead of 1024x640"
geometry
drag "$((X + WIDTH - 2))" "$((Y + 2))" 40 -30
eventually size_is 1064 670 || fail "top-right corner: ${WIDTH}x$HEIGHT instead of 1064x670"
geometry
drag "$((X + WIDTH - 10 - 24))" "$((Y + 2))" -200 100
kill -0 "$client_pid" 2>/dev/null || fail "a drag from the close button closed the window"
size_is 1064 670 || fail "a drag from the close button resized the window to ${WIDTH}x$HEIGHT"

# The minimise button minimises the window.
geometry
xdotool mousemove "$((X + WIDTH - 10 - 48 - 46 - 24))" "$((Y + 17))" click 1
eventually hidden || fail "not minimised"
xdotool windowactivate --sync "$window" 2>/dev/null || true
eventually not hidden || fail "not restored"
sleep 0.3

# The close button ends the process with exit code 0.
geometry
xdotool mousemove "$((X + WIDTH - 10 - 24))" "$((Y + 17))" click 1
ends_with_0 "a click on the close button"

# The buttons' top row, inside the band, is theirs: a click there on close closes.
start_client
sleep 2
geometry
xdotool mousemove "$((X + WIDTH - 10 - 24))" "$((Y + 2))" click 1
ends_with_0 "a click at the close button's top row"

# A maximised window has no band: a click on the maximise button's top row maximises, and a
# click in the screen's very top-right corner closes.
start_client
sleep 2
geometry
xdotool mousemove "$((X + WIDTH - 10 - 48 - 23))" "$((Y + 2))" click 1
eventually maximized || fail "a click at the maximise button's top row did not maximise"
eventually size_is 1920 1080 || fail "maximised to ${WIDTH}x$HEIGHT"
xdotool mousemove 1919 0 click 1
ends_with_0 "a click in the screen's top-right corner"
echo "PASS"
