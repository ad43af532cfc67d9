#!/usr/bin/env bash
# Builds and runs the whole test suite: every test in a debug build (with the VST3 and LV2 plug-ins
# loaded by real hosts), then again under AddressSanitizer + UndefinedBehaviorSanitizer (built with
# clang, beside the fuzz targets), then the suite under ThreadSanitizer, then each fuzz target for a
# fixed number of runs with a fixed seed, so that the same commit always does the same work.
set -euo pipefail
source "$(dirname "$0")/common.sh"

run_suite() {
    local dir="$1" targets
    read -ra targets <<< "$2"
    shift 2
    configure_tree "$dir" -DCMAKE_BUILD_TYPE=Debug -DTESSALUNE_JUCE_DIR="$JUCE_DIR" "$@"
    cmake --build "$dir" --parallel "$JOBS" --target "${targets[@]}"
    ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 300
}

echo "== debug build: all tests, plug-ins in hosts"
run_suite build/tests all

# clang, because the fuzz targets need its libFuzzer; sharing this tree spares CI a fourth build.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_suite build/asan "TessaluneTestPrograms TessaluneFuzzers" -DTESSALUNE_SANITIZE=address,undefined \
              -DTESSALUNE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

echo "== ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    run_suite build/tsan TessaluneTestPrograms -DTESSALUNE_SANITIZE=thread

echo "== Fuzzing (a fixed seed and number of runs from the committed seeds)"
TESSALUNE_FUZZ_TREE=build/asan scripts/fuzz.sh --fixed

echo "All tests passed."
