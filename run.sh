#!/usr/bin/env bash
# Builds vrk and TarVRK, then compresses and restores one file (default: a
# corpus text) and shows the result.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh
input=${1:-../shared/corpus/book1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/compressor/vrk "$input" "$out/packed.vrk"
build/compressor/vrk d "$out/packed.vrk" "$out/restored"
cmp "$input" "$out/restored"
echo "$(stat -c %s "$input") bytes -> $(stat -c %s "$out/packed.vrk") bytes, restored identically"
