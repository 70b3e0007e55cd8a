#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display.
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
set +e
status=0

# A short run of the fuzz target, when clang and its fuzzer runtime are
# installed (they are not required): its own build with address and
# undefined-behaviour checks.
fuzz_probe="$(mktemp)"
if command -v clang++ >/dev/null 2>&1 \
    && printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' \
        | clang++ -x c++ -fsanitize=fuzzer -o "$fuzz_probe" - >/dev/null 2>&1; then
    fuzz_build="$CORVANE_ROOT/build-fuzz"
    fuzz_corpus="$(mktemp -d)"
    CC=clang CXX=clang++ cmake -S "$CORVANE_ROOT" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
        -DCORVANE_FUZZ=ON >/dev/null \
        && cmake --build "$fuzz_build" -j "$(nproc)" --target fuzz_lisreceive \
        && "$fuzz_build/bin/fuzz_lisreceive" -runs=20000 -artifact_prefix="$fuzz_build/" \
            "$fuzz_corpus" "$CORVANE_ROOT/fuzz/corpus" 2>&1 | tail -n 20
    fuzz_status=${PIPESTATUS[0]}
    [ "$fuzz_status" -ne 0 ] && status=$fuzz_status
    rm -rf "$fuzz_corpus"
else
    echo "clang with its fuzzer runtime not found: fuzz run skipped"
fi
rm -f "$fuzz_probe"

# The tests run last, so their summary closes the output.
cd "$CORVANE_BUILD"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)"
ctest_status=$?
[ "$ctest_status" -ne 0 ] && status=$ctest_status
exit $status
