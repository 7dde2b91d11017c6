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

# Items are checked before anything runs: a missing one ends the run and
# nothing is made.
(cd missing && tarvrk "$vrk_only;$seven" item gone >../gone.log 2>&1)
status=$?
expect "[ $status -eq 1 ] && grep -qF '\"gone\" does not exist.' gone.log && [ \"\$(ls -A missing)\" = item ]" \
    "a missing item (status $status, see gone.log)"

echo "== TarVRK.exe: paths as Windows spells them"
# Started with a time limit that ends a run reading a whole disk quickly.
tarvrk_short() { WINEPATH="$1" timeout 120 wine "$TOOLS/TarVRK.exe" "${@:2}"; }
# The members of an archive, sorted, on one line.
members() { "$LINUX_VRK" d "$1" : 2>/dev/null | tar tf - | sort | tr '\n' ' '; }
mkdir -p spell/tree/sub && printf a >spell/tree/sub/a.txt
spell=$(winpath spell)
# Each spelling names spell\tree; the archive holds the tree/ level.
for spelling in "$(echo "$spell/tree" | tr '\\' /)" "$spell//tree" "$spell\\\\tree" "\\\\?\\$spell\\tree" \
    'tree\\' 'tree/' 'tree///' '.\tree\..\tree' "$spell\\tree\\sub\\.."; do
    (cd spell && tarvrk_short "$vrk_only;$seven" "$spelling" >../spell.log 2>&1)
    status=$?
    expect "[ $status -eq 0 ] && [ \"\$(members spell/tree.tvrk)\" = 'tree/ tree/sub/ tree/sub/a.txt ' ] && [ \"\$(ls -A spell | tr '\n' ' ')\" = 'tree tree.tvrk ' ]" \
        "the spelling $spelling (status $status, see spell.log)"
    rm -f spell/tree.tvrk
done
(cd spell/tree && tarvrk_short "$vrk_only;$seven" . >../../spell.log 2>&1)
expect "[ \"\$(members spell/tree.tvrk)\" = 'tree/ tree/sub/ tree/sub/a.txt ' ]" "\".\" inside the folder (see spell.log)"
rm -f spell/tree.tvrk
# An 8.3 name stands for its long one, which names the archive.
mkdir -p short/'Long Folder Name' && printf s >short/'Long Folder Name'/s.txt
short_name=$(cd short && wine cmd /c 'dir /x' 2>/dev/null | tr -d '\r' | sed -n 's/.*<DIR> \+\([^ ]\+\) \+Long Folder Name$/\1/p')
(cd short && tarvrk_short "$vrk_only;$seven" "$short_name" >../short.log 2>&1)
expect "[ -n '$short_name' ] && [ \"\$(members 'short/Long Folder Name.tvrk')\" = 'Long Folder Name/ Long Folder Name/s.txt ' ]" \
    "the 8.3 name '$short_name' (see short.log)"
# The top of a disk or share, alone or among items, is refused: nothing runs.
for roots in 'Z:\' 'Z:/' 'C:' '\\?\Z:\' 'tree|Z:\'; do
    IFS='|' read -r -a arguments <<<"$roots"
    (cd spell && tarvrk_short "$vrk_only;$seven" "${arguments[@]}" >../root.log 2>&1)
    status=$?
    expect "[ $status -eq 1 ] && grep -qF 'is the top of a disk or share' root.log && [ \"\$(ls -A spell)\" = tree ]" \
        "the root $roots was not refused (status $status, see root.log)"
done
# A wildcard character in a quoted item, as a script writes it, matches
# nothing: Windows names hold none.
printf '@%s "tr?e"\r\n' "$(winpath "$TOOLS/TarVRK.exe")" >spell.bat
script=$(winpath spell.bat)
(cd spell && WINEPATH="$vrk_only;$seven" timeout 120 wine cmd /c "$script" >../wild.log 2>&1)
status=$?
expect "[ $status -eq 1 ] && grep -qF '\"tr?e\" does not exist.' wild.log && [ \"\$(ls -A spell)\" = tree ]" \
    "a quoted wildcard was matched (status $status, see wild.log)"
# Paths past 260 characters, both ways.
segment=folder-with-a-rather-long-name-0123456789012345678901234567
long=long/$segment/$segment/$segment/$segment/$segment
mkdir -p "$long/deep/inner" "$long/back" && printf 'far down' >"$long/deep/inner/file.txt"
tarvrk_short "$vrk_only;$seven" "$(winpath "$long/deep")" >long.log 2>&1
status=$?
mv "$long/deep.tvrk" "$long/back/" 2>/dev/null
tarvrk_short "$vrk_only;$seven" "$(winpath "$long/back/deep.tvrk")" >>long.log 2>&1
longwin=$(winpath "$long/deep")
expect "[ ${#longwin} -gt 300 ] && [ $status -eq 0 ] && diff -r '$long/deep' '$long/back/deep'" "a path of more than 300 characters (see long.log)"

