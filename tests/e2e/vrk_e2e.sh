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

# on_terminal OUT COMMAND: runs the shell command on a new pseudo-terminal
# (standard input, output and error, unless it redirects them) and keeps
# what the terminal showed in OUT; the status is the command's. The command
# sees VRK and WORK.
export VRK WORK
have_terminal() { SHELL=/bin/bash script -qec true /dev/null </dev/null >/dev/null 2>&1; }
on_terminal() { SHELL=/bin/bash script -qec "$2" /dev/null </dev/null >"$1" 2>&1; }
# What a terminal showed, one line per line: carriage returns become '#'.
shown() { tr -d '\0' <"$1" | tr '\r' '#'; }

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
    "$VRK" onlyone >/dev/null 2>"$WORK/err"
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
filter)
    # vrk as tar's compressor: "tar -I vrk" runs "vrk" to compress and
    # "vrk -d" to list and extract; "tar -I 'vrk -5'" runs "vrk -5" and
    # "vrk -5 -d".
    mkdir -p "$WORK/bin" "$WORK/tree/photos/sub dir" "$WORK/tree/out"
    ln -s "$VRK" "$WORK/bin/vrk"
    seq 1 50000 >"$WORK/tree/photos/numbers.txt"
    head -c 150000 /dev/urandom >"$WORK/tree/photos/sub dir/random.bin"
    : >"$WORK/tree/photos/empty"
    for filter in "vrk" "vrk -5" "vrk -0" "vrk -7"; do
        rm -rf "$WORK/tree/out/photos" "$WORK/tree/x.tar.vrk"
        (cd "$WORK/tree" && PATH="$WORK/bin:$PATH" tar -I "$filter" -cf x.tar.vrk photos 2>"$WORK/err"); status=$?
        expect "[ $status -eq 0 ] && [ -s '$WORK/tree/x.tar.vrk' ] && [ ! -s '$WORK/err' ]" \
            "tar -I '$filter' -cf: status $status, $(head -c 200 "$WORK/err")"
        (cd "$WORK/tree" && PATH="$WORK/bin:$PATH" tar -I "$filter" -tf x.tar.vrk >"$WORK/listing" 2>"$WORK/err"); status=$?
        expect "[ $status -eq 0 ] && grep -qx 'photos/sub dir/random.bin' '$WORK/listing' && [ ! -s '$WORK/err' ]" \
            "tar -I '$filter' -tf: status $status, $(head -c 200 "$WORK/err")"
        (cd "$WORK/tree/out" && PATH="$WORK/bin:$PATH" tar -I "$filter" -xf ../x.tar.vrk 2>"$WORK/err"); status=$?
        expect "[ $status -eq 0 ] && diff -r '$WORK/tree/photos' '$WORK/tree/out/photos' >/dev/null" \
            "tar -I '$filter' -xf restores the folder: status $status, $(head -c 200 "$WORK/err")"
    done
    # The filter writes the same stream as the classic command line.
    "$VRK" d "$WORK/tree/x.tar.vrk" "$WORK/x.tar" 2>/dev/null
    expect "tar tf '$WORK/x.tar' >/dev/null 2>&1" "'vrk d' reads what 'tar -I' wrote"

    # Filter forms: ARGUMENTS|INPUT|STATUS|STANDARD OUTPUT|STANDARD ERROR.
    # INPUT: plain (text), packed-N (the plain text compressed at level N
    # by "vrk N in out"), cut (a stream cut short). STANDARD OUTPUT: the
    # file it must equal, "none" or "any". STANDARD ERROR: "empty", "usage",
    # the whole of it, or "~" and one of its lines.
    seq 1 40000 | sed 's/$/ some text/' >"$WORK/plain"
    for level in 0 1 2 3 4 5 6 7; do "$VRK" "$level" "$WORK/plain" "$WORK/packed-$level" 2>/dev/null; done
    head -c $(($(stat -c %s "$WORK/packed-3") / 2)) "$WORK/packed-3" >"$WORK/cut"
    mkdir "$WORK/cwd"
    while IFS='|' read -r args input want_status want_out want_err; do
        case $args in "#"* | "") continue ;; esac
        [ "$args" = "(none)" ] && args=""
        # shellcheck disable=SC2086
        (cd "$WORK/cwd" && "$VRK" $args <"$WORK/$input" >"$WORK/out" 2>"$WORK/err"); status=$?
        expect "[ $status -eq $want_status ]" "'$args' < $input: status $want_status (got $status)"
        case $want_out in
        none) expect "[ ! -s '$WORK/out' ]" "'$args' < $input: nothing on standard output" ;;
        any) ;;
        *) expect "cmp -s '$WORK/out' '$WORK/$want_out'" "'$args' < $input: standard output is $want_out" ;;
        esac
        case $want_err in
        empty) expect "[ ! -s '$WORK/err' ]" "'$args' < $input: nothing on standard error" ;;
        usage) expect "grep -q '^Usage:' '$WORK/err'" "'$args' < $input: the usage text" ;;
        "~"*) expect "grep -qx '${want_err#"~"}' '$WORK/err'" "'$args' < $input: says '${want_err#"~"}'" ;;
        *) expect "[ \"\$(cat '$WORK/err')\" = '$want_err' ]" "'$args' < $input: says '$want_err' alone ($(head -c 200 "$WORK/err"))" ;;
        esac
        expect "[ -z \"\$(ls -A '$WORK/cwd')\" ]" "'$args' < $input: no file is created"
    done <<'CASES'
