#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display.
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
cd "$CORVANE_BUILD"
set +e
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)"
exit $?
