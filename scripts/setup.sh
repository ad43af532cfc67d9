#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing) and fetches JUCE into the cache
# outside the clone. Safe to run again.
set -euo pipefail

PACKAGES=(
    # compilers and tools
    g++ cmake pkg-config dpkg-dev ccache
    # clang and its sanitizer and libFuzzer runtimes, for the fuzz targets
    clang libclang-rt-dev
    # JUCE on Linux
    libasound2-dev libfreetype-dev libfontconfig-dev libx11-dev libxrandr-dev libxinerama-dev
    libxext-dev libxcursor-dev libxcomposite-dev libgl-dev
    # libraries whose bundled copies Debian removed from JUCE
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    # checks saved-state blocks before JUCE's XML parser sees them
    libexpat1-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xauth libxtst-dev
    # hosts that load the built plug-ins, and the library our own LV2 test host is built on
    lilv-utils liblilv-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

"$(dirname "$0")/fetch-juce.sh"
