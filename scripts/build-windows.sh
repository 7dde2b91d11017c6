#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64: Release, statically linked,
# into build-windows/vrk.exe and build-windows/TarVRK.exe, and their installer
# build-windows/vrk-setup.exe with NSIS. Installs the compilers and NSIS when
# they are missing.
# Usage: scripts/build-windows.sh [--tests]   (--tests: the unit tests too)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
packages=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis)
if [ "${1:-}" = "--tests" ]; then
    tests=ON
    packages+=(googletest)  # its sources, built for the target
fi
bash scripts/install-missing.sh "${packages[@]}"

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=$tests >/dev/null
cmake --build build-windows -j2

# Only DLLs that every Windows has may be imported: no compiler runtime.
system_dlls='^(kernel32|msvcrt|advapi32|user32|shell32|ws2_32|ntdll)\.dll$'
for program in build-windows/compressor/vrk.exe build-windows/frontend/TarVRK.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
    for dll in $imports; do
        if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
            echo "error: $program imports $dll, which Windows does not ship" >&2
            exit 1
        fi
    done
    cp "$program" build-windows/
done
# The installer carries the version of the project() line, as --version does.
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -DVERSION="$version" -DPROGRAMS="$PWD/build-windows" -DOUTFILE="$PWD/build-windows/vrk-setup.exe" \
    windows/installer.nsi
echo "built: build-windows/vrk.exe build-windows/TarVRK.exe build-windows/vrk-setup.exe"