echo "== TarVRK.exe: finding vrk.exe"
# vrk.exe beside TarVRK.exe is found without any PATH entry; PATH entries
# in quotes are read as cmd reads them; neither: the message.
mkdir -p lone 'my tools' found && cp "$TOOLS/TarVRK.exe" lone/ && cp "$TOOLS/vrk.exe" 'my tools/' && printf x >found/item
(cd found && WINEPATH="$seven" timeout 120 wine "$TOOLS/TarVRK.exe" item >../beside.log 2>&1)
status=$?
expect "[ $status -eq 0 ] && [ -f found/item.tvrk ]" "vrk.exe beside TarVRK.exe was not used (status $status, see beside.log)"
rm -f found/item.tvrk
quoted_tools="\"$(winpath 'my tools')\""
(cd found && WINEPATH="$quoted_tools;$seven" timeout 120 wine "$WORK/lone/TarVRK.exe" item >../quoted.log 2>&1)
status=$?
expect "[ $status -eq 0 ] && [ -f found/item.tvrk ]" "a quoted PATH entry was not searched (status $status, see quoted.log)"
(cd missing && WINEPATH="$seven" timeout 120 wine "$WORK/lone/TarVRK.exe" item >../missingvrk.log 2>&1)
status=$?
expect "[ $status -ne 0 ] && grep -qF 'ERROR: Could not find \"vrk.exe\" in the path.' missingvrk.log && [ \"\$(ls missing)\" = item ]" \
    "missing vrk (status $status, see missingvrk.log)"

echo "== TarVRK.exe: whole archives, and what it passes over"
# A file held by another program: 7-Zip warns, the archive there stays as it
# was, the file is named.
HELPERS=$ROOT/build-windows/tests/frontend
mkdir -p lock/tree && printf a >lock/tree/a.txt && printf b >lock/tree/held.doc && printf 'the old archive' >lock/tree.tvrk
win "$HELPERS/hold_file.exe" "$(winpath lock/tree/held.doc)" "$(winpath lock.ready)" "$(winpath lock.release)" &
holder=$!
wait_until 60 "[ -e lock.ready ]"
(cd lock && tarvrk "$vrk_only;$seven" tree >../lock.log 2>&1)
status=$?
touch lock.release
wait "$holder"
expect "[ $status -eq 1 ] && grep -qxF 'Could not read \"tree\\held.doc\".' <(tr -d '\r' <lock.log) && [ \"\$(cat lock/tree.tvrk)\" = 'the old archive' ] && [ \"\$(ls lock | tr '\n' ' ')\" = 'tree tree.tvrk ' ]" \
    "a locked file (status $status, see lock.log)"
# An archive among items and a replaced archive are each said in one line.
mkdir -p said/sub && printf n >said/notes.txt && printf p >said/sub/photos.tvrk
(cd said && tarvrk "$vrk_only;$seven" notes.txt 'sub\photos.tvrk' >../said.log 2>&1)
(cd said && tarvrk "$vrk_only;$seven" notes.txt 'sub\photos.tvrk' >../said2.log 2>&1)
status=$?
skipped='Skipping "sub\photos.tvrk": it is a .tvrk archive, and this run archives.'
expect "[ $status -eq 0 ] && grep -qxF '$skipped' <(tr -d '\r' <said.log) && ! grep -q Replaced said.log && grep -qxF 'Replaced the archive \"Archive.tvrk\" that was there.' <(tr -d '\r' <said2.log) && [ \"\$(members said/Archive.tvrk)\" = 'notes.txt ' ]" \
    "a skipped item or a replaced archive went unsaid (see said.log, said2.log)"
# Entries that Windows opens as devices, made from outside, are refused by
# name at once: never read as a device, never a hang.
for name in nul aux.txt COM1.log; do
    rm -rf devices && mkdir -p devices/tree/sub && printf x >devices/tree/a && printf x >"devices/tree/sub/$name"
    (cd devices && tarvrk_short "$vrk_only;$seven" tree >../devices.log 2>&1)
    status=$?
    expect "[ $status -eq 1 ] && grep -qF '\"tree\\sub\\$name\"' devices.log && [ \"\$(ls -A devices)\" = tree ]" \
        "an entry named $name (status $status, see devices.log)"
done

