#!/usr/bin/env bash
# Runs each fuzz target from its seed corpus in fuzz/corpus/ and fails at the first finding (a
# crash, a sanitizer report, a broken property, a leak, an input that takes longer than the timeout
# or memory beyond the limit). See fuzz/README.md.
#
#   scripts/fuzz.sh SECONDS_PER_TARGET [libFuzzer options...]   random, for as long as asked
#   scripts/fuzz.sh --fixed [libFuzzer options...]              a fixed seed and number of runs
#
# A random run goes on from the inputs earlier runs of the same tree found. A fixed run starts from
# the committed seeds alone, with the same seed and number of runs every time, so that it does the
# same amount of work on any machine, however loaded, and tries largely the same inputs; the test
# command runs it. (Not exactly the same inputs: JUCE's timer thread runs beside every input, and
# the coverage it adds at varying moments can steer the mutations apart after a few hundred runs.)
#
# TESSALUNE_FUZZ_TREE: the build tree (default build/fuzz, an optimised sanitizer tree made here;
# scripts/test.sh points it at its own clang build/asan).
# TESSALUNE_FUZZ_SANITIZE: the sanitizers of a tree made here (default "address,undefined"). With
# "undefined" alone, in build/fuzz-undefined, the fuzzers run about half again as fast: for long
# runs by hand, which then check every property and undefined behaviour but not memory errors or
# leaks.
# TESSALUNE_FUZZ_TARGETS: which targets (default "state audio-path").
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() {
    echo "usage: scripts/fuzz.sh SECONDS_PER_TARGET | --fixed [libFuzzer options...]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
MODE="$1"
shift
case "$MODE" in
    --fixed) ;;
    ''|*[!0-9]*) usage ;;
esac

SANITIZE="${TESSALUNE_FUZZ_SANITIZE:-address,undefined}"
case "$SANITIZE" in
    address,undefined) DEFAULT_TREE=build/fuzz ;;
    undefined) DEFAULT_TREE=build/fuzz-undefined ;;
    *) echo "fuzz: TESSALUNE_FUZZ_SANITIZE is address,undefined or undefined" >&2; exit 2 ;;
esac
TREE="${TESSALUNE_FUZZ_TREE:-$DEFAULT_TREE}"
TARGETS="${TESSALUNE_FUZZ_TARGETS:-state audio-path}"

if [ -z "${TESSALUNE_FUZZ_TREE:-}" ]; then
    # Optimised for speed of execution, still with every check of its sanitizers; assertions are off.
    configure_tree "$TREE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALUNE_TESTS=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESSALUNE_SANITIZE="$SANITIZE" -DTESSALUNE_FUZZ=ON -DTESSALUNE_JUCE_DIR="$JUCE_DIR"
fi
cmake --build "$TREE" --parallel "$JOBS" --target TessaluneFuzzers

export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1"
LEAKS=1
[ "$SANITIZE" = "address,undefined" ] || LEAKS=0
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Per target: the program, the longest input worth trying, the time one input may take, and the
# runs of a fixed run (in the test command's debug sanitizer tree on a machine with two cores, about
# a minute for the audio path and a few for saved states, whose inputs also change values and reopen
# the save). One input takes milliseconds, one grown to the limit on size a tenth of a second, also
# in a debug build; the timeouts only catch hangs. The state target's inputs may be long enough to pass the limits on elements and
# attributes a saved state may use.
declare -A PROGRAM=([state]=TessaluneStateFuzzer [audio-path]=TessaluneAudioPathFuzzer)
declare -A MAX_LEN=([state]=8192 [audio-path]=8192)
declare -A TIMEOUT=([state]=10 [audio-path]=30)
declare -A FIXED_RUNS=([state]=6000 [audio-path]=4000)
declare -A EXTRA=([state]="-dict=$REPO_ROOT/fuzz/state.dict" [audio-path]="")

status=0
for target in $TARGETS; do
    [ -n "${PROGRAM[$target]:-}" ] || { echo "fuzz: no target \"$target\"" >&2; exit 2; }

    work="$REPO_ROOT/$TREE/fuzz/$target"
    if [ "$MODE" = "--fixed" ]; then
        work="$work-fixed"
        rm -rf "$work"
        how=(-seed=1 -runs="${FIXED_RUNS[$target]}")
        # Heap addresses decide the order of some of JUCE's containers, and with them which code
        # an input covers: without address randomisation they are the same in every run.
        runner=(setarch "$(uname -m)" -R)
        echo "== fuzzing $target: ${FIXED_RUNS[$target]} runs with seed 1 (findings go to $work/findings)"
    else
        how=(-max_total_time="$MODE")
        runner=()
        echo "== fuzzing $target for $MODE s (findings go to $work/findings)"
    fi
    mkdir -p "$work/corpus" "$work/findings"

    # New inputs go to the work folder's own corpus (the first directory), never into the seeds.
    touch "$work/started"
    rc=0
    # shellcheck disable=SC2086
    ( cd "$work" && "${runner[@]}" "$REPO_ROOT/$TREE/${PROGRAM[$target]}" "${how[@]}" \
          -max_len="${MAX_LEN[$target]}" -timeout="${TIMEOUT[$target]}" -rss_limit_mb=2048 -detect_leaks="$LEAKS" \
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
