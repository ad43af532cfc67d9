# Sourced by the build and test scripts: one place for the build environment.
REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TESSALUNE_JOBS:-$(nproc)}"

# ccache shares objects between build trees and between clones at different paths.
export CCACHE_BASEDIR="$REPO_ROOT"
export CCACHE_NOHASHDIR=1
# JUCE builds its helper tool while configuring; let that use every core too.
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"

cd "$REPO_ROOT"
JUCE_DIR="$(scripts/setup.sh)"

# Configures a build tree with the given CMake options. A tree configured with other options or
# another compiler (by an earlier version of these scripts, or by hand) is made anew: CMake would
# otherwise clear its cache on a compiler change and fail half-way through configuring. A tree that
# fails to configure for any other reason is made anew once as well.
configure_tree() {
    local dir="$1"
    shift
    local stamp="$dir/.tessalune-configured-with"
    local wanted
    wanted="$(printf '%s\n' "$REPO_ROOT" "$@")"

    if [ -e "$dir" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
        echo "== $dir was configured otherwise: making it anew"
        rm -rf "$dir"
    fi

    if ! cmake -S . -B "$dir" "$@"; then
        echo "== configuring $dir failed: making it anew"
        rm -rf "$dir"
        cmake -S . -B "$dir" "$@"
    fi

    printf '%s' "$wanted" > "$stamp"
}