echo "== vrk.exe: messages"
printf 'tiny' >tiny && mkdir -p outfolder
win "$TOOLS/vrk.exe" tiny tiny.vrk 2>tiny.err
speed=$(tr '\r' '\n' <tiny.err | sed -n 's/.*speed *\([0-9]*\) KiB\/s.*/\1/p' | tail -n 1)
# Four bytes in less than the clock's step cannot make a megabyte a second.
expect "[ -n '$speed' ] && [ '$speed' -lt 1024 ]" "the speed of a tiny input reads ${speed:-nothing} KiB/s"
win "$TOOLS/vrk.exe" tiny outfolder 2>folder.err
status=$?
expect "[ $status -eq 1 ] && grep -qx 'vrk: outfolder: Is a directory' folder.err && [ -z \"\$(ls -A outfolder)\" ]" \
    "an output that is a folder (status $status, see folder.err)"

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
# The console is TarVRK's own only when nobody else uses it. Started from cmd
# or a script it neither clears the window nor waits; redirected, it writes
# everything to the file and never waits.
on_shell() {  # name folder wine-path command line for cmd
    tmux -L "$socket" new-session -d -s "$1" -x 100 -y 30 \
        "cd '$2' && echo 'typed before TarVRK'; WINEPATH='$3' wine cmd /c '$4'; echo \$? >'$WORK/$1.status'; sleep 120"
}
tarvrk_exe=$(winpath "$TOOLS/TarVRK.exe")
on_shell fromcmd "$WORK/missing" "$vrk_only;$seven" "$tarvrk_exe nothere"
wait_until 60 "[ -s fromcmd.status ]"
expect "[ \"\$(cat fromcmd.status 2>/dev/null)\" = 1 ] && screen_of fromcmd | grep -q 'typed before TarVRK' && screen_of fromcmd | grep -qF '\"nothere\" does not exist.' && ! screen_of fromcmd | grep -q 'Press any key'" \
    "started from cmd: the window was cleared or a key awaited"
on_shell script "$WORK/missing" "$vrk_only;$seven" "$tarvrk_exe nothere > script.log 2>&1"
wait_until 60 "[ -s script.status ]"
expect "[ \"\$(cat script.status 2>/dev/null)\" = 1 ] && grep -qF '\"nothere\" does not exist.' missing/script.log && ! grep -q 'Press any key' missing/script.log" \
    "a script's redirected run waited or lost its message"
rm -f missing/script.log
# A double-click with no argument: the usage stays until a key is pressed.
on_console clicked "$WORK/missing" "" "'$TOOLS/TarVRK.exe'"
wait_until 60 "screen_of clicked | grep -q 'Press any key to exit'"
prompted=$?
sleep 2
expect "[ $prompted -eq 0 ] && screen_of clicked | grep -q '^Usage: TarVRK' && [ ! -e clicked.status ]" \
    "a double-click with no argument did not show the usage and wait"
tmux -L "$socket" send-keys -t clicked x
wait_until 20 "[ -s clicked.status ]"
expect "[ \"\$(cat clicked.status 2>/dev/null)\" = 2 ]" "the usage's wait did not end with a key (status 2)"

# vrk.exe names a file rightly on a console of any code page.
on_shell codepage "$WORK" "" "chcp 437 & $(winpath "$TOOLS/vrk.exe") 日本語ünï.txt out.vrk"
wait_until 60 "[ -s codepage.status ]"
expect "screen_of codepage | grep -qxF 'vrk: 日本語ünï.txt: No such file or directory'" \
    "a Unicode name on a code page 437 console: $(screen_of codepage | grep '^vrk:')"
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


