#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need,
# when they are missing. Needs root (or sudo) only when something is missing.
# With "fuzz": also clang with its sanitizer and libFuzzer runtimes.
set -euo pipefail
packages=(cmake g++ make libgtest-dev googletest libbenchmark-dev libarchive-dev p7zip-full xz-utils zstd time)
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi
exec bash "$(dirname "$0")/install-missing.sh" --with-recommends "${packages[@]}"
