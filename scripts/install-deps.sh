#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need,
# when they are missing. Needs root (or sudo) only when something is missing.
# With "fuzz": also clang with its sanitizer and libFuzzer runtimes.
set -euo pipefail
here=$(dirname "$0")
packages=(cmake g++ make libgtest-dev googletest libbenchmark-dev libarchive-dev p7zip-full python3 xz-utils zstd time)
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi
bash "$here/install-missing.sh" --with-recommends "${packages[@]}"
# The package and manual page checks: cpack's file and dpkg-shlibdeps,
# lintian, man and groff.
exec bash "$here/install-missing.sh" file dpkg-dev lintian man-db groff-base