echo "== the installer"
# Silent install into a wine folder that has no 7-Zip of its own but the one
# in its install folder; the registry read back; the association and the
# Explorer entries used the way Explorer uses them; silent uninstall.
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
format=$(sed -n 's/^set(VRK_STREAM_FORMAT "\(.*\)")$/\1/p' "$ROOT/CMakeLists.txt")
installed="$DRIVE_C/Program Files/vrk"
# One registry value as "name type data", or nothing when it is not there.
reg_value() { win reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *\\($2\\) \\+\\(REG_[A-Z_]*\\) \\+/\\1 \\2 /p"; }
reg_default() { win reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) \+REG_SZ \+//p'; }
path_before=$(reg_value 'HKCU\Environment' Path)
win "$ROOT/build-windows/vrk-setup.exe" /S
status=$?
expect "[ $status -eq 0 ] && [ \"\$(ls \"$installed\" | tr '\n' ' ')\" = 'LICENSE.txt TarVRK.exe uninstall.exe vrk.exe ' ]" \
    "the silent install (status $status): $(ls "$installed" 2>&1 | tr '\n' ' ')"
command='"C:\Program Files\vrk\TarVRK.exe" "%1"'
echo "registry after the install:"
for key in 'HKCR\.tvrk' 'HKCR\vrk.tvrk' 'HKCR\vrk.tvrk\DefaultIcon' 'HKCR\vrk.tvrk\shell\open\command' \
    'HKCR\*\shell\vrk.AddToTvrk' 'HKCR\*\shell\vrk.AddToTvrk\command' 'HKCR\Directory\shell\vrk.AddToTvrk' \
    'HKCR\Directory\shell\vrk.AddToTvrk\command' 'HKCU\Environment' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vrk'; do
    win reg query "$key" 2>/dev/null | tr -d '\r' | grep -v '^$' | sed 's/^/    /'
done
expect "[ \"\$(reg_default 'HKCR\.tvrk')\" = vrk.tvrk ] && [ \"\$(reg_default 'HKCR\vrk.tvrk\shell\open\command')\" = '$command' ]" \
    ".tvrk is not opened by TarVRK"
expect "[ \"\$(reg_default 'HKCR\*\shell\vrk.AddToTvrk')\" = 'Add to .tvrk archive' ] && [ \"\$(reg_default 'HKCR\Directory\shell\vrk.AddToTvrk')\" = 'Add to .tvrk archive' ] && [ \"\$(reg_default 'HKCR\*\shell\vrk.AddToTvrk\command')\" = '$command' ] && [ \"\$(reg_default 'HKCR\Directory\shell\vrk.AddToTvrk\command')\" = '$command' ]" \
    "no \"Add to .tvrk archive\" for files and folders"
expect "reg_value 'HKCU\Environment' Path | grep -q ';\?C:\\\\Program Files\\\\vrk$'" "the user's PATH lacks the install folder"
expect "[ \"\$(reg_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vrk' DisplayVersion)\" = 'DisplayVersion REG_SZ $version' ]" \
    "the uninstall entry does not carry version $version"
# The version resources say what --version says.
for program in vrk TarVRK; do
    resource=$(strings -el "$installed/$program.exe" | grep -A1 -x ProductVersion | tail -n 1)
    said=$(win "$installed/$program.exe" --version 2>/dev/null | tr -d '\r')
    expect "[ '$resource' = '$version' ] && [ '$said' = '$program $version, stream format $format' ]" \
        "$program.exe: version resource '$resource', --version '$said', project $version"
done
# With 7-Zip installed, a double-click on an archive unpacks it, and the
# Explorer entry archives a folder and a file; vrk.exe is found beside
# TarVRK.exe, with no PATH of ours.
mkdir -p "$DRIVE_C/Program Files/7-Zip" && cp "$WORK/7zip/7za.exe" "$DRIVE_C/Program Files/7-Zip/7z.exe"
mkdir -p shell && cp -r tree shell/ && printf 'one file' >shell/single.txt
# Explorer offers the entry from the classes of every folder and every file.
shell_verb() { timeout 120 wine "$HELPERS/shell_verb.exe" "$@"; }
shell_verb vrk.AddToTvrk "$(winpath shell/tree)" Directory >shell.log 2>&1
status=$?
shell_verb vrk.AddToTvrk "$(winpath shell/single.txt)" '*' >>shell.log 2>&1
expect "[ $status -eq 0 ] && [ \"\$(members shell/tree.tvrk)\" = \"\$(members pack/tree.tvrk)\" ] && [ \"\$(members shell/single.txt.tvrk)\" = 'single.txt ' ]" \
    "\"Add to .tvrk archive\" on a folder and a file (status $status, see shell.log)"
mkdir -p opened && cp pack/tree.tvrk opened/
shell_verb open "$(winpath opened/tree.tvrk)" >opened.log 2>&1
status=$?
expect "[ $status -eq 0 ] && diff -r tree opened/tree" "opening a .tvrk did not unpack it (status $status, see opened.log)"
rm -rf "$DRIVE_C/Program Files/7-Zip"
# The uninstaller copies itself away and ends at once; it is done when the
# folder is gone.
win "$installed/uninstall.exe" /S
wait_until 60 "[ ! -e \"$installed\" ]"
left=
for key in 'HKCR\.tvrk' 'HKCR\vrk.tvrk' 'HKCR\*\shell\vrk.AddToTvrk' 'HKCR\Directory\shell\vrk.AddToTvrk' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vrk'; do
    win reg query "$key" >/dev/null 2>&1 && left="$left $key"
done
expect "[ ! -e \"$installed\" ] && [ -z '$left' ] && [ \"\$(reg_value 'HKCU\Environment' Path)\" = '$path_before' ]" \
    "the uninstaller left${left:- nothing in the registry}; PATH now '$(reg_value 'HKCU\Environment' Path)', before '$path_before'"
cd "$ROOT"
echo "Windows tests took $(($(date +%s) - started)) s"
echo "$checks passed, $failures failed"
[ "$failures" -eq 0 ]
