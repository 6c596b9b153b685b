#!/usr/bin/env bash
# The real client in weston, moved and resized with a real pointer: weston runs in a private X
# session (its X11 backend, which has a seat) and xdotool drives the X pointer, so each press
# reaches the client with a serial. A drag on the title bar asks the compositor to move the window
# with that press's serial, and the window follows the pointer; a press in an edge band or a
# corner asks it to resize by that edge or corner, and the compositor's configures give the
# window its new size. The close button ends the process with exit code 0.
# Usage: move_resize.sh PATH/TO/drovik
set -euo pipefail
client="$1"
here="$(dirname "$0")"
. "$here/../support/script_test.sh"
. "$here/../support/x_session.sh"
. "$here/wayland_session.sh"
# No window manager: weston's X window then lies at 0,0 and its output is the whole X screen, so
# the two share coordinates.
start_x_server "$work"
start_weston x11-backend.so --use-pixman --width=1920 --height=1080

start_client "$work/client.log" "$client"
expect_native_toplevel
window="$(toplevel)"
within_30s full_size_shown || fail "the window was never shown"

# locate: sets X Y, the window's top-left on the output, from where the pointer lands on it.
pointer_lines() { grep -cE '\] wl_pointer@[0-9]+\.(enter|motion)\(' "$work/client.log" || true; }
# From the panel, two moves into the window, the last to 960,540: once the client has heard of
# both, its last pointer event is there. A window mapped after the pointer last moved hears of
# the pointer only when it moves again, so the moves are tried until both arrive.
heard_both() { [ "$(pointer_lines)" -ge $((before + 2)) ]; }
locate() {
    local at
    for _ in $(seq 30); do
        before="$(pointer_lines)"
        xdotool mousemove 10 10 sleep 0.1 mousemove 961 541 mousemove 960 540
        for _ in $(seq 10); do heard_both && break; sleep 0.1; done
        heard_both && break
    done
    heard_both || fail "the pointer does not reach the window"
    at="$(grep -E '\] wl_pointer@[0-9]+\.(enter|motion)\(' "$work/client.log" | tail -n1 |
        sed -nE 's/.*, (-?[0-9]+)\.[0-9]+, (-?[0-9]+)\.[0-9]+\)$/\1 \2/p')"
    X=$((960 - ${at% *})) Y=$((540 - ${at#* }))
}
# The size the compositor gave the window last.
configured_size() {
    grep -E "\] $window\.configure\(" "$work/client.log" | tail -n1 |
        sed -nE 's/.*configure\(([0-9]+), ([0-9]+),.*/\1 \2/p'
}
# drag FROM_X FROM_Y BY_X BY_Y: a press-drag-release in small steps.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    sleep 0.1
    for step in 1 2 3 4 5; do
        xdotool mousemove "$(($1 + $3 * step / 5))" "$(($2 + $4 * step / 5))"
        sleep 0.05
    done
    xdotool mouseup 1
}
# The serial of the last press of the left button the client heard of.
last_press_serial() {
    grep -E '\] wl_pointer@[0-9]+\.button\([0-9]+, [0-9]+, 272, 1\)' "$work/client.log" |
        tail -n1 | sed -nE 's/.*button\(([0-9]+),.*/\1/p'
}
# expect_request PATTERN: a request on the toplevel, with the last press's serial.
expect_request() {
    wait_logged "-> $window\.$1" || fail "no $window.$1"
    local serial
    serial="$(last_press_serial)"
    grep -E -e "-> $window\.$1" "$work/client.log" | tail -n1 | grep -qE ", $serial(, [0-9]+)?\)" ||
        fail "$(grep -E -e "-> $window\.$1" "$work/client.log" | tail -n1) without the press serial $serial"
}

# A drag on the title strip, away from the buttons, takes the window to 100,100. The boot screen
# hands over to the next screen in its own time, and a press during the hand-over reaches neither
# title bar, so the drag is tried up to three times.
moved_by_drag() {
    locate
    drag "$((X + 300))" "$((Y + 15))" "$((100 - X))" "$((100 - Y))"
    for _ in $(seq 50); do logged "-> $window\.move\(" && return 0; sleep 0.1; done
    return 1
}
moved_by_drag || moved_by_drag || moved_by_drag || fail "no $window.move after three drags"
expect_request 'move\(wl_seat@[0-9]+, '
at_100_100() { locate; [ "$X" -eq 100 ] && [ "$Y" -eq 100 ]; }
within_30s at_100_100 || fail "the window went to $X,$Y instead of 100,100"
# A click on the strip asks for a move too, as every press there does, and stays a click: the
# edge drags and the close button below find the window still at 100,100, and answer.
xdotool mousemove 400 115 click 1

# size_is WIDTH HEIGHT: the compositor's last configure gave that size.
size_is() { [ "$(configured_size)" = "$1 $2" ]; }
# The right edge (8), the bottom-right corner (10), the top-left corner (5), 2 px inside the band.
drag $((100 + 1280 - 2)) $((100 + 360)) 100 0
expect_request 'resize\(wl_seat@[0-9]+, [0-9]+, 8\)'
within_30s size_is 1380 720 || fail "right edge: $(configured_size) instead of 1380 720"
drag $((100 + 1380 - 2)) $((100 + 720 - 2)) 40 30
expect_request 'resize\(wl_seat@[0-9]+, [0-9]+, 10\)'
within_30s size_is 1420 750 || fail "bottom-right corner: $(configured_size) instead of 1420 750"
drag 101 101 -20 -10
expect_request 'resize\(wl_seat@[0-9]+, [0-9]+, 5\)'
within_30s size_is 1440 760 || fail "top-left corner: $(configured_size) instead of 1440 760"
# The window's top-left went up and left with the pointer. Not to the pixel: weston places the
# window by the size the client commits while the resize lasts, and on a loaded machine the last
# commit may come after the release.
moved_up_left() { locate; [ "$X" -ge 80 ] && [ "$X" -lt 100 ] && [ "$Y" -ge 90 ] && [ "$Y" -lt 100 ]; }
within_30s moved_up_left || fail "the top-left corner left the window at $X,$Y, not near 80,90"

# The close button ends the process with exit code 0.
xdotool mousemove "$((X + 1440 - 10 - 24))" "$((Y + 17))" click 1
wait_exit 20
[ "$status" -eq 0 ] || fail "the client ended with $status"
no_protocol_error || fail "protocol error: $(grep 'wl_display@1\.error' "$work/client.log")"
echo "PASS"
