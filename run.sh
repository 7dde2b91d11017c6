#!/usr/bin/env bash
# Builds vrk and TarVRK, then archives this repository's source tree with
# TarVRK, restores it in a temporary folder and compares; given FILE, it
# compresses and restores that one file with vrk. Prints sizes, ratio, times.
# Usage: ./run.sh [FILE]
set -euo pipefail
if [ $# -gt 1 ]; then
    echo "usage: $0 [FILE]" >&2
    exit 2
fi
# FILE is relative to where the user stands, not to the repository.
file=
[ $# -eq 1 ] && file=$(realpath -- "$1")
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target vrk TarVRK
bash scripts/round-trip.sh build/compressor/vrk build/frontend/TarVRK ${file:+"$file"}