(none)|plain|0|packed-3|empty
-0|plain|0|packed-0|empty
-1|plain|0|packed-1|empty
-2|plain|0|packed-2|empty
-3|plain|0|packed-3|empty
-4|plain|0|packed-4|empty
-5|plain|0|packed-5|empty
-6|plain|0|packed-6|empty
-7|plain|0|packed-7|empty
-d|packed-3|0|plain|empty
-d|packed-7|0|plain|empty
-5 -d|packed-0|0|plain|empty
-7 -d|packed-5|0|plain|empty
-d|cut|1|any|~Error: Unexpected end of compressed data!
# Not filter forms: what they meant before.
-8|plain|2|none|usage
-5 -d -d|plain|2|none|usage
-d -5|plain|1|none|~vrk: -d: No such file or directory
CASES
    # tar appends -d to the classic form too; that stays a usage error and
    # writes no file named -d.
    (cd "$WORK/cwd" && "$VRK" 5 : : -d <"$WORK/plain" >"$WORK/out" 2>"$WORK/err"); status=$?
    expect "[ $status -eq 2 ] && [ ! -e '$WORK/cwd/-d' ]" "'vrk 5 : : -d': usage, status 2 (got $status)"

    # Compressed data never goes to a terminal nor comes from one.
    if ! have_terminal; then
        echo "SKIP: no pseudo-terminal: the terminal cases are not run"
    else
        # COMMAND|STATUS|WHAT STANDARD ERROR SAYS (a line; the whole of it
        # for a filter)
        while IFS='|' read -r command want_status want_err; do
            [ -z "$command" ] && continue
            on_terminal "$WORK/screen" "$command 2>\"\$WORK/err\""; status=$?
            expect "[ $status -eq $want_status ]" "$command on a terminal: status $want_status (got $status)"
            case $command in
            *'"$VRK" '[0-9d]*) expect "grep -qx '$want_err' '$WORK/err'" "$command on a terminal: '$want_err'" ;;
            *) expect "[ \"\$(cat '$WORK/err')\" = '$want_err' ]" "$command on a terminal: only '$want_err' ($(head -c 200 "$WORK/err"))" ;;
            esac
            expect "! grep -q '[^ -~#]' <(shown '$WORK/screen')" "$command on a terminal: nothing binary on the screen"
        done <<'CASES'
"$VRK" <"$WORK/plain"|1|Error: Compressed data not written to a terminal!
"$VRK" -5 <"$WORK/plain"|1|Error: Compressed data not written to a terminal!
"$VRK" 5 "$WORK/plain" :|1|Error: Compressed data not written to a terminal!
"$VRK" -d|1|Error: Compressed data not read from a terminal!
"$VRK" d : "$WORK/unused"|1|Error: Compressed data not read from a terminal!
CASES
        # With nothing piped in, a bare vrk shows its usage, status 0.
        on_terminal "$WORK/screen" '"$VRK"'; status=$?
        expect "[ $status -eq 0 ] && grep -q '^Usage:' <(shown '$WORK/screen')" "vrk alone on a terminal: usage, status 0 (got $status)"
        # Decompressed data may go to a terminal.
        printf 'readable text\n' >"$WORK/short"
        "$VRK" "$WORK/short" "$WORK/short.vrk" 2>/dev/null
        on_terminal "$WORK/screen" '"$VRK" -d <"$WORK/short.vrk"'; status=$?
        expect "[ $status -eq 0 ] && grep -q '^readable text#$' <(shown '$WORK/screen')" "vrk -d to a terminal: status 0 (got $status)"
    fi
    ;;
