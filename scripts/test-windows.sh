#!/usr/bin/env bash
# Builds the Windows programs and their unit tests, then runs everything under
# wine: the unit tests through ctest, vrk.exe against the Linux vrk, and
# TarVRK.exe with the Windows 7-Zip console program (7za.exe from the npm
# package 7zip-bin, fetched into build-windows/, never committed).
# Corpus cases skip without ../shared/corpus.
set -uo pipefail
cd "$(dirname "$0")/.."
# Programs read no input unless a test hands them some; names are UTF-8.
exec </dev/null
export LC_ALL=C.UTF-8
ROOT=$PWD
CORPUS=${VRK_CORPUS_DIR:-$ROOT/../shared/corpus}
started=$(date +%s)

set -e
bash scripts/install-missing.sh wine wine64 tmux
bash scripts/build-windows.sh --tests
[ -x build/compressor/vrk ] && [ -x build/frontend/TarVRK ] || bash scripts/build.sh
set +e

export WINEDEBUG=-all
export WINEPREFIX=$ROOT/build-windows/wine
export WINEARCH=win64
# Wine's own first start makes the prefix; later starts reuse it.
wineboot --init >/dev/null 2>&1
wineserver --wait
# A wine server that quits when idle can race a program starting just then
# ("recvmsg: Connection reset by peer"): keep one running until the end.
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT
# Wine's own services start with the first program and live as long as the
# server: started here, they hold no pipe that ctest waits on to close.
wineboot </dev/null >/dev/null 2>&1

failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { checks=$((checks + 1)); }
expect() { if eval "$1"; then pass; else fail "$2"; fi; }

echo "== unit tests under wine"
if ctest --test-dir build-windows --output-on-failure; then pass; else fail "unit tests under wine"; fi

# The programs under test are copies: a run never touches the build's.
WORK=$(mktemp -d "$ROOT/build-windows/e2e-XXXXXX")
trap 'wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT
TOOLS=$WORK/tools
mkdir -p "$TOOLS"
cp build-windows/vrk.exe build-windows/TarVRK.exe "$TOOLS/"
LINUX_VRK=$ROOT/build/compressor/vrk
LINUX_TARVRK=$ROOT/build/frontend/TarVRK
DRIVE_C=$WINEPREFIX/drive_c
winpath() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }

# Every start is bounded, so that a program waiting for a key fails the test
# instead of hanging it.
win() { timeout 600 wine "$@"; }

SEVENZIP=$ROOT/build-windows/7zip/package/win/x64/7za.exe
if [ ! -f "$SEVENZIP" ]; then
    mkdir -p build-windows/7zip
    (cd build-windows/7zip && npm pack --silent 7zip-bin@5.2.0 >/dev/null &&
        tar xzf 7zip-bin-5.2.0.tgz package/win/x64/7za.exe)
fi
mkdir -p "$WORK/7zip"
cp "$SEVENZIP" "$WORK/7zip/7za.exe"
# A program wine cannot start ends quietly: ask for its banner.
expect "win '$WORK/7zip/7za.exe' 2>/dev/null | grep -q '7-Zip'" "7za.exe runs under wine"

