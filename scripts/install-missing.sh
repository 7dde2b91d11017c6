#!/usr/bin/env bash
# Installs the named Debian packages that are missing, without the packages
# they merely recommend unless asked. Needs root (or sudo) only when
# something is missing.
# Usage: install-missing.sh [--with-recommends] package...
set -euo pipefail
recommends=--no-install-recommends
if [ "${1:-}" = --with-recommends ]; then
    recommends=
    shift
fi
missing=()
for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $recommends "${missing[@]}" >/dev/null
