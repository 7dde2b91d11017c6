#!/usr/bin/env bash
# End-to-end checks of the built vrk program on real files.
# Usage: vrk_e2e.sh <section> <path to vrk> <corpus dir>
set -u
section=$1
VRK=$(realpath "$2")
CORPUS=$3
WORK=$(mktemp -d /tmp/vrk-e2e-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
checks=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { checks=$((checks + 1)); }
expect() { if eval "$1"; then pass; else fail "$2"; fi; }

# Compresses at a level and decompresses, then compares.
round_trip() {
    local file=$1 level=$2 name
    name=$(basename "$file")
    if ! "$VRK" "$level" "$file" "$WORK/$name.vrk" 2>"$WORK/err"; then
        fail "compress $name at level $level: $(cat "$WORK/err")"; return
    fi
    if ! "$VRK" d "$WORK/$name.vrk" "$WORK/$name.out" 2>"$WORK/err"; then
        fail "decompress $name at level $level: $(cat "$WORK/err")"; return
    fi
    expect "cmp -s '$file' '$WORK/$name.out'" "$name differs after a round trip at level $level"
    rm -f "$WORK/$name.vrk" "$WORK/$name.out"
}

need_corpus() {
    if [ ! -d "$CORPUS" ]; then echo "corpus not found at $CORPUS"; exit 77; fi
}

case $section in
corpus-level0 | corpus-level3)
    need_corpus
    level=${section#corpus-level}
    for f in "$CORPUS"/*; do
        [ -f "$f" ] && round_trip "$f" "$level"
    done
    ;;
corpus-level7)
    need_corpus
    round_trip "$CORPUS/book1" 7
    "$VRK" 7 "$CORPUS/paper1" "$WORK/p.vrk" 2>"$WORK/err"
    expect "grep -q 'Allocated 1300 MiB of memory.' '$WORK/err'" "level 7 reports 1300 MiB"
    ;;
format-pins)
    # The exact bytes written for corpus files: any drift of the format shows.
    need_corpus
    while read -r level name size digest; do
        case $level in "#"* | "") continue ;; esac
        "$VRK" "$level" "$CORPUS/$name" "$WORK/pin.vrk" 2>/dev/null
        got_size=$(stat -c %s "$WORK/pin.vrk")
        got_digest=$(sha256sum "$WORK/pin.vrk" | cut -c1-64)
        expect "[ '$got_size $got_digest' = '$size $digest' ]" "$name at level $level: got $got_size bytes $got_digest"
    done <"$(dirname "$0")/fixtures/format_pins.txt"
    ;;
sizes)
    # Block boundaries: empty, one byte, around one block, exactly 1 MiB.
    for size in 0 1 127 128 65535 65536 65537 131072 1048576; do
        head -c "$size" /dev/urandom >"$WORK/random-$size"
        round_trip "$WORK/random-$size" 3
        yes "line of text $size" | head -c "$size" >"$WORK/text-$size"
        round_trip "$WORK/text-$size" 0
    done
    "$VRK" "$WORK/text-1048576" "$WORK/mib.vrk" 2>"$WORK/err"
    lines=$(tr -cd '\r' <"$WORK/err" | wc -c)
    # Each progress line starts with two carriage returns: after block 16,
    # after the empty block 17, and the final line.
    expect "[ $lines -eq 6 ]" "1 MiB input writes three progress lines (saw $((lines / 2)))"
    ;;
pipes)
    src="$WORK/src"
    head -c 300000 /dev/urandom >"$src"
    cat "$CORPUS/paper1" "$CORPUS/paper2" >>"$src" 2>/dev/null || true
    # Standard input delivered in small pieces must still give whole blocks.
    (for i in 1 2 3 4 5 6; do dd if="$src" bs=1000 skip=$((i * 61 - 61)) count=61 status=none; sleep 0.05; done
     dd if="$src" bs=1000 skip=366 status=none) | "$VRK" : : >"$WORK/piped.vrk" 2>/dev/null
    "$VRK" "$src" "$WORK/file.vrk" 2>/dev/null
    expect "cmp -s '$WORK/piped.vrk' '$WORK/file.vrk'" "compressing through pipes gives the same stream as from a file"
    "$VRK" d : : <"$WORK/piped.vrk" >"$WORK/piped.out" 2>/dev/null
    expect "cmp -s '$src' '$WORK/piped.out'" "decompressing through pipes restores the input"
    "$VRK" d :x "$WORK/named.out" <"$WORK/file.vrk" 2>/dev/null
    expect "cmp -s '$src' '$WORK/named.out'" "':x' selects standard input"
    ;;
cli)
    "$VRK" >/dev/null 2>"$WORK/err"; status=$?
    expect "[ $status -eq 0 ]" "no arguments: usage with status 0 (got $status)"
    expect "grep -q 'Usage:' '$WORK/err'" "no arguments shows the usage text"
    expect "grep -q '^VRKx 1.26b (' '$WORK/err'" "banner"
    for args in "onlyone" "9 a b" "-d a b" "d x a b"; do
        # shellcheck disable=SC2086
        "$VRK" $args >/dev/null 2>"$WORK/err"; status=$?
        expect "[ $status -eq 2 ]" "'$args': usage with status 2 (got $status)"
        expect "grep -q 'Usage:' '$WORK/err'" "'$args' shows the usage text"
    done
    printf 'hello hello hello\n' >"$WORK/in"
    "$VRK" 5 3 "$WORK/in" "$WORK/a" 2>/dev/null
    "$VRK" 3 "$WORK/in" "$WORK/b" 2>/dev/null
    expect "cmp -s '$WORK/a' '$WORK/b'" "the last level digit wins"
    "$VRK" 7zip d "$WORK/a" "$WORK/c" 2>/dev/null
    expect "cmp -s '$WORK/in' '$WORK/c'" "a digit before d does not stop decompression"
    ;;
errors)
    "$VRK" "$WORK/missing" "$WORK/out" 2>"$WORK/err"; status=$?
    expect "[ $status -eq 1 ]" "missing input: status 1 (got $status)"
    expect "grep -q 'Error: Cannot read/write file!' '$WORK/err'" "missing input message"
    expect "[ ! -e '$WORK/out' ]" "missing input creates no output"

    printf 'precious data\n' >"$WORK/same"
    cp "$WORK/same" "$WORK/same.bak"
    ln -s "$WORK/same" "$WORK/link"
    for pair in "same same" "same link" "same ./same"; do
        set -- $pair
        (cd "$WORK" && "$VRK" "$1" "$2" 2>"$WORK/err"); status=$?
        expect "[ $status -eq 1 ]" "'$pair': same file refused with status 1 (got $status)"
        expect "grep -q '^Error: .*same file!' '$WORK/err'" "'$pair': message"
        expect "cmp -s '$WORK/same' '$WORK/same.bak'" "'$pair': input untouched"
    done
    "$VRK" "$WORK/same" "$WORK/same.vrk" 2>/dev/null
    cp "$WORK/same.vrk" "$WORK/same.vrk.bak"
    "$VRK" d "$WORK/same.vrk" "$WORK/same.vrk" 2>/dev/null; status=$?
    expect "[ $status -eq 1 ] && cmp -s '$WORK/same.vrk' '$WORK/same.vrk.bak'" "decompressing onto the input is refused"

    # A full disk (on a device node of our own) is in vrk_safety_e2e.sh.
    head -c 200000 /dev/urandom >"$WORK/big"
    # A closed pipe on standard output ends the run quietly, as it ends cat.
    "$VRK" "$WORK/big" : 2>"$WORK/err" | head -c 10 >/dev/null; status=${PIPESTATUS[0]}
    expect "[ $status -eq 141 ] && ! grep -q 'Error' '$WORK/err'" "closed pipe: status 141, no message (got $status)"

    # An interrupted run leaves no partial output behind.
    head -c 6000000 /dev/urandom >"$WORK/long"
    before=$(ls -A "$WORK")
    "$VRK" "$WORK/long" "$WORK/long.vrk" 2>/dev/null &
    pid=$!
    # The output is on its way once its temporary file shows.
    for _ in $(seq 250); do [ "$(ls -A "$WORK")" != "$before" ] && break; sleep 0.02; done
    kill -TERM $pid; wait $pid; status=$?
    expect "[ $status -eq 143 ] && [ \"\$(ls -A '$WORK')\" = \"\$before\" ]" "interrupted run: nothing left behind (status $status)"

    "$VRK" "$WORK" "$WORK/dir.vrk" 2>"$WORK/err"; status=$?
    expect "[ $status -eq 1 ] && [ ! -e '$WORK/dir.vrk' ]" "a folder as input is an error, no output left"

    "$VRK" "$CORPUS/book1" "$WORK/book1.vrk" 2>/dev/null || head -c 100000 /dev/urandom >"$WORK/book1.vrk"
    size=$(stat -c %s "$WORK/book1.vrk")
    head -c $((size / 3)) "$WORK/book1.vrk" >"$WORK/cut.vrk"
    "$VRK" d "$WORK/cut.vrk" "$WORK/cut.out" 2>"$WORK/err"; status=$?
    expect "[ $status -eq 1 ]" "truncated input: status 1 (got $status)"
    expect "grep -q 'Error: Unexpected end of compressed data!' '$WORK/err'" "truncated input message"
    expect "[ ! -e '$WORK/cut.out' ]" "truncated input leaves no partial output"
    : >"$WORK/empty.vrk"
    "$VRK" d "$WORK/empty.vrk" "$WORK/empty.out" 2>/dev/null; status=$?
    expect "[ $status -eq 1 ] && [ ! -e '$WORK/empty.out' ]" "an empty compressed file is an error"
    ;;
cuts)
    # Every cut of 1 to 8 bytes from the end of a stream is refused, naming
    # the input, before any line of figures claims the output; bytes
    # appended to a whole stream are ignored.
    : >"$WORK/empty"
    printf 'x' >"$WORK/one-byte"
    seq 1 3000 >"$WORK/text"
    head -c 3000 /dev/urandom >"$WORK/binary"
    for level in 0 1 2 3 4 5 6 7; do
        for input in empty one-byte text binary; do
            "$VRK" "$level" "$WORK/$input" "$WORK/whole.vrk" 2>/dev/null
            size=$(stat -c %s "$WORK/whole.vrk")
            for cut in 1 2 3 4 5 6 7 8; do
                [ "$cut" -lt "$size" ] || continue
                head -c $((size - cut)) "$WORK/whole.vrk" >"$WORK/cut.vrk"
                "$VRK" d "$WORK/cut.vrk" "$WORK/cut.out" 2>"$WORK/err"; status=$?
                expect "[ $status -eq 1 ] && [ ! -e '$WORK/cut.out' ]" "$input at level $level cut by $cut: refused (status $status)"
                expect "tr '\\r' '\\n' <'$WORK/err' | grep -A1 '^vrk: $WORK/cut.vrk: ' | grep -q '^Error: Unexpected end of compressed data!\$'" \
                    "$input at level $level cut by $cut: the input named before the error"
                rm -f "$WORK/cut.out"
            done
            cat "$WORK/whole.vrk" - <<<"appended" >"$WORK/longer.vrk"
            "$VRK" d "$WORK/longer.vrk" "$WORK/longer.out" 2>/dev/null; status=$?
            expect "[ $status -eq 0 ] && cmp -s '$WORK/$input' '$WORK/longer.out'" "$input at level $level: appended bytes ignored"
            rm -f "$WORK/longer.out"
        done
    done
    # A long stream cut short: the progress lines claim only whole MiB
    # written so far, never the final figures.
    seq 1 600000 >"$WORK/long"
    "$VRK" 0 "$WORK/long" "$WORK/long.vrk" 2>/dev/null
    head -c $(($(stat -c %s "$WORK/long.vrk") - 1)) "$WORK/long.vrk" >"$WORK/cut.vrk"
    "$VRK" d "$WORK/cut.vrk" "$WORK/cut.out" 2>"$WORK/err"
    claims=$(tr '\r' '\n' <"$WORK/err" | sed -n 's/.*KiB -> *\([0-9.]*\) KiB.*/\1/p' | sort -u | tr '\n' ' ')
    expect "[ '$claims' = '1024.00 2048.00 3072.00 ' ]" "cut long stream: progress claims whole MiB written only (got $claims)"
    ;;
terminal)
    # One Ctrl-D on a terminal ends the input.
    if ! python3 -c 'import os, pty; os.close(pty.openpty()[0])' 2>/dev/null; then
        echo "no pseudo-terminal here"; exit 77
    fi
    python3 - "$VRK" "$WORK/typed.vrk" <<'PYTHON' >"$WORK/pty.log" 2>&1; status=$?
