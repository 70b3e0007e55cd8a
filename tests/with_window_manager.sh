#!/usr/bin/env bash
# Runs a test program on a virtual display of its own under the openbox
# window manager, as the program runs on a desktop: PROGRAM [ARGUMENTS...].
# The screen is 1920x1080 unless CORVANE_TEST_SCREEN gives another size
# (WIDTHxHEIGHT).
set -u
work=$(mktemp -d)
xvfb=""
wm=""
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# The server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${CORVANE_TEST_SCREEN:-1920x1080}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if ! [ -s "$work/display" ]; then
    echo "with_window_manager.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# openbox names itself on the root window once it manages windows.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "with_window_manager.sh: openbox did not start" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

"$@"
