#!/usr/bin/env bash
# Installs what is missing, builds the optimised program, and starts Corvane.
source "$(dirname "$0")/scripts/common.sh"
CORVANE_BUILD="$CORVANE_ROOT/build-run"
CORVANE_BUILD_TYPE=RelWithDebInfo
install_missing
# Only the program and its runtime files: the tests and benches are test.sh's.
build corvane
cd "$CORVANE_BUILD/bin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./corvane "$@"
fi
exec xvfb-run -a ./corvane "$@"
