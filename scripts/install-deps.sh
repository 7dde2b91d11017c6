#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need,
# when they are missing. Needs root (or sudo) only when something is missing.
# With "fuzz": also clang with its sanitizer and libFuzzer runtimes.
set -euo pipefail
packages=(cmake g++ make libgtest-dev googletest libbenchmark-dev p7zip-full xz-utils zstd time)
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for pkg in "${packages[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
