# Shared by run.sh and test.sh: install what is missing, then build. test.sh
# builds Debug into build/; run.sh builds the optimised program (with its
# debug symbols) into build-run/, so nobody works with the slow Debug build.
set -euo pipefail

CORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVANE_BUILD="$CORVANE_ROOT/build"
CORVANE_BUILD_TYPE=Debug
CORVANE_PACKAGES=(cmake g++ make pkg-config qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite
    libqt5opengl5-dev libqcustomplot-dev qttools5-dev-tools
    libssl-dev libsqlite3-dev xvfb xauth libgl1-mesa-dri poppler-utils fonts-dejavu-core
    openbox xdotool x11-utils clang libclang-rt-dev)

install_missing() {
    local missing=()
    for p in "${CORVANE_PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them, then run this script again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# build [TARGET...]: configures and builds the given targets, or all of them.
build() {
    cmake -S "$CORVANE_ROOT" -B "$CORVANE_BUILD" -DCMAKE_BUILD_TYPE="$CORVANE_BUILD_TYPE" >/dev/null
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$CORVANE_BUILD" -j "$(nproc)" "${targets[@]}"
}
