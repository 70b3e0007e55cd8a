#!/usr/bin/env bash
# Installs what is missing, builds, and starts Corvane.
source "$(dirname "$0")/scripts/common.sh"
install_missing
build
cd "$CORVANE_BUILD/bin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./corvane "$@"
fi
exec xvfb-run -a ./corvane "$@"
