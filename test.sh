#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display.
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
set +e
status=0

# A short run of the HL7 receiver's fuzz target, in a clang build of its own
# with address and undefined-behaviour checks: a finding (or a target that
# does not build) fails the run. The seeds in fuzz/corpus start it; what it
# finds on the way is kept only for this run.
fuzz_build="$CORVANE_ROOT/build-fuzz"
fuzz_corpus="$(mktemp -d)"
mkdir -p "$fuzz_build"
fuzz_log="$fuzz_build/fuzz.log"
rm -f "$fuzz_log"
echo "Building and running the fuzz target (log: $fuzz_log)"
CC=clang CXX=clang++ cmake -S "$CORVANE_ROOT" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DCORVANE_FUZZ=ON >/dev/null \
    && cmake --build "$fuzz_build" -j "$(nproc)" --target fuzz_lisreceive >"$fuzz_build/build.log" 2>&1 \
    && "$fuzz_build/bin/fuzz_lisreceive" -runs=20000 -print_final_stats=1 -artifact_prefix="$fuzz_build/" \
        "$fuzz_corpus" "$CORVANE_ROOT/fuzz/corpus" >"$fuzz_log" 2>&1
fuzz_status=$?
if [ "$fuzz_status" -eq 0 ]; then
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added)' "$fuzz_log"
else
    echo "fuzz run FAILED (status $fuzz_status):"
    if [ -s "$fuzz_log" ]; then tail -n 60 "$fuzz_log"; else tail -n 60 "$fuzz_build/build.log"; fi
    status=$fuzz_status
fi
rm -rf "$fuzz_corpus"

# The tests run last, so their summary closes the output.
cd "$CORVANE_BUILD"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)"
ctest_status=$?
[ "$ctest_status" -ne 0 ] && status=$ctest_status
exit $status
