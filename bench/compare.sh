#!/usr/bin/env bash
# Builds vrk in Release mode and compares it file by file with 7-Zip's PPMd
# (7zz a -t7z -m0=PPMd -mmt=1) in the same run: sizes, bits per byte, and
# processor time (user + system, best of several runs) to compress and to
# decompress, then the vrk/PPMd time ratios per file and over all files.
# Usage: bench/compare.sh [--level N] [--runs N] [--others] [file or folder ...]
#   default: level 3, best of 2 runs, ../shared/corpus
#   --others   also times xz -9 and zstd -19
#   VRK=path   times that vrk binary instead of building one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=3
runs=2
others=0
while [ $# -gt 0 ]; do
    case $1 in
    --level) level=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --others) others=1; shift ;;
    *) break ;;
    esac
done
[ $# -eq 0 ] && set -- "$root/../shared/corpus"

if [ -z "${VRK:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$root/build-bench" --target vrk -j2 >/dev/null
    VRK="$root/build-bench/compressor/vrk"
fi
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (package time)"; exit 1; }
command -v 7zz >/dev/null || { echo "needs 7zz (7-Zip)"; exit 1; }

files=()
for arg in "$@"; do
    if [ -d "$arg" ]; then
        while IFS= read -r f; do files+=("$f"); done < <(find "$arg" -maxdepth 1 -type f ! -name README.md | sort)
    else
        files+=("$arg")
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command $runs times; prints the least processor seconds (user +
# system, from the shell's own millisecond accounting of the child), the
# peak resident KiB and the system seconds of that run. (System time is
# mostly the kernel clearing fresh pages: from about 79 KB of input on at
# level 3, the model's tables are touched whole.)
TIMEFORMAT='%3U %3S'
measure() {
    local best="" kib=0 sys=0 i cpu mem
    for ((i = 0; i < runs; i++)); do
        { time /usr/bin/time -f "%M" -o "$work/mem" "$@" >/dev/null 2>&1; } 2>"$work/time" ||
            { echo "failed: $*" >&2; exit 1; }
        cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$work/time")
        mem=$(cat "$work/mem")
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$cpu
            kib=$mem
            sys=$(awk '{ print $2 }' "$work/time")
        fi
    done
    echo "$best $kib $sys"
}

tools=("vrk-$level" ppmd)
[ "$others" = 1 ] && tools+=(xz-9 zstd-19)

compress() {
    case $1 in
    vrk-*) measure "$VRK" "$level" "$2" "$work/c" ;;
    ppmd) measure sh -c "rm -f '$work/c.7z' && 7zz a -t7z -m0=PPMd -mmt=1 '$work/c.7z' '$2'" ;;
    xz-9) measure sh -c "xz -9 -T1 -c '$2' > '$work/c'" ;;
    zstd-19) measure sh -c "zstd -q -19 -T1 -c '$2' > '$work/c'" ;;
    esac
}

decompress() {
    case $1 in
    vrk-*) measure "$VRK" d "$work/c" "$work/d" ;;
    ppmd) measure sh -c "7zz e -so '$work/c.7z' > '$work/d'" ;;
    xz-9) measure sh -c "xz -d -T1 -c '$work/c' > '$work/d'" ;;
    zstd-19) measure sh -c "zstd -q -d -c '$work/c' > '$work/d'" ;;
    esac
}

# Seconds are decimals: the shell's own arithmetic is integer only.
add() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

declare -A total_out total_ct total_dt total_cs total_ds
for t in "${tools[@]}"; do total_out[$t]=0; total_ct[$t]=0; total_dt[$t]=0; total_cs[$t]=0; total_ds[$t]=0; done
total_in=0
echo "processor seconds (user + system), best of $runs; ratios are vrk-$level / ppmd"
printf "%-26s %-8s %10s %10s %6s %8s %8s %8s %7s %7s\n" file tool input output bpb "c cpu" "d cpu" "peakMiB" "c ratio" "d ratio"
for f in "${files[@]}"; do
    size=$(stat -c %s "$f")
    total_in=$((total_in + size))
    declare -A ct dt
    for t in "${tools[@]}"; do
        read -r ct[$t] cm cs < <(compress "$t" "$f")
        out=$(stat -c %s "$work/c"$([ "$t" = ppmd ] && echo .7z))
        read -r dt[$t] dm ds < <(decompress "$t")
        total_cs[$t]=$(add "${total_cs[$t]}" "$cs")
        total_ds[$t]=$(add "${total_ds[$t]}" "$ds")
        cmp -s "$f" "$work/d" || echo "WARNING: $t did not restore $f"
        mem=$(( (cm > dm ? cm : dm) / 1024 ))
        total_out[$t]=$((${total_out[$t]} + out))
        total_ct[$t]=$(add "${total_ct[$t]}" "${ct[$t]}")
        total_dt[$t]=$(add "${total_dt[$t]}" "${dt[$t]}")
        awk -v n="$(basename "$f")" -v t="$t" -v s="$size" -v o="$out" -v c="${ct[$t]}" -v d="${dt[$t]}" -v m="$mem" \
            -v vc="${ct[vrk-$level]}" -v vd="${dt[vrk-$level]}" 'BEGIN {
            r1 = ""; r2 = "";
            if (t == "ppmd") { r1 = c > 0 ? sprintf("%.2f", vc / c) : "-"; r2 = d > 0 ? sprintf("%.2f", vd / d) : "-" }
            printf "%-26s %-8s %10d %10d %6.3f %8.3f %8.3f %8d %7s %7s\n", substr(n, 1, 26), t, s, o, s ? 8 * o / s : 0, c, d, m, r1, r2 }'
    done
done
echo
for t in "${tools[@]}"; do
    awk -v t="$t" -v s="$total_in" -v o="${total_out[$t]}" -v c="${total_ct[$t]}" -v d="${total_dt[$t]}" \
        'BEGIN { printf "%-26s %-8s %10d %10d %6.3f %8.3f %8.3f\n", "TOTAL", t, s, o, 8 * o / s, c, d }'
done
for t in "${tools[@]}"; do
    awk -v t="$t" -v c="${total_ct[$t]}" -v d="${total_dt[$t]}" -v cs="${total_cs[$t]}" -v ds="${total_ds[$t]}" 'BEGIN {
        cp = c > 0 ? 100 * cs / c : 0
        dp = d > 0 ? 100 * ds / d : 0
        printf "%-8s system seconds: compress %.3f (%.0f%%), decompress %.3f (%.0f%%)\n", t, cs, cp, ds, dp }'
done
awk -v vc="${total_ct[vrk-$level]}" -v vd="${total_dt[vrk-$level]}" -v pc="${total_ct[ppmd]}" -v pd="${total_dt[ppmd]}" \
    -v vo="${total_out[vrk-$level]}" -v po="${total_out[ppmd]}" 'BEGIN {
    printf "vrk/PPMd: compress CPU %.2fx, decompress CPU %.2fx, size %.3fx\n", vc / pc, vd / pd, vo / po }'
