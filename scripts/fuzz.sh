#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, starting from its seed corpus in fuzz/corpus/, and fails
# at the first finding (a crash, a sanitizer report, a broken property, a leak, an input that takes
# longer than the timeout or memory beyond the limit). See fuzz/README.md.
#
#   scripts/fuzz.sh SECONDS_PER_TARGET [libFuzzer options...]
#
# TESSALUNE_FUZZ_TREE: the build tree (default build/fuzz, an optimised sanitizer tree made here if
# it does not exist yet; scripts/test.sh points it at its own clang build/asan).
# TESSALUNE_FUZZ_TARGETS: which targets (default "state audio-path").
set -euo pipefail
source "$(dirname "$0")/common.sh"

[ $# -ge 1 ] || { echo "usage: scripts/fuzz.sh SECONDS_PER_TARGET [libFuzzer options...]" >&2; exit 2; }
SECONDS_EACH="$1"
shift

TREE="${TESSALUNE_FUZZ_TREE:-build/fuzz}"
TARGETS="${TESSALUNE_FUZZ_TARGETS:-state audio-path}"

if [ ! -f "$TREE/CMakeCache.txt" ]; then
    # Optimised for speed of execution, still with every sanitizer check; assertions are off.
    cmake -S . -B "$TREE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALUNE_TESTS=OFF \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DTESSALUNE_SANITIZE=address,undefined -DTESSALUNE_FUZZ=ON -DTESSALUNE_JUCE_DIR="$JUCE_DIR"
fi
cmake --build "$TREE" --parallel "$JOBS" --target TessaluneFuzzers

export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Per target: the program, the longest input worth trying, and the time one input may take. One
# input of either takes milliseconds, also in a debug build; the timeouts only catch hangs.
declare -A PROGRAM=([state]=TessaluneStateFuzzer [audio-path]=TessaluneAudioPathFuzzer)
declare -A MAX_LEN=([state]=4096 [audio-path]=8192)
declare -A TIMEOUT=([state]=10 [audio-path]=30)
declare -A EXTRA=([state]="-dict=$REPO_ROOT/fuzz/state.dict" [audio-path]="")

status=0
for target in $TARGETS; do
    [ -n "${PROGRAM[$target]:-}" ] || { echo "fuzz: no target \"$target\"" >&2; exit 2; }

    work="$REPO_ROOT/$TREE/fuzz/$target"
    mkdir -p "$work/corpus" "$work/findings"
    echo "== fuzzing $target for ${SECONDS_EACH} s (findings go to $work/findings)"

    # New inputs go to the tree's own corpus (the first directory), never into the seeds.
    touch "$work/started"
    rc=0
    # shellcheck disable=SC2086
    ( cd "$work" && "$REPO_ROOT/$TREE/${PROGRAM[$target]}" \
          -max_total_time="$SECONDS_EACH" -max_len="${MAX_LEN[$target]}" \
          -timeout="${TIMEOUT[$target]}" -rss_limit_mb=2048 -detect_leaks=1 \
          -print_final_stats=1 -artifact_prefix="$work/findings/" ${EXTRA[$target]} "$@" \
          "$work/corpus" "$REPO_ROOT/fuzz/corpus/$target" ) || rc=$?

    # Also catches what a run with -ignore_crashes=1 (or the like) saved and went past.
    findings=$(find "$work/findings" -type f -newer "$work/started")
    if [ -n "$findings" ]; then
        echo "fuzz: $target found faults; the inputs are:" >&2
        echo "$findings" >&2
        status=1
    elif [ "$rc" -ne 0 ]; then
        echo "fuzz: $target failed without saving an input; see its output above" >&2
        status=1
    fi
done

exit "$status"
