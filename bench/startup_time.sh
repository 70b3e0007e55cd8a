#!/usr/bin/env bash
# First start and login times of Release builds, on an X display of their own:
#   start: launch with a fresh program folder -> login window mapped
#   login: Return in the login window -> main window mapped
# Each run starts from an empty program folder (the binary's config, initSql
# and print copied into it). Runs alternate between the binaries given, so
# that a change in the machine's load hits each of them alike.
#
#   Xvfb :63 -screen 0 1920x1080x24 &
#   bench/startup_time.sh [-n RUNS] :63 build-rel/bin/corvane [other/bin/corvane ...]
#
# Times are taken in this script as the X server reports the map (xev on the
# root window); typing goes through xdotool. Needs xev, xdotool, xwininfo.
set -euo pipefail
runs=10
[ "${1:-}" = -n ] && { runs=$2; shift 2; }
[ $# -ge 2 ] || { sed -n 2,13p "$0"; exit 2; }
export DISPLAY=$1; shift
password='Bench 4-start'
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Waits for the next top-level map and prints its window id.
next_map() {
    local line
    while read -r -u 3 line; do
        [[ $line == MapNotify* ]] || continue
        read -r -u 3 line
        line=${line#*window }; echo "${line%%,*}"; return
    done
}

one_run() { # binary -> "start_ms login_ms"
    local dir="$work/run" t0 t1 t2 t3 pid xevpid window
    rm -rf "$dir"; mkdir -p "$dir"
    cp -r "$(dirname "$1")"/{config,initSql,print} "$dir"/
    rm -f "$work/ev"; mkfifo "$work/ev"
    stdbuf -oL xev -root -event substructure >"$work/ev" 2>/dev/null & xevpid=$!
    exec 3<"$work/ev"; sleep 0.2
    t0=$EPOCHREALTIME
    CORVANE_PROGRAM_DIR=$dir CORVANE_ADMIN_PASSWORD=$password "$1" >/dev/null 2>&1 & pid=$!
    next_map >/dev/null; t1=$EPOCHREALTIME
    # Without a window manager the keys go to the window under the pointer.
    sleep 0.5; read -r w h < <(xdotool getdisplaygeometry)
    xdotool mousemove $((w / 2)) $((h / 2)) type admin; xdotool key Tab type "$password"; sleep 0.3
    while read -r -t 0.05 -u 3 _; do :; done
    t2=$EPOCHREALTIME; xdotool key Return
    window=$(next_map); t3=$EPOCHREALTIME
    local width; width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    kill "$pid" "$xevpid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; exec 3<&-
    [ "$width" -gt 600 ] || { echo "run failed: no main window after the login" >&2; exit 1; }
    awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" 'BEGIN {printf "%.0f %.0f\n", (b-a)*1000, (d-c)*1000}'
}

for i in $(seq "$runs"); do
    for binary in "$@"; do echo "$binary $(one_run "$binary")"; done
done >"$work/all"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each"
for binary in "$@"; do
    for col in 2 3; do
        grep -F "$binary " "$work/all" | awk -v c=$col '{print $c}' | sort -n | awk -v b="$binary" \
            -v w="$([ $col = 2 ] && echo start || echo login) (target 600 ms)" \
            '{v[NR]=$1} END {printf "%s %s: min %d, median %d, max %d ms\n", b, w, v[1], v[int((NR+1)/2)], v[NR]}'
    done
done