messages)
    # Every message starts a line of its own. On a terminal the progress
    # line is redrawn with carriage returns; in a log it is written once,
    # at the end, on its own line.
    yes "line of text" | head -c 1048576 >"$WORK/mib"
    head -c 3000000 /dev/urandom >"$WORK/random"
    "$VRK" 0 "$WORK/random" "$WORK/random.vrk" 2>/dev/null
    head -c 2500000 "$WORK/random.vrk" >"$WORK/cut.vrk"
    progress='^ *[0-9.]* KiB -> *[0-9.]* KiB (ratio *[0-9.]*%, speed *[0-9]* KiB/s)$'

    # The log: RUN|WHAT ITS LAST LINE IS
    while IFS='|' read -r run last; do
        [ -z "$run" ] && continue
        # shellcheck disable=SC2086
        "$VRK" $run 2>"$WORK/log" >/dev/null
        expect "[ \$(tr -cd '\r\0' <'$WORK/log' | wc -c) -eq 0 ]" "'$run' to a log: no carriage return, no NUL"
        expect "[ \"\$(tail -c 1 '$WORK/log' | od -An -c | tr -d ' ')\" = '\n' ]" "'$run' to a log: ends with a newline"
        expect "[ \$(grep -c 'KiB/s)' '$WORK/log') -le 1 ]" "'$run' to a log: at most one progress line"
        expect "tail -n 1 '$WORK/log' | grep -q '$last'" "'$run' to a log: its last line matches '$last' ($(tail -n 1 "$WORK/log"))"
    done <<CASES
$WORK/mib $WORK/mib.vrk|$progress
d $WORK/mib.vrk $WORK/mib.out|$progress
d $WORK/cut.vrk $WORK/cut.out|^Error: Unexpected end of compressed data!\$
$WORK/missing $WORK/out|^Error: Cannot read/write file!\$
CASES
    expect "[ \$(grep -c '^vrk: .*missing: No such file or directory\$' '$WORK/log') -eq 1 ]" "a file's reason has a line of its own"
    cmp -s "$WORK/mib" "$WORK/mib.out"; expect "[ $? -eq 0 ]" "the log's run restores the input"

    if ! have_terminal; then
        echo "SKIP: no pseudo-terminal: the terminal cases are not run"
    else
        on_terminal "$WORK/screen" '"$VRK" "$WORK/mib" "$WORK/mib2.vrk"'
        # Each redraw: a carriage return, 79 blanks, a carriage return. After
        # block 16, after the empty block 17, and at the end.
        redraws=$(shown "$WORK/screen" | grep -o '#                                                                               #' | wc -l)
        expect "[ $redraws -eq 3 ]" "1 MiB on a terminal: three redraws of the progress line (saw $redraws)"
        expect "shown '$WORK/screen' | tail -n 1 | grep -q 'KiB/s)#\$'" "the last progress line is ended by a newline"
        on_terminal "$WORK/screen" '"$VRK" d "$WORK/cut.vrk" "$WORK/cut.out"'; status=$?
        expect "[ $status -eq 1 ] && shown '$WORK/screen' | grep -q '^Error: Unexpected end of compressed data!#\$'" \
            "a failing decompression on a terminal: the error starts its own line (status $status)"
        expect "shown '$WORK/screen' | grep -q 'KiB/s)#\$'" "a failing decompression on a terminal: the progress line is ended first"
    fi
    # A filter says nothing when it succeeds.
    "$VRK" -3 <"$WORK/mib" 2>"$WORK/err" | "$VRK" -d >"$WORK/piped" 2>>"$WORK/err"
    expect "[ ! -s '$WORK/err' ] && cmp -s '$WORK/mib' '$WORK/piped'" "a filter pipeline: quiet, and the data comes back"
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
    # written so far, never the final figures. A log gets the progress line
    # only at the end of a run that succeeds: none here.
    seq 1 600000 >"$WORK/long"
    "$VRK" 0 "$WORK/long" "$WORK/long.vrk" 2>/dev/null
    head -c $(($(stat -c %s "$WORK/long.vrk") - 1)) "$WORK/long.vrk" >"$WORK/cut.vrk"
    claimed() { tr '\r' '\n' <"$1" | sed -n 's/.*KiB -> *\([0-9.]*\) KiB.*/\1/p' | sort -u | tr '\n' ' '; }
    "$VRK" d "$WORK/cut.vrk" "$WORK/cut.out" 2>"$WORK/err"
    claims=$(claimed "$WORK/err")
    expect "[ -z '$claims' ]" "cut long stream to a log: no progress line (got $claims)"
    if have_terminal; then
        on_terminal "$WORK/screen" '"$VRK" d "$WORK/cut.vrk" "$WORK/cut.out"'
        claims=$(claimed "$WORK/screen")
        expect "[ '$claims' = '1024.00 2048.00 3072.00 ' ]" "cut long stream on a terminal: progress claims whole MiB written only (got $claims)"
    else
        echo "SKIP: no pseudo-terminal: the progress on a terminal is not checked"
    fi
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
