#!/usr/bin/env bash
# Release build with warnings on, into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
