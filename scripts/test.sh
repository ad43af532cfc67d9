#!/usr/bin/env bash
# Builds and runs the whole test suite: every test in a debug build (with the VST3 and LV2 plug-ins
# loaded by real hosts), then again under AddressSanitizer + UndefinedBehaviorSanitizer, then the
# suite under ThreadSanitizer.
set -euo pipefail
source "$(dirname "$0")/common.sh"

run_suite() {
    local dir="$1" target="$2"
    shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DTESSALUNE_JUCE_DIR="$JUCE_DIR" "$@"
    cmake --build "$dir" --parallel "$JOBS" --target "$target"
    ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 300
}

echo "== debug build: all tests, plug-ins in hosts"
run_suite build/tests all

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_suite build/asan TessaluneTestPrograms -DTESSALUNE_SANITIZE=address,undefined

echo "== ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    run_suite build/tsan TessaluneTestPrograms -DTESSALUNE_SANITIZE=thread

echo "All tests passed."
