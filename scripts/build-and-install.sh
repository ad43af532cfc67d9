#!/usr/bin/env bash
# Builds every plug-in format this platform supports (Release) and installs the VST3 into ~/.vst3
# and the LV2 bundle into ~/.lv2.
set -euo pipefail
source "$(dirname "$0")/common.sh"

configure_tree build/release -DCMAKE_BUILD_TYPE=Release -DTESSALUNE_TESTS=OFF -DTESSALUNE_JUCE_DIR="$JUCE_DIR"
cmake --build build/release --parallel "$JOBS" --target Tessalune_All

ARTEFACTS="build/release/Tessalune_artefacts/Release"
install_bundle() {
    local bundle="$1" destination="$2"
    mkdir -p "$destination"
    rm -rf "$destination/$(basename "$bundle")"
    cp -R "$bundle" "$destination/"
    echo "Installed $destination/$(basename "$bundle")"
}

install_bundle "$ARTEFACTS/VST3/Tessalune.vst3" "$HOME/.vst3"
install_bundle "$ARTEFACTS/LV2/Tessalune.lv2" "$HOME/.lv2"
echo "Standalone application: $REPO_ROOT/$ARTEFACTS/Standalone/Tessalune"
