#!/usr/bin/env bash
# Fetches JUCE 8 (Debian's source package, with Debian's patches applied) into a cache outside the
# clone and prints the tree's path. Uses a private apt configuration so the system's apt is never
# touched; the mirror is the one this machine's apt already uses.
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
CACHE_ROOT="${TESSALUNE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessalune}"
TREE="$CACHE_ROOT/juce-${JUCE_VERSION%%+*}"

if [ -f "$TREE/CMakeLists.txt" ] && [ -f "$TREE/.tessalune-complete" ]; then
    echo "$TREE"
    exit 0
fi

mirror_uri() {
    # deb822 sources first (URIs: field of the stanza whose Suites name the release), then the
    # one-line format; the first Debian archive entry wins.
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri=$(awk '
            /^[[:space:]]*$/ { if (u != "" && s ~ /(bookworm|trixie|stable)([[:space:]]|$)/ && s !~ /security/) { print u; exit } u=""; s=""; next }
            /^URIs:/   { u=$2 }
            /^Suites:/ { $1=""; s=$0 }
            END { if (u != "" && s ~ /(bookworm|trixie|stable)([[:space:]]|$)/ && s !~ /security/) print u }
        ' /etc/apt/sources.list.d/*.sources | head -n 1)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $0 !~ /security/ {
                    for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' \
              /etc/apt/sources.list | head -n 1)
    fi
    [ -n "$uri" ] || { echo "fetch-juce: no Debian mirror found in the system's apt sources" >&2; exit 1; }
    echo "$uri"
}

URI=$(mirror_uri)
APT_DIR="$CACHE_ROOT/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/archives/partial" "$APT_DIR/etc/preferences.d" \
         "$APT_DIR/etc/apt.conf.d" "$APT_DIR/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $URI trixie main" \
    > "$APT_DIR/etc/sources.list"
: > "$APT_DIR/status"

APT_OPTS=(
    -o "Dir::Etc::SourceList=$APT_DIR/etc/sources.list"
    -o "Dir::Etc::SourceParts=$APT_DIR/etc/sources.list.d-none"
    -o "Dir::Etc::Preferences=$APT_DIR/etc/preferences"
    -o "Dir::Etc::PreferencesParts=$APT_DIR/etc/preferences.d"
    -o "Dir::State=$APT_DIR"
    -o "Dir::State::Lists=$APT_DIR/lists"
    -o "Dir::State::status=$APT_DIR/status"
    -o "Dir::Cache=$APT_DIR"
    -o "Dir::Cache::archives=$APT_DIR/archives"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)

echo "fetch-juce: fetching juce=$JUCE_VERSION source from $URI (trixie)" >&2
apt-get "${APT_OPTS[@]}" -qq update >&2
rm -rf "$APT_DIR/src"/*
( cd "$APT_DIR/src" && apt-get "${APT_OPTS[@]}" -qq --download-only source "juce=$JUCE_VERSION" >&2 )
DSC=$(ls "$APT_DIR/src"/juce_*.dsc | head -n 1)

rm -rf "$TREE.tmp" "$TREE"
dpkg-source -x "$DSC" "$TREE.tmp" >&2
touch "$TREE.tmp/.tessalune-complete"
mv "$TREE.tmp" "$TREE"
echo "$TREE"
