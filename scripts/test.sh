#!/usr/bin/env bash
# Builds and runs the whole test suite.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=Debug -DTESSALUNE_JUCE_DIR="$JUCE_DIR"
cmake --build build/tests --parallel "$JOBS"
ctest --test-dir build/tests --output-on-failure --parallel "$JOBS"
