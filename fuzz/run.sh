#!/usr/bin/env bash
# Runs each fuzzer for a while, starting from seeds made now: small valid
# streams for decode_fuzz, real and synthetic blocks for unfilter_fuzz, the
# golden inputs (tests/golden/plain) at levels 0, 3 and 7 for round_trip_fuzz.
# Slices of the corpus files are used when the corpus is there; nothing of
# it is copied into the project.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [CORPUS_DIR] [KEEP_DIR]
#   BUILD_DIR: configured with -DVRK_BUILD_FUZZ=ON (clang), targets built.
#   KEEP_DIR: where the grown corpora and any crash inputs stay (default: a
#   fresh folder under /tmp, printed at the end).
# Exit status 1 when a fuzzer found a crash, a leak or undefined behaviour.
set -uo pipefail
build=$(realpath "$1")
seconds=$2
corpus=${3:-}
keep=${4:-$(mktemp -d /tmp/vrk-fuzz-XXXXXX)}
mkdir -p "$keep"
vrk=$build/compressor/vrk
for program in "$build/fuzz/decode_fuzz" "$build/fuzz/unfilter_fuzz" "$build/fuzz/unfilter_seeds" \
    "$build/fuzz/round_trip_fuzz" "$vrk"; do
    [ -x "$program" ] || { echo "missing $program: build the fuzz targets first"; exit 2; }
done
[ -n "$corpus" ] && [ ! -d "$corpus" ] && { echo "no corpus at $corpus: synthetic seeds only"; corpus=""; }

# decode_fuzz takes streams of up to 600 bytes and decodes them at level 0.
seeds=$keep/decode-seeds
mkdir -p "$seeds" "$keep/decode" "$keep/unfilter"
make_stream() {  # NAME: compresses standard input into a seed if small enough
    "$vrk" 0 : "$seeds/$1" 2>/dev/null
    [ "$(stat -c %s "$seeds/$1")" -le 600 ] || rm -f "$seeds/$1"
}
seq 1 60 | make_stream numbers
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' | make_stream run
head -c 200 /dev/zero | make_stream zeros
: | make_stream empty
if [ -n "$corpus" ]; then
    for file in book1 paper2 geo obj1 pic kennedy.xls strace progc drascula-track3-20s.wav kodim23.bmp; do
        [ -f "$corpus/$file" ] || continue
        for offset in 1 30001; do
            tail -c +"$offset" "$corpus/$file" | head -c 500 | make_stream "$file@$offset"
        done
    done
fi
mkdir -p "$keep/unfilter-seeds"
"$build/fuzz/unfilter_seeds" "$keep/unfilter-seeds" ${corpus:+"$corpus"} >/dev/null || exit 2

# round_trip_fuzz: a level byte, then the input.
mkdir -p "$keep/round_trip" "$keep/round_trip-seeds"
for file in "$(dirname "$0")"/../tests/golden/plain/*; do
    for level in 0 3 7; do
        { printf "\\$level"; cat "$file"; } >"$keep/round_trip-seeds/$(basename "$file").$level"
    done
done

status=0
for target in decode unfilter round_trip; do
    log=$keep/$target.log
    # Standard error of the target is closed (decode_fuzz prints a memory
    # line per input); libFuzzer and the sanitizers report on their own copy.
    # The round trip frees its streams' buffers at every run: a small
    # quarantine keeps freed memory from filling the memory limit.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32 \
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=2 \
        -artifact_prefix="$keep/$target-" "$keep/$target" "$keep/$target-seeds" >"$log" 2>&1
    result=$?
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$target: $runs runs, $speed per second; ${done_line:-no final line}"
    if [ $result -ne 0 ]; then
        status=1
        echo "$target: FOUND A FAULT (status $result); input and log in $keep"
        grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
    fi
done
echo "corpora, logs and any crash inputs: $keep"
exit $status
