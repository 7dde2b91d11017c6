#!/usr/bin/env bash
# Archives this repository's source tree with TarVRK, restores it in a
# temporary folder and compares the trees; given FILE, compresses and restores
# that file with vrk alone. Prints sizes, ratio and times. Reads nothing
# outside the repository, FILE and its own temporary folder.
# Usage: scripts/round-trip.sh VRK TARVRK [FILE]
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 VRK TARVRK [FILE]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
vrk=$(realpath "$1")
tarvrk=$(realpath "$2")
file=
if [ $# -eq 3 ]; then
    if [ ! -f "$3" ]; then
        echo "not a file: $3" >&2
        exit 1
    fi
    file=$(realpath -- "$3")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vrk-round-trip-XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/log

# step WHAT FOLDER COMMAND...: runs quietly in FOLDER; on failure shows what
# the programs said.
step() {
    local what=$1 folder=$2
    shift 2
    if ! (cd "$folder" && "$@") </dev/null >"$log" 2>&1; then
        echo "FAILED: $what" >&2
        cat "$log" >&2
        exit 1
    fi
}
now() { date +%s.%N; }
figures() {  # figures ORIGINAL PACKED: "<percent> %, <bits> bits per byte"
    awk -v o="$1" -v p="$2" 'BEGIN { if (o == 0) o = 1; printf "%.2f %%, %.3f bits per byte", 100 * p / o, 8 * p / o }'
}
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f s", b - a }'; }

"$vrk" --version
if [ -n "$file" ]; then
    start=$(now)
    step "vrk $file" "$work" "$vrk" "$file" "$work/packed.vrk"
    packed_in=$(since "$start")
    start=$(now)
    step "vrk d" "$work" "$vrk" d "$work/packed.vrk" "$work/restored"
    restored_in=$(since "$start")
    cmp "$file" "$work/restored" || { echo "FAILED: the restored file differs" >&2; exit 1; }
    size=$(stat -c %s "$file")
    packed=$(stat -c %s "$work/packed.vrk")
    echo "file      : $file, $size bytes"
    echo "compressed: $packed bytes ($(figures "$size" "$packed")) in $packed_in"
    echo "restored  : identical, in $restored_in"
    exit 0
fi

# A copy of the source tree, so that nothing is written into the repository.
tree=$work/vrk-source
mkdir "$tree"
(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name .git ! -name build ! -name 'build-*' -exec cp -a {} "$tree/" \;)
files=$(find "$tree" -type f | wc -l)
size=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')

# TarVRK finds vrk on the PATH; this build's comes first.
PATH="$(dirname "$vrk"):$PATH"
export PATH
start=$(now)
step "TarVRK vrk-source" "$work" "$tarvrk" vrk-source
packed_in=$(since "$start")
mkdir "$work/restored"
mv "$work/vrk-source.tvrk" "$work/restored/"
start=$(now)
step "TarVRK vrk-source.tvrk" "$work/restored" "$tarvrk" vrk-source.tvrk
restored_in=$(since "$start")
if ! diff -r --no-dereference "$tree" "$work/restored/vrk-source" >"$log" 2>&1; then
    echo "FAILED: the restored tree differs" >&2
    cat "$log" >&2
    exit 1
fi
leftovers=$(cd "$work/restored" && find . -mindepth 1 -maxdepth 1 ! -name vrk-source ! -name vrk-source.tvrk)
[ -z "$leftovers" ] || { echo "FAILED: TarVRK left $leftovers behind" >&2; exit 1; }
packed=$(stat -c %s "$work/restored/vrk-source.tvrk")
echo "tree      : this repository's source ($files files, $size bytes; no .git, no build folders)"
echo "archive   : $packed bytes ($(figures "$size" "$packed")), TarVRK (a tar piped to vrk) in $packed_in"
echo "restored  : identical tree, in $restored_in"