echo "== vrk.exe against the Linux vrk"
compare_level() {
    local file=$1 level=$2 name
    name=$(basename "$file")
    cp "$file" "$WORK/in"
    "$LINUX_VRK" "$level" "$WORK/in" "$WORK/linux.vrk" 2>/dev/null
    (cd "$WORK" && win "$TOOLS/vrk.exe" "$level" in windows.vrk 2>/dev/null)
    expect "cmp -s '$WORK/linux.vrk' '$WORK/windows.vrk'" "$name level $level: vrk.exe wrote other bytes than vrk"
    (cd "$WORK" && win "$TOOLS/vrk.exe" d windows.vrk out 2>"$WORK/err")
    expect "cmp -s '$file' '$WORK/out'" "$name level $level: vrk.exe did not restore it: $(tail -c 300 "$WORK/err")"
    compared=$((compared + 1))
    rm -f "$WORK/in" "$WORK/linux.vrk" "$WORK/windows.vrk" "$WORK/out"
}
compared=0
if [ -d "$CORPUS" ]; then
    for level in 0 3 7; do
        for f in "$CORPUS"/*; do
            [ -f "$f" ] && compare_level "$f" "$level"
        done
    done
    echo "corpus: $compared file and level pairs compared byte for byte"
else
    echo "corpus not found at $CORPUS: corpus cases skipped"
fi

cd "$WORK"
# Data that text mode would damage: CR LF pairs, 0x1A (end of file for the
# C library's text mode), NUL bytes, and a lone LF.
{ for i in $(seq 1 3000); do printf 'line %d\r\n\x1a\x00\n' "$i"; done; head -c 70000 /dev/urandom; } >binary
"$LINUX_VRK" 5 : : <binary >linux-pipe.vrk 2>/dev/null
win "$TOOLS/vrk.exe" 5 : : <binary >pipe.vrk 2>/dev/null
expect "cmp -s linux-pipe.vrk pipe.vrk" "compressing through pipes: other bytes than vrk"
win "$TOOLS/vrk.exe" d : : <pipe.vrk >pipe.out 2>/dev/null
expect "cmp -s binary pipe.out" "a pipe round trip changed CR LF, 0x1A or NUL bytes"

cp binary other
printf 'an older file of another content' >existing.vrk
win "$TOOLS/vrk.exe" other existing.vrk 2>/dev/null
"$LINUX_VRK" other expected.vrk 2>/dev/null
expect "cmp -s expected.vrk existing.vrk" "writing over an existing other file"

cp binary same
for spelling in same SAME '.\same' "$(winpath same)"; do
    win "$TOOLS/vrk.exe" same "$spelling" 2>err
    status=$?
    expect "[ $status -eq 1 ] && grep -q 'same file' err && cmp -s binary same" \
        "the same file under the name $spelling was not refused (status $status)"
done
win "$TOOLS/vrk.exe" : same <same 2>err
status=$?
expect "[ $status -eq 1 ] && cmp -s binary same" "standard input that is the output file was not refused"
win "$TOOLS/vrk.exe" same : >>same 2>err
status=$?
expect "[ $status -eq 1 ] && cmp -s binary same" "standard output that is the input file was not refused"

# A file that cannot be opened is named with the reason, in the same words.
"$LINUX_VRK" missing out 2>linux.err
win "$TOOLS/vrk.exe" missing out 2>windows.err
status=$?
expect "[ $status -eq 1 ] && grep -qx 'vrk: missing: No such file or directory' windows.err && [ ! -e out ] && diff <(tail -n 2 linux.err) <(tail -n 2 windows.err) >/dev/null" \
    "a missing input: another error line than vrk's (status $status)"

win "$TOOLS/vrk.exe" binary whole.vrk 2>/dev/null
head -c $(($(stat -c %s whole.vrk) / 2)) whole.vrk >cut.vrk
win "$TOOLS/vrk.exe" d cut.vrk cut.out 2>err
status=$?
expect "[ $status -eq 1 ] && [ ! -e cut.out ] && grep -q 'Error: ' err" \
    "a truncated input left a file or ended with $status"

unicode='δοκιμή 日本.tar'
cp binary "$unicode"
win "$TOOLS/vrk.exe" "$unicode" "$unicode.vrk" 2>/dev/null
win "$TOOLS/vrk.exe" d "$unicode.vrk" "$unicode.out" 2>/dev/null
expect "cmp -s binary '$unicode.out' && cmp -s expected.vrk '$unicode.vrk'" "a Unicode file name"

echo "== TarVRK.exe with 7za.exe"
# PATH inside wine: the tools' folders are appended through WINEPATH.
tarvrk() { WINEPATH="$1" timeout 600 wine "$TOOLS/TarVRK.exe" "${@:2}"; }
mkdir -p tree
item='δοκιμή 日本 & % ^ ( ) ;'
mkdir -p "tree/$item/sub folder" "tree/empty folder" "tree/x"
printf 'hello\r\n' >"tree/$item/sub folder/a & b %PATH% ^c (d);e.txt"
head -c 200000 /dev/urandom >"tree/$item/random.bin"
: >"tree/empty file"
cp binary "tree/x/binary"
vrk_only=$(winpath "$TOOLS")
seven=$(winpath "$WORK/7zip")
mkdir -p pack && cp -r tree pack/
# Run beside the item, as 7-Zip keeps the path it is given inside the tar.
(cd pack && tarvrk "$vrk_only;$seven" tree >../pack.log 2>&1)
status=$?
# Nothing but the archive is left beside the tree: no tar, no private folder.
expect "[ $status -eq 0 ] && [ \"\$(ls -A pack | tr '\n' ' ')\" = 'tree tree.tvrk ' ]" "archiving a tree (see pack.log)"
mkdir -p unpack && cp pack/tree.tvrk unpack/
tarvrk "$vrk_only;$seven" 'unpack\tree.tvrk' >unpack.log 2>&1
status=$?
expect "[ $status -eq 0 ] && diff -r tree unpack/tree && [ -d 'unpack/tree/empty folder' ] && [ \"\$(ls -A unpack | tr '\n' ' ')\" = 'tree tree.tvrk ' ]" \
    "restoring the tree (see unpack.log)"
mkdir -p linux && "$LINUX_VRK" d pack/tree.tvrk linux/tree.tar 2>/dev/null && tar xf linux/tree.tar -C linux
expect "diff -r tree linux/tree" "the archive does not restore with the Linux vrk and tar"

# Archives cross between the systems: one made by TarVRK.exe unpacks with the
# Linux TarVRK, and one made by the Linux TarVRK with TarVRK.exe, each entry
# as it was (kind, size, bytes, file times to the second).
entries() { (cd "$1" && find . -mindepth 1 ! -name '*.tvrk' -printf '%p %y %s\n' -type f -printf '%p %TY-%Tm-%Td %TH:%TM:%.2TS\n' | LC_ALL=C sort); }
mkdir -p cross/tree/sub/deeper "cross/tree/empty folder"
printf 'old\r\n' >"cross/tree/sub/old file.txt"
touch -d '1985-06-01 12:00:00' "cross/tree/sub/old file.txt"
printf 'new' >"cross/tree/sub/deeper/δοκιμή.txt"
touch -d '2099-12-31 23:59:58' "cross/tree/sub/deeper/δοκιμή.txt"
: >"cross/tree/empty"
cp binary cross/tree/binary
mkdir -p cross/win cross/linux cross/back
cp -a cross/tree cross/win/
(cd cross/win && tarvrk "$vrk_only;$seven" tree >../../cross-pack.log 2>&1)
mv cross/win/tree.tvrk cross/linux/
(cd cross/linux && PATH=$ROOT/build/compressor:$PATH "$LINUX_TARVRK" tree.tvrk >../../cross-unpack.log 2>&1)
expect "[ \"\$(entries cross/tree)\" = \"\$(entries cross/linux/tree)\" ] && diff -r cross/tree cross/linux/tree >/dev/null" \
    "an archive of TarVRK.exe unpacked by the Linux TarVRK differs (see cross-pack.log, cross-unpack.log)"
(cd cross && PATH=$ROOT/build/compressor:$PATH "$LINUX_TARVRK" tree >../cross-linux.log 2>&1)
mv cross/tree.tvrk cross/back/
tarvrk "$vrk_only;$seven" 'cross\back\tree.tvrk' >cross-back.log 2>&1
expect "[ \"\$(entries cross/tree)\" = \"\$(entries cross/back/tree)\" ] && diff -r cross/tree cross/back/tree >/dev/null" \
    "an archive of the Linux TarVRK unpacked by TarVRK.exe differs (see cross-linux.log, cross-back.log)"

# Two items stored under one last path part (equal but for case too) end the
# run before anything is made, naming both.
mkdir -p alike/A alike/B
printf 'from A' >alike/A/readme.txt
printf 'B' >alike/B/README.TXT
(cd alike && tarvrk "$vrk_only;$seven" 'B\README.TXT' 'A\readme.txt' >../alike.log 2>&1)
status=$?
printf '%s\n' '"B\README.TXT" and "A\readme.txt" would both be stored as "readme.txt"' >alike.expected
expect "[ $status -eq 1 ] && grep -qFf alike.expected alike.log && [ \"\$(ls -A alike | tr '\n' ' ')\" = 'A B ' ]" \
    "two items stored under one name were not refused (status $status, see alike.log)"

# Several items, one passed as a wildcard for the start-up code to expand.
mkdir -p many && printf one >many/one.txt && printf two >many/two.txt && printf three >many/three.dat
(cd many && tarvrk "$vrk_only;$seven" '*.txt' 'three.dat' >../many.log 2>&1)
mkdir -p many-out && "$LINUX_VRK" d many/Archive.tvrk many-out/a.tar 2>/dev/null
expect "[ \"\$(tar tf many-out/a.tar | sort | tr '\n' ' ')\" = 'one.txt three.dat two.txt ' ]" \
    "a wildcard argument was not expanded (see many.log)"

# 7-Zip only in its install folder, under the name 7z.exe.
mkdir -p "$DRIVE_C/Program Files/7-Zip"
cp "$WORK/7zip/7za.exe" "$DRIVE_C/Program Files/7-Zip/7z.exe"
mkdir -p installed && cp -r tree installed/
(cd installed && tarvrk "$vrk_only" tree >../installed.log 2>&1)
rm -rf "$DRIVE_C/Program Files/7-Zip"
mkdir -p installed-out && "$LINUX_VRK" d installed/tree.tvrk installed-out/t.tar 2>/dev/null &&
    tar xf installed-out/t.tar -C installed-out
expect "diff -r tree installed-out/tree" "7-Zip in C:\\Program Files\\7-Zip was not used (see installed.log)"

# The endings when a tool is missing: the message, no prompt without a
# console, a failing status, and nothing made.
mkdir -p missing && printf x >missing/item
(cd missing && tarvrk "$vrk_only" item >../missing7z.log 2>&1)
status=$?
expect "[ $status -ne 0 ] && grep -qF 'ERROR: Could not find \"7z.exe\" or \"7za.exe\" in the path.' missing7z.log && ! grep -q 'Press any key' missing7z.log && [ \"\$(ls missing)\" = item ]" \
    "missing 7-Zip (status $status, see missing7z.log)"
(cd missing && tarvrk "$seven" item >../missingvrk.log 2>&1)
status=$?
expect "[ $status -ne 0 ] && grep -qF 'ERROR: Could not find \"vrk.exe\" in the path.' missingvrk.log && [ \"\$(ls missing)\" = item ]" \
    "missing vrk (status $status, see missingvrk.log)"

# Items are checked before anything runs: a missing one ends the run and
# nothing is made.
(cd missing && tarvrk "$vrk_only;$seven" item gone >../gone.log 2>&1)
status=$?
expect "[ $status -eq 1 ] && grep -qF '\"gone\" does not exist.' gone.log && [ \"\$(ls -A missing)\" = item ]" \
    "a missing item (status $status, see gone.log)"

# A real console: wine makes one of a tmux terminal. Each program runs in a
# window of its own and leaves its exit status in a file.
socket=vrk-wine-$$
on_console() {  # name folder wine-path command...
    local name=$1 folder=$2 winepath=$3
    shift 3
    tmux -L "$socket" new-session -d -s "$name" -x 100 -y 30 \
        "cd '$folder' && WINEPATH='$winepath' wine $*; echo \$? >'$WORK/$name.status'; sleep 120"
}
screen_of() { tmux -L "$socket" capture-pane -p -t "$1"; }
# The size of the one file matching a pattern, empty when there is none.
size_of() { local f; for f in $1; do [ -f "$f" ] && stat -c %s "$f"; return; done; }
# Waits up to the given number of seconds for a shell condition.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 4))); do
        eval "$*" && return 0
        sleep 0.25
    done
    return 1
}
# Presses Ctrl-C in a window once a file matching the pattern has grown,
# then leaves the program's exit status in $status.
ctrl_c_once_written() {  # name pattern
    wait_until 120 "[ \"\$(size_of '$2')\" -gt 0 ] 2>/dev/null"
    tmux -L "$socket" send-keys -t "$1" C-c
    wait_until 30 "[ -s $1.status ]"
    status=$(cat "$1.status" 2>/dev/null)
}

# The error ending after a missing tool waits for a key on a console.
on_console key "$WORK/missing" "" "'$TOOLS/TarVRK.exe' item"
wait_until 60 "screen_of key | grep -q 'Press any key to exit'"
prompted=$?
sleep 2
expect "[ $prompted -eq 0 ] && [ ! -e key.status ]" "no prompt, or no wait for a key on a console"
tmux -L "$socket" send-keys -t key x
wait_until 20 "[ -s key.status ]"
expect "[ \"\$(cat key.status 2>/dev/null)\" = 1 ]" "a key press did not end the wait"

# Ctrl-C while vrk.exe writes its temporary output: that file goes, the
# input stays, and no big.vrk appears.
mkdir -p stop && head -c 40000000 /dev/urandom >stop/big && cp stop/big stop/big.copy
on_console vrkstop "$WORK/stop" "" "'$TOOLS/vrk.exe' 3 big big.vrk"
ctrl_c_once_written vrkstop 'stop/.big.vrk.vrk-*'
expect "[ -n '$status' ] && [ '$status' != 0 ] && [ \"\$(ls -A stop | tr '\n' ' ')\" = 'big big.copy ' ] && cmp -s stop/big stop/big.copy" \
    "Ctrl-C left vrk.exe's output behind or ended with status '$status'"

# Ctrl-C while TarVRK.exe runs vrk.exe: both stop, TarVRK says so, no
# archive appears and the private folder is named.
rm -f stop/big.copy
on_console tarstop "$WORK/stop" "$vrk_only;$seven" "'$TOOLS/TarVRK.exe' big"
ctrl_c_once_written tarstop 'stop/.big.tvrk-*/.big.tvrk.vrk-*'
expect "[ '$status' = 130 ] && screen_of tarstop | grep -q 'Stopped on request' && [ ! -e stop/big.tvrk ] && [ -z \"\$(size_of 'stop/.big.tvrk-*/*.vrk-*')\" ] && [ -z \"\$(size_of 'stop/.big.tvrk-*/big.tvrk')\" ]" \
    "Ctrl-C during TarVRK.exe (status '$status')"
tmux -L "$socket" kill-server 2>/dev/null

# Children end with TarVRK.exe however it ends: killed outright, it leaves a
# vrk.exe that stops writing at once (the job it runs in is closed).
mkdir -p killed && head -c 40000000 /dev/urandom >killed/big
(cd killed && WINEPATH="$vrk_only;$seven" exec wine "$TOOLS/TarVRK.exe" big >../killed.log 2>&1) &
front=$!
wait_until 120 "[ \"\$(size_of 'killed/.big.tvrk-*/.big.tvrk.vrk-*')\" -gt 0 ] 2>/dev/null"
kill -KILL "$front"
wait "$front" 2>/dev/null
sleep 2
before=$(size_of 'killed/.big.tvrk-*/.big.tvrk.vrk-*')
sleep 3
after=$(size_of 'killed/.big.tvrk-*/.big.tvrk.vrk-*')
expect "[ -n '$before' ] && [ '$before' = '$after' ] && [ '$after' -lt 40000000 ]" \
    "vrk.exe went on after TarVRK.exe was killed (${before:-none} then ${after:-none} bytes)"

cd "$ROOT"
echo "Windows tests took $(($(date +%s) - started)) s"
echo "$checks passed, $failures failed"
[ "$failures" -eq 0 ]
