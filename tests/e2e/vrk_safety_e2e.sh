#!/usr/bin/env bash
# A failing or interrupted vrk run changes nothing it did not create. Each
# case runs in a folder of its own whose entries (kind, mode, size, device
# numbers, link text, bytes) are compared before and after, so a removed
# node, a followed link, a truncated file or a left-over temporary file all
# show. Device nodes are made in that folder, only when running as root;
# no case writes to or through a system device.
# Usage: vrk_safety_e2e.sh <path to vrk>
set -u
VRK=$(realpath "$1")
WORK=$(mktemp -d /tmp/vrk-safety-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
SRC=$WORK/src
mkdir "$SRC"
failures=0
checks=0
skipped=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { checks=$((checks + 1)); }
expect() { if eval "$1"; then pass; else fail "$2"; fi; }

# Device nodes of our own need root and a file system that allows them.
as_root=false
devices=false
if [ "$(id -u)" -eq 0 ]; then
    as_root=true
    mknod "$WORK/probe" c 1 3 2>/dev/null && printf x >"$WORK/probe" 2>/dev/null && devices=true
    rm -f "$WORK/probe"
fi

# Inputs: text that fills several blocks, random bytes that take a while at
# level 3, and a stream cut in its middle, so that a decompression has
# written blocks when it fails.
seq 1 200000 | sed 's/$/ a line of plain text/' | head -c 1500000 >"$SRC/plain"
head -c 300000 /dev/urandom >"$SRC/random"
head -c 8000000 /dev/urandom >"$SRC/big"
head -c 2000000 /dev/urandom >"$SRC/medium"
"$VRK" 0 "$SRC/plain" "$SRC/good.vrk" 2>/dev/null
head -c $(($(stat -c %s "$SRC/good.vrk") / 2)) "$SRC/good.vrk" >"$SRC/damaged.vrk"

# One line per entry of a folder; regular files also by their bytes.
snapshot() {
    local entry
    (cd "$1" && for entry in $(ls -A | LC_ALL=C sort); do
        stat -c '%n %F %a %s %t:%T %N' -- "$entry"
        if [ -f "$entry" ] && [ ! -L "$entry" ]; then sha256sum <"$entry"; fi
    done)
}

# Waits (up to 5 s) until the folder holds an entry it did not have before:
# the run's temporary file.
wait_for_new_entry() {
    local before=$1 folder=$2
    for _ in $(seq 250); do
        [ "$(ls -A "$folder")" != "$before" ] && return 0
        sleep 0.02
    done
    return 1
}

# Reads a FIFO into a file outside the case folder until the writer is done.
drain() { timeout 60 cat "$1" >"$WORK/drained-$2" & }

# failing_case NAME WHO SETUP RUN STATUS MESSAGE
#   WHO: any, root (device nodes of our own, where the file system allows
#   them) or user (root may write anything).
#   SETUP and RUN are evaluated in the case's folder; RUN must end with
#   STATUS, its standard error must match the extended regular expression
#   MESSAGE (when not empty), and the folder must be exactly as SETUP left it.
failing_case() {
    local name=$1 who=$2 setup=$3 run=$4 status=$5 message=$6
    if { [ "$who" = root ] && ! $devices; } || { [ "$who" = user ] && $as_root; }; then
        echo "skip $name: needs to run as $who"
        skipped=$((skipped + 1))
        return
    fi
    local folder=$WORK/case-$name got before after
    mkdir "$folder"
    (cd "$folder" && eval "$setup") || { fail "$name: setup"; return; }
    before=$(snapshot "$folder")
    (cd "$folder" && eval "$run") 2>"$WORK/err-$name"
    got=$?
    wait
    after=$(snapshot "$folder")
    expect "[ $got -eq $status ]" "$name: status $got, expected $status: $(tr '\r' '\n' <"$WORK/err-$name" | tail -3)"
    if [ -n "$message" ]; then
        expect "grep -Eq -- '$message' '$WORK/err-$name'" "$name: no message matching '$message'"
    fi
    expect "[ \"\$before\" = \"\$after\" ]" "$name: folder changed:$(diff <(echo "$before") <(echo "$after") | sed 's/^/    /')"
}

D='"$VRK" d "$SRC/damaged.vrk"'
C='"$VRK" 0 "$SRC/random"'
# Interrupts a compression onto OUT once its output is open (a temporary
# file has appeared, or for a node after a moment), with the given signal.
interrupt() {  # SIGNAL OUT [node]
    local listing
    listing=$(ls -A)
    "$VRK" 3 "$SRC/big" "$2" 2>/dev/null &
    local pid=$!
    if [ "${3:-}" = node ]; then
        sleep 0.3
    else
        wait_for_new_entry "$listing" . || echo "no temporary file seen"
        comm -13 <(echo "$listing") <(ls -A) >>"$WORK/temporary-names"
    fi
    kill -"$1" $pid
    wait $pid
}

# Outputs that are not regular files are written directly and never removed.
failing_case device-output root 'mknod mynull c 1 3' "$D mynull" 1 'Error: Unexpected end of compressed data!'
failing_case full-device root 'mknod full c 1 7' "$C full" 1 '^vrk: full: No space left on device$'
failing_case fifo-output any 'mkfifo fifo' "drain fifo f1; $D fifo" 1 'Error: Unexpected end of compressed data!'
failing_case link-to-fifo any 'mkfifo fifo; ln -s fifo lf' "drain fifo f3; $D lf" 1 'Unexpected end'
# An existing file and a link keep what they held when the run fails.
failing_case swapped-arguments any 'printf "report\n" >report.txt; "$VRK" report.txt report.txt.vrk 2>/dev/null' \
    '"$VRK" d report.txt report.txt.vrk' 1 'Error: '
failing_case link-output any 'printf "target\n" >target.txt; ln -s target.txt lnk' "$D lnk" 1 'Unexpected end'
failing_case link-chain-to-other-folder any 'mkdir sub; printf "t\n" >sub/t; ln -s sub/t l1; ln -s l1 l2' "$D l2" 1 ''
failing_case existing-output any 'cp "$SRC/good.vrk" out' "$D out" 1 ''
failing_case read-only-output user 'printf "old\n" >ro; chmod 444 ro' "$C ro" 1 '^vrk: ro: Permission denied$'
# Standard output appended to the input would make it grow without end.
failing_case append-to-input any 'cp "$SRC/plain" grow.bin' 'timeout 30 "$VRK" 0 grow.bin : >>grow.bin' 1 \
    'Error: Input and output are the same file!'
failing_case stdin-onto-stdout any 'cp "$SRC/plain" same' 'timeout 30 "$VRK" 0 : : <same >>same' 1 'same file'
# A file-size limit is a write error, not a kill.
failing_case file-size-limit any 'printf "old\n" >o.vrk' "(ulimit -f 100; exec $C o.vrk)" 1 \
    '^vrk: o.vrk: File too large$'
failing_case missing-output-folder any '' "$C nodir/x.vrk" 1 '^vrk: nodir/x.vrk: No such file or directory$'
failing_case folder-as-output any 'mkdir out' "$C out" 1 '^vrk: out: Is a directory$'
failing_case missing-input any '' '"$VRK" 0 missing out' 1 '^vrk: missing: No such file or directory$'
failing_case folder-as-input any 'mkdir in' '"$VRK" 0 in out' 1 '^vrk: in: Is a directory$'
# A reader of standard output that goes away ends the run quietly, as it
# ends cat; a named FIFO whose reader goes away is a failing write.
failing_case closed-pipe any '' "$C : | head -c 10 >\"\$WORK/head-out\"; exit \${PIPESTATUS[0]}" 141 ''
expect "[ ! -s '$WORK/err-closed-pipe' ] || ! grep -q 'Error' '$WORK/err-closed-pipe'" "closed pipe: no message"
failing_case fifo-reader-gone any 'mkfifo fifo' "(head -c 10 fifo >/dev/null &); $C fifo" 1 '^vrk: fifo: Broken pipe$'
# The same file of any kind is refused before it is opened: a FIFO as both
# would wait for ever.
failing_case fifo-as-both any 'mkfifo ff; ln -s ff lf' 'timeout 10 "$VRK" 0 ff lf' 1 'Input and output are the same file!'
failing_case fifo-as-both-streams any 'mkfifo ff' 'timeout 10 "$VRK" 0 : : <>ff >ff' 1 'same file'
# Interrupted runs: a terminate, and a Ctrl-C with job control on so that
# the background run does not start with SIGINT ignored.
failing_case terminate-onto-existing any 'cp "$SRC/good.vrk" keep.vrk' 'interrupt TERM keep.vrk' 143 ''
failing_case ctrl-c-onto-new any '' 'set -m; interrupt INT new.vrk' 130 ''
failing_case terminate-into-fifo any 'mkfifo fifo' 'drain fifo f2; interrupt TERM fifo node' 143 ''
failing_case terminate-into-device root 'mknod mynull c 1 3' 'interrupt TERM mynull node' 143 ''

# Every signal that would end the process removes the temporary file,
# which is named for what it is; so does a soft processor-time limit.
for signal in HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU; do
    failing_case "signal-$signal" any '' "set -m; interrupt $signal new.vrk" $((128 + $(kill -l $signal))) ''
done
failing_case cpu-time-limit any '' '(ulimit -St 1; exec "$VRK" 3 "$SRC/big" new.vrk)' $((128 + $(kill -l XCPU))) ''
expect "grep -Eq '^\.new\.vrk\.vrk-partial-[A-Za-z0-9]{6}\$' '$WORK/temporary-names'" \
    "the temporary file is .NAME.vrk-partial-XXXXXX: $(sort -u "$WORK/temporary-names" | head -3)"

# Signals the caller ignored stay ignored (nohup, background jobs): the
# run completes.
for signal in HUP INT; do
    out=$WORK/ignored-$signal.vrk
    (trap '' "$signal"; exec "$VRK" 3 "$SRC/big" "$out") 2>/dev/null &
    pid=$!
    sleep 0.3
    kill -"$signal" $pid
    wait $pid; status=$?
    "$VRK" d "$out" "$out.back" 2>/dev/null
    expect "[ $status -eq 0 ] && cmp -s '$SRC/big' '$out.back'" "ignored SIG$signal: run completes (status $status)"
done

# Successful runs replace the target whole; a link stays a link.
ok=$WORK/ok
mkdir "$ok"
printf 'old\n' >"$ok/target.txt"
ln -s target.txt "$ok/lnk"
chmod 640 "$ok/target.txt"
"$VRK" 0 "$SRC/plain" "$ok/lnk" 2>/dev/null; status=$?
"$VRK" d "$ok/target.txt" "$ok/back" 2>/dev/null
expect "[ $status -eq 0 ] && [ -L '$ok/lnk' ] && [ \"\$(readlink '$ok/lnk')\" = target.txt ]" "run through a link keeps the link"
expect "cmp -s '$SRC/plain' '$ok/back'" "run through a link replaces the file it points to"
expect "[ \"\$(stat -c %a '$ok/target.txt')\" = 640 ]" "a replaced file keeps its permissions"
(umask 027 && "$VRK" 0 "$SRC/plain" "$ok/new.vrk" 2>/dev/null)
expect "[ \"\$(stat -c %a '$ok/new.vrk')\" = 640 ]" "a new output takes its permissions from the umask"
expect "[ \"\$(ls -A '$ok' | tr '\n' ' ')\" = 'back lnk new.vrk target.txt ' ]" "no temporary file left after success"
if $devices; then
    mknod "$ok/mynull" c 1 3
    "$VRK" 0 "$SRC/plain" "$ok/mynull" 2>/dev/null; status=$?
    expect "[ $status -eq 0 ] && [ \"\$(stat -c '%F %t:%T' '$ok/mynull')\" = 'character special file 1:3' ]" \
        "a device as output is written and stays (status $status)"
fi

# Two runs racing on one output leave one whole stream, byte for byte one
# of the two. The run writing the longer stream ends first, so writes into
# one shared file would leave a mix of both.
race=$WORK/race
mkdir "$race"
head -c 300000 /dev/urandom >"$race/a"
cp "$SRC/plain" "$race/b"
"$VRK" 3 "$race/a" "$race/a.vrk" 2>/dev/null
"$VRK" 3 "$race/b" "$race/b.vrk" 2>/dev/null
"$VRK" 3 "$race/a" "$race/cc.vrk" 2>/dev/null & p1=$!
"$VRK" 3 "$race/b" "$race/cc.vrk" 2>/dev/null & p2=$!
wait $p1; s1=$?
wait $p2; s2=$?
expect "[ $s1 -eq 0 ] && [ $s2 -eq 0 ]" "racing runs both succeed ($s1, $s2)"
expect "cmp -s '$race/a.vrk' '$race/cc.vrk' || cmp -s '$race/b.vrk' '$race/cc.vrk'" "racing runs leave one whole stream"
expect "[ \"\$(ls -A '$race' | tr '\n' ' ')\" = 'a a.vrk b b.vrk cc.vrk ' ]" "racing runs leave no temporary file"

# The progress line carries no NUL byte; text tools see a text log.
"$VRK" 0 "$SRC/plain" "$WORK/progress.vrk" 2>"$WORK/progress.err"
expect "[ \$(tr -cd '\\000' <'$WORK/progress.err' | wc -c) -eq 0 ]" "no NUL byte on standard error"
expect "grep 'KiB -> ' '$WORK/progress.err' | grep -q 'ratio'" "the progress line is there and greps as text"

# Links and folders on the output's way, as root and as nobody (root can
# plant another user's link); as an ordinary user only what needs no other
# user. Each user works in a folder it owns, below a folder anyone may read.
chmod 755 "$WORK" "$SRC"
as_user() {  # UID COMMAND...: as that user (and its group) when root, else as ourselves
    local uid=$1
    shift
    if [ "$uid" = self ]; then "$@"; else setpriv --reuid="$uid" --regid="$uid" --clear-groups -- "$@"; fi
}
runners=(self)
if $as_root && command -v setpriv >/dev/null && as_user 65534 "$VRK" --version >/dev/null 2>&1; then
    runners=(0 65534)
else
    echo "skip links planted by another user, runs as nobody: needs root, setpriv and a vrk that nobody may run"
    skipped=$((skipped + 1))
fi

# A link planted in a sticky folder that anyone may write, by a user who
# is neither the runner nor the folder's owner, is not followed: the file
# it leads to (the runner's own, private) stays as it was. The runner's
# own link there is followed.
sticky_link_case() {  # RUNNER PLANTER
    local runner=$1 planter=$2 dir=$WORK/sticky-$1 status
    mkdir -p "$dir/shared"
    chmod 1777 "$dir/shared"
    printf 'private\n' >"$dir/victim"
    chmod 600 "$dir/victim"
    chown "$runner:$runner" "$dir" "$dir/victim"
    as_user "$planter" ln -s ../victim "$dir/shared/out"
    as_user "$runner" "$VRK" 0 "$SRC/plain" "$dir/shared/out" 2>"$WORK/err-sticky"; status=$?
    expect "[ $status -eq 1 ] && grep -q '^vrk: $dir/shared/out: Permission denied\$' '$WORK/err-sticky'" \
        "uid $runner, link of uid $planter in a sticky folder: refused (status $status)"
    expect "[ \"\$(cat '$dir/victim')\" = private ] && [ \"\$(ls -A '$dir/shared')\" = out ]" \
        "uid $runner, link of uid $planter in a sticky folder: nothing changed"
    as_user "$runner" ln -s ../victim "$dir/shared/own"
    as_user "$runner" "$VRK" 0 "$SRC/plain" "$dir/shared/own" 2>/dev/null; status=$?
    as_user "$runner" "$VRK" d "$dir/victim" "$dir/back" 2>/dev/null
    expect "[ $status -eq 0 ] && cmp -s '$SRC/plain' '$dir/back'" "uid $runner: its own link in a sticky folder is followed"
}

# The output's folder is reached through a link that is swapped for one to
# another folder while the run goes on, with a file of the temporary's name
# planted there: the run still ends in the folder it opened, and the planted
# file is neither installed nor removed.
swapped_folder_case() {  # RUNNER
    local runner=$1 dir=$WORK/swap-$1 status temp
    mkdir -p "$dir/dirA" "$dir/dirB"
    [ "$runner" = self ] || chown -R "$runner:$runner" "$dir"
    as_user "$runner" ln -s dirA "$dir/p"
    as_user "$runner" "$VRK" 3 "$SRC/medium" "$dir/p/out" 2>/dev/null &
    local pid=$!
    wait_for_new_entry "" "$dir/dirA" || echo "no temporary file seen"
    temp=$(ls -A "$dir/dirA")
    as_user "$runner" sh -c 'printf "planted\n" >"$1/dirB/$2" && ln -s dirB "$1/p.new" && mv -T "$1/p.new" "$1/p"' \
        sh "$dir" "$temp"
    wait $pid; status=$?
    "$VRK" d "$dir/dirA/out" "$WORK/swap-back" 2>/dev/null
    expect "[ $status -eq 0 ] && cmp -s '$SRC/medium' '$WORK/swap-back'" \
        "uid $runner, folder swapped during the run: the stream lands in the folder opened (status $status)"
    expect "[ \"\$(ls -A '$dir/dirA')\" = out ] && [ \"\$(ls -A '$dir/dirB')\" = '$temp' ] && [ \"\$(cat '$dir/dirB/$temp')\" = planted ]" \
        "uid $runner, folder swapped during the run: nothing left, the planted file untouched"
}

for runner in "${runners[@]}"; do
    swapped_folder_case "$runner"
    [ "$runner" = self ] || sticky_link_case "$runner" 4242
done

echo "safety: $checks passed, $failures failed, $skipped skipped"
[ "$failures" -eq 0 ]
