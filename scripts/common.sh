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
