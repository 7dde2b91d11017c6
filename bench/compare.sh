#!/usr/bin/env bash
# Builds vrk in Release mode and compares it with xz -9 and zstd -19 on a set
# of files: size, compressed size, bits per byte, compression and
# decompression speed (MB/s, wall clock) and peak resident memory.
# Usage: bench/compare.sh [--level N] [file or folder ...]   (default: ../shared/corpus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=3
if [ "${1:-}" = "--level" ]; then level=$2; shift 2; fi
[ $# -eq 0 ] && set -- "$root/../shared/corpus"

cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" --target vrk -j"$(nproc)" >/dev/null
VRK="$root/build-bench/compressor/vrk"
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (package time)"; exit 1; }

files=()
for arg in "$@"; do
    if [ -d "$arg" ]; then
        while IFS= read -r f; do files+=("$f"); done < <(find "$arg" -maxdepth 1 -type f | sort)
    else
        files+=("$arg")
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command under /usr/bin/time; prints "seconds kib".
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" 2>/dev/null
    end=$(date +%s%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(cat "$work/time")"
}

declare -A total_in total_out total_ct total_dt peak
tools=("vrk-$level" "xz-9" "zstd-19")
for t in "${tools[@]}"; do total_in[$t]=0; total_out[$t]=0; total_ct[$t]=0; total_dt[$t]=0; peak[$t]=0; done

printf "%-26s %-8s %10s %10s %6s %8s %8s %8s\n" file tool input output bpb "c MB/s" "d MB/s" "peak MiB"
for f in "${files[@]}"; do
    size=$(stat -c %s "$f")
    for t in "${tools[@]}"; do
        case $t in
        vrk-*) read -r ct cm < <(measure "$VRK" "$level" "$f" "$work/c")
               read -r dt dm < <(measure "$VRK" d "$work/c" "$work/d") ;;
        xz-9) read -r ct cm < <(measure sh -c "xz -9 -T1 -c '$f' > '$work/c'")
              read -r dt dm < <(measure sh -c "xz -d -T1 -c '$work/c' > '$work/d'") ;;
        zstd-19) read -r ct cm < <(measure sh -c "zstd -q -19 -T1 -c '$f' > '$work/c'")
                 read -r dt dm < <(measure sh -c "zstd -q -d -c '$work/c' > '$work/d'") ;;
        esac
        cmp -s "$f" "$work/d" || echo "WARNING: $t did not restore $f"
        out=$(stat -c %s "$work/c")
        mem=$(( (cm > dm ? cm : dm) / 1024 ))
        awk -v n="$(basename "$f")" -v t="$t" -v s="$size" -v o="$out" -v ct="$ct" -v dt="$dt" -v m="$mem" 'BEGIN {
            bpb = s ? 8 * o / s : 0; c = ct > 0 ? s / ct / 1e6 : 0; d = dt > 0 ? s / dt / 1e6 : 0;
            printf "%-26s %-8s %10d %10d %6.3f %8.2f %8.2f %8d\n", substr(n, 1, 26), t, s, o, bpb, c, d, m }'
        total_in[$t]=$(( ${total_in[$t]} + size )); total_out[$t]=$(( ${total_out[$t]} + out ))
        total_ct[$t]=$(awk -v a="${total_ct[$t]}" -v b="$ct" 'BEGIN{print a+b}')
        total_dt[$t]=$(awk -v a="${total_dt[$t]}" -v b="$dt" 'BEGIN{print a+b}')
        [ "$mem" -gt "${peak[$t]}" ] && peak[$t]=$mem
    done
done
echo
for t in "${tools[@]}"; do
    awk -v t="$t" -v s="${total_in[$t]}" -v o="${total_out[$t]}" -v ct="${total_ct[$t]}" -v dt="${total_dt[$t]}" -v m="${peak[$t]}" 'BEGIN {
        printf "%-26s %-8s %10d %10d %6.3f %8.2f %8.2f %8d\n", "TOTAL", t, s, o, 8 * o / s, s / ct / 1e6, s / dt / 1e6, m }'
done
