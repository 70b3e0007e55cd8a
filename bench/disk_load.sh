#!/usr/bin/env bash
# The analyzer link and the window while another program fills the disk:
# bench_e2e of each Release build given, with its disk load (another process
# writing a large file in the program folder over and over), runs
# alternating between the builds so that the machine's state hits each
# alike; the disk is synced before each run. One line per run, then the
# median of each figure per build.
#
#   bench/disk_load.sh [-n RUNS] [-s SAMPLES] [-g GIB] build-release/bin/bench_e2e [other/bin/bench_e2e ...]
#
# Defaults: 3 runs, 2000 samples, 6 GiB (0: no load, for the quiet disk's
# figures). The program folder is made in
# TMPDIR (or /tmp): point TMPDIR at the file system to load. It needs GIB
# free there.
set -euo pipefail
runs=3 samples=2000 gib=6
while [ $# -gt 0 ]; do
    case $1 in
    -n) runs=$2; shift 2 ;;
    -s) samples=$2; shift 2 ;;
    -g) gib=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n 2,13p "$0"; exit 2; }
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT

# bench_e2e output -> "rate ack_median ack_p99 ack_max stall_p99 stall_max stalls_over_1.5s"
figures() {
    awk '
        /end-to-end rate:/ { rate = $3 }
        /ACK latency ms:/ { gsub(",", ""); median = $7; p99 = $9; max = $11 }
        /GUI stall/ { gsub(/[,;]/, ""); for (i = 1; i <= NF; i++) {
            if ($i == "p99") sp99 = $(i + 1); if ($i == "max") smax = $(i + 1); if ($i == "1.5") over = $(i + 2) } }
        END { print rate, median, p99, max, sp99, smax, over }' "$1"
}

# A build's name: the folder that holds its bin/.
label() { basename "$(dirname "$(dirname "$1")")"; }

printf '%-4s %-20s %9s %8s %8s %8s %9s %9s %6s\n' run build samples/s ack-med ack-p99 ack-max stall-p99 stall-max '>1.5s'
for ((run = 1; run <= runs; run++)); do
    for ((b = 1; b <= $#; b++)); do
        bin=${!b}
        sync
        "$bin" "$samples" 1 "$gib" >"$out/run" 2>/dev/null || true
        [ "$gib" = 0 ] || grep -q 'still writing at the end' "$out/run" || echo "run $run of $bin: the load had stopped" >&2
        read -r f <<<"$(figures "$out/run")"
        echo "$f" >>"$out/build$b"
        printf '%-4s %-20s %9s %8s %8s %8s %9s %9s %6s\n' "$run" "$(label "$bin")" $f
    done
done
echo "median of $runs runs (ms):"
for ((b = 1; b <= $#; b++)); do
    bin=${!b}
    medians=()
    for col in 1 2 3 4 5 6 7; do
        medians+=("$(cut -d' ' -f$col "$out/build$b" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')")
    done
    printf '%-4s %-20s %9s %8s %8s %8s %9s %9s %6s\n' med "$(label "$bin")" "${medians[@]}"
done
