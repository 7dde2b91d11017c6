#!/usr/bin/env bash
# The golden streams (README.md beside this script) against vrk and the
# reference decoder, and the reference decoder against vrk on the corpus.
# Usage: golden_test.sh SECTION VRK REFERENCE_DECODER GOLDEN_INPUTS [CORPUS]
#   committed   the streams in good/: decode, re-encode, reference decode
#   generated   the inputs of generated.txt, made now: the same by hashes
#   bad         the streams in bad/: vrk stops with its message, no output
#   corpus-N    every corpus file at level N through the reference decoder
set -u
section=$1
VRK=$(realpath "$2")
REF=$(realpath "$3")
INPUTS=$(realpath "$4")
CORPUS=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/vrk-golden-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM  # so that the folder goes on a timeout too
trap 'exit 1' INT TERM
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if eval "$1"; then checks=$((checks + 1)); else fail "$2"; fi; }
# The last line a program wrote to standard error (progress lines included).
last_line() { tr '\r' '\n' <"$1" | grep -v '^ *$' | tail -1; }

# A good stream: both decoders give the plain bytes, and vrk at the
# stream's level writes the stream again.
good_stream() {  # STREAM PLAIN LEVEL NAME
    local stream=$1 plain=$2 level=$3 name=$4
    rm -f "$WORK/out" "$WORK/ref" "$WORK/again"
    "$VRK" d "$stream" "$WORK/out" 2>"$WORK/err"
    check "cmp -s '$WORK/out' '$plain'" "$name: vrk d does not give the plain bytes ($(last_line "$WORK/err"))"
    "$REF" "$stream" "$WORK/ref" 2>"$WORK/err"
    check "cmp -s '$WORK/ref' '$plain'" "$name: the reference decoder does not give the plain bytes ($(last_line "$WORK/err"))"
    "$VRK" "$level" "$plain" "$WORK/again" 2>/dev/null
    check "cmp -s '$WORK/again' '$stream'" "$name: vrk $level writes other bytes than the golden stream"
}

case $section in
committed)
    for stream in "$HERE"/good/*.vrk; do
        file=$(basename "$stream" .vrk)  # NAME.LEVEL
        good_stream "$stream" "$HERE/plain/${file%.*}" "${file##*.}" "$file"
    done
    ;;
generated)
    while read -r name level plain_sha size stream_sha; do
        case $name in "#"* | "") continue ;; esac
        "$INPUTS" "$name" "$WORK/plain"
        got=$(sha256sum <"$WORK/plain" | cut -c1-64)
        if [ "$got" != "$plain_sha" ]; then
            fail "$name: the generator made other bytes ($got)"
            continue
        fi
        rm -f "$WORK/stream"
        "$VRK" "$level" "$WORK/plain" "$WORK/stream" 2>"$WORK/err"
        status=$?
        if [ $status -ne 0 ]; then
            fail "$name at level $level: vrk stopped with status $status ($(last_line "$WORK/err"))"
            continue
        fi
        got="$(stat -c %s "$WORK/stream") $(sha256sum <"$WORK/stream" | cut -c1-64)"
        check "[ '$got' = '$size $stream_sha' ]" "$name at level $level: stream is $got"
        good_stream "$WORK/stream" "$WORK/plain" "$level" "$name.$level"
    done <"$HERE/generated.txt"
    ;;
bad)
    while IFS='|' read -r name message; do
        case $name in "#"* | "") continue ;; esac
        name=$(echo $name)
        message=$(echo $message)
        stream=$HERE/bad/$name.vrk
        rm -f "$WORK/out"
        "$VRK" d "$stream" "$WORK/out" 2>"$WORK/err"
        status=$?
        check "[ $status -eq 1 ] && grep -Fq 'Error: $message!' '$WORK/err'" \
            "$name: vrk d gave status $status and '$(last_line "$WORK/err")', not 'Error: $message!'"
        check "[ ! -e '$WORK/out' ]" "$name: vrk d left an output"
        "$REF" "$stream" "$WORK/out" 2>/dev/null
        status=$?
        check "[ $status -eq 1 ]" "$name: the reference decoder gave status $status"
    done <"$HERE/bad.txt"
    ;;
corpus-*)
    level=${section#corpus-}
    if [ ! -d "$CORPUS" ]; then echo "corpus not found at $CORPUS"; exit 77; fi
    for file in "$CORPUS"/*; do
        [ -f "$file" ] || continue
        rm -f "$WORK/stream" "$WORK/out"
        "$VRK" "$level" "$file" "$WORK/stream" 2>/dev/null
        "$REF" "$WORK/stream" "$WORK/out" 2>"$WORK/err"
        check "cmp -s '$WORK/out' '$file'" "$(basename "$file") at level $level: the reference decoder differs ($(cat "$WORK/err"))"
    done
    ;;
*)
    echo "unknown section $section"
    exit 2
    ;;
esac

echo "$section: $checks checks passed, $failures failed"
[ "$failures" -eq 0 ]
