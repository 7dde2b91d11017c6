#!/usr/bin/env bash
# Builds vrk in Release mode and compares it file by file with 7-Zip's PPMd
# (7zz a -t7z -m0=PPMd -mmt=1) in the same run: sizes, bits per byte, and
# wall and processor time (user + system) to compress and to decompress,
# then the vrk/PPMd ratios per file and over all files.
#
# The tools take turns: each round runs every tool on the file once, in an
# order that rotates from round to round, so drift of the machine's speed
# lands on both sides instead of in the ratio. Each figure is the median of
# the rounds, with its minimum and maximum in the summary. Only the
# compressor runs inside the timer (no shell, no rm).
#
# Usage: bench/compare.sh [--level N] [--runs N] [--others] [file or folder ...]
#   default: level 3, 3 rounds, ../shared/corpus
#   --others   also times xz -9 and zstd -19
#   VRK=path   times that vrk binary instead of building one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=3
runs=3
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
command -v 7zz >/dev/null || { echo "needs 7zz (7-Zip: package 7zip)"; exit 1; }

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

tools=("vrk-$level" ppmd)
[ "$others" = 1 ] && tools+=(xz-9 zstd-19)

# One timed run of a command whose standard output goes to $out: appends
# "wall cpu system peakKiB" to the file $samples. bash's own timer counts
# the child's user + system time to the millisecond; /usr/bin/time (the
# same for every tool) gives the peak resident size.
TIMEFORMAT='%3R %3U %3S'
timed() {
    local samples=$1 out=$2
    shift 2
    { time /usr/bin/time -f "%M" -o "$work/mem" "$@" >"$out" 2>/dev/null; } 2>"$work/time" ||
        { echo "failed: $*" >&2; exit 1; }
    awk -v m="$(cat "$work/mem")" '{ printf "%.3f %.3f %.3f %d\n", $1, $2 + $3, $3, m }' "$work/time" >>"$samples"
}

# The compressed file of a tool.
packed() { if [ "$1" = ppmd ]; then echo "$work/$1.7z"; else echo "$work/$1.c"; fi; }

compress() {
    local t=$1 f=$2 c
    c=$(packed "$t")
    rm -f "$c"
    case $t in
    vrk-*) timed "$work/$t.ct" "$work/stdout" "$VRK" "$level" "$f" "$c" ;;
    ppmd) timed "$work/$t.ct" "$work/stdout" 7zz a -t7z -m0=PPMd -mmt=1 "$c" "$f" ;;
    xz-9) timed "$work/$t.ct" "$c" xz -9 -T1 -c "$f" ;;
    zstd-19) timed "$work/$t.ct" "$c" zstd -q -19 -T1 -c "$f" ;;
    esac
}

decompress() {
    local t=$1 c d=$work/$1.d
    c=$(packed "$t")
    rm -f "$d"
    case $t in
    vrk-*) timed "$work/$t.dt" "$work/stdout" "$VRK" d "$c" "$d" ;;
    ppmd) timed "$work/$t.dt" "$d" 7zz e -so "$c" ;;
    xz-9) timed "$work/$t.dt" "$d" xz -d -T1 -c "$c" ;;
    zstd-19) timed "$work/$t.dt" "$d" zstd -q -d -c "$c" ;;
    esac
}