import os, pty, select, sys, time
vrk, out = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execv(vrk, [vrk, "0", ":", out])
def drain(seconds):
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                os.read(fd, 4096)
            except OSError:
                return
drain(0.5)
os.write(fd, b"typed text\n")
drain(0.2)
os.write(fd, b"\x04")
end = time.time() + 10
while time.time() < end:
    drain(0.05)
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        sys.exit(os.waitstatus_to_exitcode(status))
os.kill(pid, 9)
os.waitpid(pid, 0)
print("still reading after one end of file")
sys.exit(3)
PYTHON
    expect "[ $status -eq 0 ]" "one Ctrl-D ends the input on a terminal (status $status: $(tail -1 "$WORK/pty.log"))"
    "$VRK" d "$WORK/typed.vrk" "$WORK/typed" 2>/dev/null
    expect "[ \"\$(cat '$WORK/typed' 2>/dev/null)\" = 'typed text' ]" "what was typed is the input"
    ;;
memory)
    # Each level's round trip fits in its memory figure plus 64 MiB of
    # address space, on a stream that the decoder starts on its small tables
    # and that outgrows them (a small compressed file that expands far).
    if grep -qa __asan_init "$VRK"; then echo "the sanitizer reserves its own address space"; exit 77; fi
    head -c 1024 /dev/urandom >"$WORK/kilo"
    for _ in $(seq 1400); do cat "$WORK/kilo"; done >"$WORK/repeated"
    for level in 0 1 2 3 4 5 6 7; do
        "$VRK" "$level" "$WORK/repeated" "$WORK/r.vrk" 2>"$WORK/err"
        figure=$(sed -n 's/.*Allocated \([0-9]*\) MiB.*/\1/p' "$WORK/err")
        limit=$(((figure + 64) * 1024))
        (ulimit -v $limit; exec "$VRK" "$level" "$WORK/repeated" "$WORK/r.vrk") 2>"$WORK/err"; status=$?
        expect "[ $status -eq 0 ]" "level $level compresses within $figure + 64 MiB (status $status: $(tail -1 "$WORK/err"))"
        (ulimit -v $limit; exec "$VRK" d "$WORK/r.vrk" "$WORK/r.out") 2>"$WORK/err"; status=$?
        expect "[ $status -eq 0 ] && cmp -s '$WORK/repeated' '$WORK/r.out'" \
            "level $level decompresses within $figure + 64 MiB (status $status: $(tail -1 "$WORK/err"))"
        rm -f "$WORK/r.out"
    done
    ;;
*)
    echo "unknown section $section"; exit 2 ;;
esac

echo "$section: $checks passed, $failures failed"
[ "$failures" -eq 0 ]
