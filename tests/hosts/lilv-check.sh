#!/usr/bin/env bash
# Describes the built LV2 bundle with lilv's own tools, as an LV2 host would see it.
# Usage: lilv-check.sh <path to Tessalune.lv2> <plug-in URI>
set -euo pipefail
bundle="$(cd "$1" && pwd)"
uri="$2"
export LV2_PATH="$(dirname "$bundle")"

fail() { echo "lilv-check: $*" >&2; exit 1; }

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri")"

expect() { grep -qE "$1" <<<"$info" || fail "lv2info shows no line matching: $1"; }
expect "^[[:space:]]+Name:[[:space:]]+Tessalune$"
expect "^[[:space:]]+Author:[[:space:]]+Calverin$"
expect "^[[:space:]]+Binary:[[:space:]]+file://.*/libTessalune\.so$"
expect "lv2core#hardRTCapable"
expect "ext/state#interface"

count() { grep -cE "$1" <<<"$info" || true; }
audio_ports="$(grep -A2 -E "^[[:space:]]+Port [0-9]+:" <<<"$info" | grep -A1 "lv2core#AudioPort" || true)"
inputs="$(grep -c "lv2core#InputPort" <<<"$audio_ports" || true)"
outputs="$(grep -c "lv2core#OutputPort" <<<"$audio_ports" || true)"
[ "$inputs" -eq 2 ] || fail "expected 2 audio inputs, found $inputs"
[ "$outputs" -eq 2 ] || fail "expected 2 audio outputs, found $outputs"
[ "$(count 'lv2core#MIDIPlugin|midi#MidiEvent')" -eq 0 ] || fail "unexpected MIDI port"

echo "lilv-check: $uri OK (2 in, 2 out)"