# Median of column $2 of file $1 (the lower middle for an even count).
median() { sort -n -k"$2","$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
column_max() { awk -v k="$2" 'NR == 1 || $k > m { m = $k } END { print m }' "$1"; }
add() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

# Per-tool totals of the per-file medians: output bytes, then for each
# direction wall, cpu and system seconds.
declare -A out_sum cw cc cs dw dc ds
for t in "${tools[@]}"; do out_sum[$t]=0; cw[$t]=0; cc[$t]=0; cs[$t]=0; dw[$t]=0; dc[$t]=0; ds[$t]=0; done
# Every round's whole-corpus sums per tool, for the spread of the totals.
declare -A round_sum
total_in=0
vrk=vrk-$level
echo "median of $runs interleaved rounds; cpu = user + system; ratios are $vrk / ppmd"
printf "%-24s %-8s %10s %10s %6s %7s %7s %7s %7s %7s %7s %7s\n" file tool input output bpb \
    "c wall" "c cpu" "d wall" "d cpu" peakMiB "c cpu/" "d cpu/"
for f in "${files[@]}"; do
    size=$(stat -c %s "$f")
    total_in=$((total_in + size))
    for t in "${tools[@]}"; do rm -f "$work/$t.ct" "$work/$t.dt"; done
    n=${#tools[@]}
    for ((r = 0; r < runs; r++)); do
        for ((i = 0; i < n; i++)); do
            t=${tools[$(((i + r) % n))]}
            compress "$t" "$f"
            decompress "$t"
            cmp -s "$f" "$work/$t.d" || echo "WARNING: $t did not restore $f"
            for dir in ct dt; do
                key=$t.$dir.$r
                round_sum[$key]=$(add "${round_sum[$key]:-0}" "$(tail -n 1 "$work/$t.$dir" | awk '{ print $2 }')")
            done
        done
    done
    declare -A row
    for t in "${tools[@]}"; do
        out=$(stat -c %s "$(packed "$t")")
        out_sum[$t]=$((${out_sum[$t]} + out))
        for k in 1 2 3; do row[$t.ct.$k]=$(median "$work/$t.ct" $k); row[$t.dt.$k]=$(median "$work/$t.dt" $k); done
        cw[$t]=$(add "${cw[$t]}" "${row[$t.ct.1]}"); cc[$t]=$(add "${cc[$t]}" "${row[$t.ct.2]}"); cs[$t]=$(add "${cs[$t]}" "${row[$t.ct.3]}")
        dw[$t]=$(add "${dw[$t]}" "${row[$t.dt.1]}"); dc[$t]=$(add "${dc[$t]}" "${row[$t.dt.2]}"); ds[$t]=$(add "${ds[$t]}" "${row[$t.dt.3]}")
        mem=$(( $(cat "$work/$t.ct" "$work/$t.dt" | awk '$4 > m { m = $4 } END { print m }') / 1024 ))
        awk -v n="$(basename "$f")" -v t="$t" -v s="$size" -v o="$out" -v m="$mem" \
            -v a="${row[$t.ct.1]}" -v c="${row[$t.ct.2]}" -v b="${row[$t.dt.1]}" -v d="${row[$t.dt.2]}" \
            -v vc="${row[$vrk.ct.2]}" -v vd="${row[$vrk.dt.2]}" 'BEGIN {
            r1 = ""; r2 = "";
            if (t == "ppmd") { r1 = c > 0 ? sprintf("%.2f", vc / c) : "-"; r2 = d > 0 ? sprintf("%.2f", vd / d) : "-" }
            printf "%-24s %-8s %10d %10d %6.3f %7.3f %7.3f %7.3f %7.3f %7d %7s %7s\n",
                substr(n, 1, 24), t, s, o, s ? 8 * o / s : 0, a, c, b, d, m, r1, r2 }'
    done
done
echo
printf "%-24s %-8s %10s %10s %6s %7s %7s %7s %7s\n" "TOTAL (sum of medians)" tool input output bpb "c wall" "c cpu" "d wall" "d cpu"
for t in "${tools[@]}"; do
    awk -v t="$t" -v s="$total_in" -v o="${out_sum[$t]}" -v a="${cw[$t]}" -v c="${cc[$t]}" -v b="${dw[$t]}" -v d="${dc[$t]}" \
        'BEGIN { printf "%-24s %-8s %10d %10d %6.3f %7.3f %7.3f %7.3f %7.3f\n", "", t, s, o, 8 * o / s, a, c, b, d }'
done
for t in "${tools[@]}"; do
    # Spread of the whole-corpus cpu over the rounds.
    for dir in ct dt; do
        for ((r = 0; r < runs; r++)); do echo "${round_sum[$t.$dir.$r]}"; done | sort -n >"$work/spread.$dir"
    done
    awk -v t="$t" -v c="${cc[$t]}" -v d="${dc[$t]}" -v s1="${cs[$t]}" -v s2="${ds[$t]}" \
        -v cmin="$(head -n 1 "$work/spread.ct")" -v cmax="$(tail -n 1 "$work/spread.ct")" \
        -v dmin="$(head -n 1 "$work/spread.dt")" -v dmax="$(tail -n 1 "$work/spread.dt")" 'BEGIN {
        printf "%-8s cpu per round: compress %.3f-%.3f, decompress %.3f-%.3f; system share %.0f%% / %.0f%%\n",
            t, cmin, cmax, dmin, dmax, (c > 0 ? 100 * s1 / c : 0), (d > 0 ? 100 * s2 / d : 0) }'
done
awk -v vcw="${cw[$vrk]}" -v vc="${cc[$vrk]}" -v vdw="${dw[$vrk]}" -v vd="${dc[$vrk]}" \
    -v pcw="${cw[ppmd]}" -v pc="${cc[ppmd]}" -v pdw="${dw[ppmd]}" -v pd="${dc[ppmd]}" \
    -v vo="${out_sum[$vrk]}" -v po="${out_sum[ppmd]}" 'BEGIN {
    printf "vrk/PPMd: compress wall %.2fx cpu %.2fx, decompress wall %.2fx cpu %.2fx, size %.3fx\n",
        vcw / pcw, vc / pc, vdw / pdw, vd / pd, vo / po }'
