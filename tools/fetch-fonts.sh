#!/usr/bin/env bash
# Re-fetches the editor's two DM Sans faces (and their licence) into resources/.
# The npm package is pinned and the font files' hashes are checked, so running this again either
# reproduces the committed files bit for bit or fails loudly. npm uses whatever registry it is
# configured for.
set -euo pipefail

PACKAGE="@expo-google-fonts/dm-sans"
VERSION="0.4.2"
REGULAR_SHA256="20ccb90498d8ca511bb0be31a74eccd5f29fbe1161852ef72781b703929e98ec"
BOLD_SHA256="3764a2ce62fa95596c3315c1a0ca379e7cf827ed397c97fc036925b9b20b74dc"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEST="$ROOT/resources"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

( cd "$WORK" && npm pack --silent "$PACKAGE@$VERSION" >/dev/null )
tarball=$(find "$WORK" -maxdepth 1 -name '*.tgz' | head -n 1)
[ -n "$tarball" ] || { echo "fetch-fonts: npm pack produced no tarball" >&2; exit 1; }
tar -xzf "$tarball" -C "$WORK"

check() {
    local file="$1" expected="$2" actual
    actual=$(sha256sum "$file" | cut -d ' ' -f 1)
    if [ "$actual" != "$expected" ]; then
        echo "fetch-fonts: $file has sha256 $actual, expected $expected" >&2
        exit 1
    fi
}

check "$WORK/package/400Regular/DMSans_400Regular.ttf" "$REGULAR_SHA256"
check "$WORK/package/700Bold/DMSans_700Bold.ttf" "$BOLD_SHA256"

mkdir -p "$DEST"
cp "$WORK/package/400Regular/DMSans_400Regular.ttf" "$DEST/DMSans-Regular.ttf"
cp "$WORK/package/700Bold/DMSans_700Bold.ttf" "$DEST/DMSans-Bold.ttf"
cp "$WORK/package/LICENSE_FONT" "$DEST/OFL.txt"

echo "fetch-fonts: DM Sans Regular and Bold ($PACKAGE@$VERSION) copied to $DEST"
