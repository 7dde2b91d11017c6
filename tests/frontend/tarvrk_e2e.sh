#!/usr/bin/env bash
# TarVRK with the real 7-Zip and vrk: archive trees, extract them into fresh
# folders and compare byte for byte; every ending's message and status.
# Then the faults once found, one row each: the run must end soundly and
# touch nothing but the named items and the archive.
# Usage: tarvrk_e2e.sh TARVRK VRK_DIR VERSION. Needs no terminal. Exits 77
# (skip) when 7-Zip is not installed. Cleans up only its own temp folder.
set -u

tarvrk=$(realpath "$1")
vrk_dir=$(realpath "$2")
version=$3

if ! command -v 7z >/dev/null && ! command -v 7za >/dev/null && [ ! -e /usr/lib/p7zip/7z ]; then
    echo "SKIP: 7-Zip (7z or 7za) is not installed"
    exit 77
fi
if [ ! -x "$tarvrk" ] || [ ! -x "$vrk_dir/vrk" ]; then
    echo "FAIL: need $tarvrk and $vrk_dir/vrk"
    exit 1
fi

work=$(mktemp -d /tmp/tarvrk-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
run_path="$vrk_dir:$PATH"
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
        echo "  status $status; stdout:"; sed 's/^/    /' "$work/out"
        echo "  stderr:"; sed 's/^/    /' "$work/err"
    fi
}

# tarvrk FOLDER ARGS...: runs TarVRK in FOLDER with no standard input;
# leaves $status, $work/out and $work/err. A run that hangs is killed.
tarvrk() {
    local folder=$1
    shift
    (cd "$folder" && PATH=$run_path timeout 300 "$tarvrk" "$@" </dev/null >"$work/out" 2>"$work/err")
    status=$?
}

said() { grep -qF -- "$1" "$work/out" "$work/err"; }
stderr_says() { grep -qxF -- "$1" "$work/err"; }
no_prompt() { ! said "Press any key"; }
ended_ok() { [ "$status" = 0 ] && ! said "ERROR:" && no_prompt && head -n1 "$work/out" | grep -qx "TarVRK Archiver v1.1"; }
ended_with() { [ "$status" = "$1" ] && stderr_says "$2" && no_prompt; }
same_tree() { diff -r --no-dereference "$1" "$2" >/dev/null; }
absent() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
# No private folder of a run is left in FOLDER.
no_leftovers() { [ -z "$(find "$1" -maxdepth 1 -name '.*.tvrk-*' -print -quit)" ]; }

# state FOLDER: every entry with its kind and mode, and for all but folders
# (whose times change as entries come and go) size, time and link target, so
# that any change shows. Contents are not read: a pipe would block.
state() {
    (cd "$1" && { find . -type d -printf '%p %y %m\n'; find . ! -type d -printf '%p %y %m %s %T@ %l\n'; } |
        LC_ALL=C sort)
}
# unchanged_but BEFORE FOLDER NAME...: FOLDER is as recorded in BEFORE apart
# from the named entries (./NAME and anything under it).
unchanged_but() {
    local before=$1 folder=$2 filter='^$'
    shift 2
    for name in "$@"; do filter="$filter|^\./$(printf '%s' "$name" | sed 's/[][\.*^$/]/\\&/g')( |/)"; done
    diff <(grep -Ev "$filter" "$before") <(state "$folder" | grep -Ev "$filter") >/dev/null
}

make_tree() {  # make_tree FOLDER: text, binary, empty and odd names
    mkdir -p "$1/sub dir/deeper" "$1/Ünïcödé ñame"
    printf 'line one\nline two\n' >"$1/notes.txt"
    seq 1 20000 >"$1/sub dir/numbers.txt"
    head -c 150000 /dev/urandom >"$1/sub dir/deeper/random.bin"
    : >"$1/empty file"
    printf 'größe' >"$1/Ünïcödé ñame/straße.txt"
    printf '\0\1\2\377' >"$1/sub dir/tiny.bin"
}

# One folder: the tar and the archive go beside it; extracting a copy of the
# archive into a fresh folder gives back every byte.
src=$work/one
make_tree "$src/My Tree"
tarvrk "$src" "My Tree"
check "one folder is archived" ended_ok
check "the archive is written" test -s "$src/My Tree.tvrk"
check "the tar is deleted" absent "$src/My Tree.tar"
mkdir "$work/one-out"
cp "$src/My Tree.tvrk" "$work/one-out/"
tarvrk "$work" "$work/one-out/My Tree.tvrk"
check "the archive is extracted by its full path" ended_ok
check "the extracted tree is identical" same_tree "$src/My Tree" "$work/one-out/My Tree"
check "the restored tar is deleted" absent "$work/one-out/My Tree.tar"
check "no private folder is left beside the archive" no_leftovers "$src"
check "nor where it was extracted" no_leftovers "$work/one-out"

# Several items make Archive.tvrk beside the first; an upper-case .TVRK is
# extracted like any other.
src=$work/many
make_tree "$src/tree"
printf 'alone\n' >"$src/a file.txt"
head -c 5000 /dev/urandom >"$src/c.bin"
tarvrk "$src" "a file.txt" tree c.bin
check "several items are archived" ended_ok
check "they make Archive.tvrk" test -s "$src/Archive.tvrk"
check "Archive.tar is deleted" absent "$src/Archive.tar"
mkdir "$work/many-out"
cp "$src/Archive.tvrk" "$work/many-out/ARCHIVE.TVRK"
tarvrk "$work/many-out" "$work/many-out/ARCHIVE.TVRK"
check "an upper-case archive is extracted" ended_ok
check "every item is back" same_tree "$src/tree" "$work/many-out/tree"
check "the file item is back" cmp -s "$src/a file.txt" "$work/many-out/a file.txt"
check "the binary item is back" cmp -s "$src/c.bin" "$work/many-out/c.bin"
check "ARCHIVE.tar is deleted" absent "$work/many-out/ARCHIVE.tar"

# Several archives in one run, each into its own folder; an item among them
# is passed over; an archive given without a folder goes to the current one.
mkdir "$work/x1" "$work/x2" "$work/x3"
cp "$work/one/My Tree.tvrk" "$work/x1/"
cp "$work/many/Archive.tvrk" "$work/x2/"
cp "$work/many/Archive.tvrk" "$work/x3/photos.tvrk"
tarvrk "$work/x3" "$work/x1/My Tree.tvrk" "$work/many/a file.txt" "$work/x2/Archive.tvrk" photos.tvrk
check "several archives are extracted" ended_ok
check "the first into its folder" same_tree "$work/one/My Tree" "$work/x1/My Tree"
check "the second into its folder" same_tree "$work/many/tree" "$work/x2/tree"
check "a bare archive name into the current folder" same_tree "$work/many/tree" "$work/x3/tree"
check "the passed-over item is untouched" cmp -s "$work/many/a file.txt" <(printf 'alone\n')

# Names a shell would act on are only names: nothing else runs, and names
# that look like switches or standard streams are files like any other.
src=$work/odd
mkdir -p "$src"
for name in 'a"b' '$(touch pwned)' 'x;y' 'c&d' '`touch pwned2`' '-sdel' ':colon' "it's"; do
    printf '%s\n' "$name" >"$src/$name"
done
cp -r "$src" "$work/odd-before"
tarvrk "$src" 'a"b' '$(touch pwned)' 'x;y' 'c&d' '`touch pwned2`' '-sdel' ':colon' "it's"
check "odd names are archived" ended_ok
mkdir "$work/odd-out"
mv "$src/Archive.tvrk" "$work/odd-out/"
check "the items are untouched and nothing else appeared" same_tree "$work/odd-before" "$src"
tarvrk "$work/odd-out" Archive.tvrk
check "odd names are extracted" ended_ok
rm "$work/odd-out/Archive.tvrk"
check "odd names come back byte for byte" same_tree "$work/odd-before" "$work/odd-out"
for name in '$(touch pwned)' ':colon' '-sdel'; do
    mkdir "$work/single"
    cp "$src/$name" "$work/single/"
    tarvrk "$work/single" "$name"
    check "a lone item named $name is archived" ended_ok
    check "into $name.tvrk" test -s "$work/single/$name.tvrk"
    rm "$work/single/$name"
    tarvrk "$work/single" "$name.tvrk"
    check "and extracted from it" cmp -s "$src/$name" "$work/single/$name"
    rm -r "$work/single"
done
check "no command substitution ran anywhere" test -z "$(find "$work" /tmp -maxdepth 3 -name 'pwned*' 2>/dev/null)"

# The endings. No terminal: the message, no prompt, no wait.
mkdir "$work/end"
tarvrk "$work/end" ""
check "an empty first argument" ended_with 1 "ERROR: No files or folders to compress."
printf 'x\n' >"$work/end/x"
tarvrk "$work/end" x "" x
check "an empty argument later, which once hid the rest" ended_with 1 "ERROR: Argument 2 is empty; it names nothing."
check "nothing is made" absent "$work/end/Archive.tvrk"

if [ -z "$(PATH=/usr/bin:/bin command -v vrk)" ]; then
    (cd "$work/end" && PATH=/usr/bin:/bin timeout 60 "$tarvrk" x </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "vrk not found" ended_with 1 'ERROR: Could not find "vrk" in the path.'
fi

head -c 1000 /dev/urandom >"$work/end/damaged.tvrk"
tarvrk "$work/end" damaged.tvrk
check "vrk's failure" ended_with 1 "ERROR: vrk returned error code 1."
check "its empty private folder goes" no_leftovers "$work/end"

printf 'plain text, no tar\n' >"$work/end/junk.txt"
PATH=$run_path vrk "$work/end/junk.txt" "$work/end/junk.tvrk" 2>/dev/null
tarvrk "$work/end" junk.tvrk
check "7-Zip's fatal error on an unpack" ended_with 2 "ERROR: 7-Zip returned error code 2 (Fatal error)."
kept=$(sed -n 's/^The intermediate folder "\(.*\)" is kept, with "\(.*\)" in it\.$/\2/p' "$work/err")
check "the restored tar is kept where the message says" cmp -s "$work/end/$kept" "$work/end/junk.txt"

# The faults once found, one row each. Each row records its folder first and
# checks that nothing but the named items and the archive changed.

row_1() {  # an unrelated NAME.tar beside the item is the user's, not ours
    local d=$work/row1
    mkdir -p "$d/photos" "$d/other"
    printf 'picture\n' >"$d/photos/p.txt"
    printf 'member\n' >"$d/other/member.txt"
    (cd "$d/other" && 7z a -ttar ../photos.tar member.txt >/dev/null)
    cp "$d/photos.tar" "$work/row1-photos.tar"
    state "$d" >"$work/before"
    tarvrk "$d" photos
    check "row 1: TarVRK photos beside photos.tar" ended_ok
    check "row 1: the user's photos.tar is untouched" cmp -s "$d/photos.tar" "$work/row1-photos.tar"
    check "row 1: only photos.tvrk is new" unchanged_but "$work/before" "$d" photos.tvrk
    mkdir "$d/out"
    cp "$d/photos.tvrk" "$d/out/"
    tarvrk "$d/out" photos.tvrk
    check "row 1: the archive holds the folder alone" same_tree "$d/photos" "$d/out/photos"
    check "row 1: and not the tar's members" absent "$d/out/member.txt"

    printf 'text\n' >"$d/a.txt"
    cp "$d/photos.tar" "$d/Archive.tar"
    state "$d" >"$work/before"
    tarvrk "$d" a.txt Archive.tar
    check "row 1: TarVRK a.txt Archive.tar" ended_ok
    check "row 1: the user's Archive.tar is kept" cmp -s "$d/Archive.tar" "$work/row1-photos.tar"
    check "row 1: only Archive.tvrk is new" unchanged_but "$work/before" "$d" Archive.tvrk
}

row_2() {  # an archive holding a top-level Archive.tar
    local d=$work/row2
    mkdir "$d"
    cp "$work/row1/Archive.tvrk" "$d/"
    state "$d" >"$work/before"
    tarvrk "$d" Archive.tvrk
    check "row 2: an archive holding Archive.tar is extracted" ended_ok
    check "row 2: the member Archive.tar is there whole" cmp -s "$d/Archive.tar" "$work/row1-photos.tar"
    check "row 2: and a.txt beside it" cmp -s "$d/a.txt" "$work/row1/a.txt"
    check "row 2: nothing else" unchanged_but "$work/before" "$d" Archive.tar a.txt
}

row_3() {  # extracting beside an unrelated tar of the archive's name
    local d=$work/row3
    mkdir "$d"
    cp "$work/row1/photos.tvrk" "$work/row1/photos.tar" "$d/"
    state "$d" >"$work/before"
    tarvrk "$d" photos.tvrk
    check "row 3: extracting photos.tvrk beside photos.tar" ended_ok
    check "row 3: the folder is back" same_tree "$work/row1/photos" "$d/photos"
    check "row 3: the user's tar is untouched" cmp -s "$d/photos.tar" "$work/row1-photos.tar"
    check "row 3: nothing else changed" unchanged_but "$work/before" "$d" photos
}

row_4() {  # a missing item ends the run before anything is written
    local d=$work/row4
    mkdir -p "$d/docs"
    printf 'a\n' >"$d/a.txt"
    head -c 100000 /dev/urandom >"$d/docs/r.bin"
    tarvrk "$d" a.txt docs
    check "row 4: the first archive is made" ended_ok
    cp "$d/Archive.tvrk" "$work/row4-archive"
    state "$d" >"$work/before"
    tarvrk "$d" a.txt nosuchfile
    check "row 4: a missing item" ended_with 1 'ERROR: "nosuchfile" does not exist.'
    check "row 4: the archive is untouched" cmp -s "$d/Archive.tvrk" "$work/row4-archive"
    tarvrk "$d" nosuchfolder
    check "row 4: a missing lone item" ended_with 1 'ERROR: "nosuchfolder" does not exist.'
    check "row 4: nothing changed" unchanged_but "$work/before" "$d"
}

row_5() {  # a name starting with @ is a file, not a list of names
    local d=$work/row5
    mkdir -p "$d/in" "$d/out"
    printf 'secret\n' >"$d/secret.txt"
    printf '%s\n' "$d/secret.txt" >"$d/in/evil"
    printf 'x\n' >"$d/in/@evil"
    state "$d/in" >"$work/before"
    tarvrk "$d/in" @evil
    check "row 5: TarVRK @evil" ended_ok
    check "row 5: only @evil.tvrk is new" unchanged_but "$work/before" "$d/in" @evil.tvrk
    cp "$d/in/@evil.tvrk" "$d/out/"
    tarvrk "$d/out" @evil.tvrk
    check "row 5: @evil.tvrk is extracted" ended_ok
    check "row 5: it held @evil" cmp -s "$d/out/@evil" "$d/in/@evil"
    check "row 5: and not the file it names" absent "$d/out/secret.txt"
}

row_6() {  # '*' in a name is a character, archiving and extracting
    local d=$work/row6
    mkdir -p "$d/in" "$d/out"
    printf '1\n' >"$d/in/a*"
    printf '2\n' >"$d/in/abc"
    printf '3\n' >"$d/in/axe"
    state "$d/in" >"$work/before"
    tarvrk "$d/in" 'a*'
    check "row 6: TarVRK 'a*'" ended_ok
    check "row 6: only a*.tvrk is new" unchanged_but "$work/before" "$d/in" 'a*.tvrk'
    cp "$d/in/a*.tvrk" "$d/out/"
    (cd "$d/in" && 7z a -ttar ../out/abc.tar abc axe >/dev/null)
    state "$d/out" >"$work/before"
    tarvrk "$d/out" 'a*.tvrk'
    check "row 6: a*.tvrk beside abc.tar is extracted" ended_ok
    check "row 6: it held a* alone" unchanged_but "$work/before" "$d/out" 'a*'
    check "row 6: a* is back" cmp -s "$d/out/a*" "$d/in/a*"
    # 7-Zip's output switch would take a '*' in the folder for the archive's name.
    mkdir "$d/star*"
    cp "$d/in/a*.tvrk" "$d/star*/"
    state "$d" >"$work/before"
    tarvrk "$d" "$d/star*/a*.tvrk"
    check "row 6: an archive in a folder named star*" ended_ok
    check "row 6: is unpacked into that folder" cmp -s "$d/star*/a*" "$d/in/a*"
    check "row 6: and nowhere else" unchanged_but "$work/before" "$d" 'star*/a*'
}

row_7() {  # pipes are refused; a stop request stops the child too
    local d=$work/row7
    mkdir -p "$d/tree/deep"
    mkfifo "$d/p" "$d/tree/deep/q"
    state "$d" >"$work/before"
    (cd "$d" && PATH=$run_path timeout 60 "$tarvrk" p </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "row 7: a pipe" ended_with 1 'ERROR: "p" is not a regular file, folder or symbolic link.'
    (cd "$d" && PATH=$run_path timeout 60 "$tarvrk" tree </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "row 7: a pipe inside a folder" \
        ended_with 1 'ERROR: "tree/deep/q" is not a regular file, folder or symbolic link.'
    check "row 7: nothing changed" unchanged_but "$work/before" "$d"

    mkdir "$d/big"
    head -c 30000000 /dev/urandom >"$d/big/r.bin"
    state "$d" >"$work/before"
    (cd "$d" && PATH=$run_path exec timeout 120 "$tarvrk" big </dev/null >"$work/out" 2>"$work/err") &
    local runner=$! front="" child="" i
    for i in $(seq 600); do
        front=$(pgrep -P "$runner" -x TarVRK)
        [ -n "$front" ] && child=$(pgrep -P "$front" -x vrk)
        [ -n "$child" ] && break
        sleep 0.05
    done
    if [ -n "$child" ]; then
        kill -TERM "$front"
        wait "$runner"
        status=$?
        check "row 7: SIGTERM while vrk runs ends the run" ended_with 143 "ERROR: Stopped on request."
        check "row 7: vrk is stopped with it" test ! -e "/proc/$child"
        check "row 7: no archive is made" absent "$d/big.tvrk"
        check "row 7: only the named private folder stays" \
            unchanged_but "$work/before" "$d" "$(basename "$(find "$d" -maxdepth 1 -name '.big.tvrk-*')")"
    else
        wait "$runner"
        failed=$((failed + 1))
        echo "FAIL: row 7: vrk never started"
    fi
}

row_8() {  # an overwrite question with a pipe on the input ends the run
    local d=$work/row8
    mkdir -p "$d"
    cp "$work/row1/photos.tvrk" "$d/"
    mkdir "$d/photos"
    printf 'changed\n' >"$d/photos/p.txt"
    state "$d" >"$work/before"
    local fd sleeper
    exec {fd}< <(exec sleep 600)
    sleeper=$!
    (cd "$d" && PATH=$run_path timeout 60 "$tarvrk" photos.tvrk <&"$fd" >"$work/out" 2>"$work/err")
    status=$?
    exec {fd}<&-
    kill "$sleeper" 2>/dev/null
    check "row 8: the question ends the run instead of waiting" \
        ended_with 255 "ERROR: 7-Zip returned error code 255 (Stopped by the user)."
    check "row 8: the user's file is untouched" cmp -s "$d/photos/p.txt" <(printf 'changed\n')
    check "row 8: only the named private folder stays" \
        unchanged_but "$work/before" "$d" "$(basename "$(find "$d" -maxdepth 1 -name '.photos.tvrk-*')")"
}

row_9() {  # names as users type them
    local d=$work/row9
    mkdir -p "$d/a/photos" "$d/b/photos" "$d/c/photos/sub"
    for x in a b c; do printf 'p\n' >"$d/$x/photos/p.txt"; done
    state "$d/a" >"$work/before"
    tarvrk "$d/a" photos/
    check "row 9: TarVRK photos/" ended_ok
    check "row 9: makes photos.tvrk beside the folder" unchanged_but "$work/before" "$d/a" photos.tvrk
    state "$d/b" >"$work/before"
    tarvrk "$d/b/photos" .
    check "row 9: TarVRK ." ended_ok
    check "row 9: makes photos.tvrk beside the folder it stands for" unchanged_but "$work/before" "$d/b" photos.tvrk
    state "$d/c" >"$work/before"
    tarvrk "$d/c/photos/sub" ..
    check "row 9: TarVRK .." ended_ok
    check "row 9: makes photos.tvrk for the folder above" unchanged_but "$work/before" "$d/c" photos.tvrk
    mkdir "$d/out"
    cp "$d/b/photos.tvrk" "$d/out/"
    tarvrk "$d/out" photos.tvrk
    check "row 9: the archive of . holds the folder by its name" same_tree "$d/b/photos" "$d/out/photos"
}

row_10() {  # help, usage and version
    local d=$work/row10
    mkdir "$d"
    state "$d" >"$work/before"
    tarvrk "$d" --help
    check "row 10: --help shows the usage" \
        eval '[ "$status" = 0 ] && grep -q "^Usage: TarVRK" "$work/out" && [ ! -s "$work/err" ]'
    tarvrk "$d" -h
    check "row 10: -h too" eval '[ "$status" = 0 ] && grep -q "^Usage: TarVRK" "$work/out"'
    tarvrk "$d"
    check "row 10: no argument shows the usage" \
        eval '[ "$status" = 2 ] && grep -q "^Usage: TarVRK" "$work/err" && [ ! -s "$work/out" ]'
    tarvrk "$d" --version
    check "row 10: --version" eval '[ "$status" = 0 ] && [ "$(cat "$work/out")" = "TarVRK $version" ]'
    tarvrk "$d" -V
    check "row 10: -V" eval '[ "$status" = 0 ] && [ "$(cat "$work/out")" = "TarVRK $version" ]'
    check "row 10: nothing is made" unchanged_but "$work/before" "$d"
    printf 'really\n' >"$d/--help"
    tarvrk "$d" ./--help
    check "row 10: a file named --help is given as ./--help" ended_ok
    check "row 10: into --help.tvrk" test -s "$d/--help.tvrk"
}

row_11() {  # 7-Zip only in its install folder is started by its full path
    local d=$work/row11 timeout
    timeout=$(command -v timeout)
    if [ ! -x /usr/lib/p7zip/7z ]; then
        echo "SKIP: row 11: no /usr/lib/p7zip/7z"
        return
    fi
    mkdir -p "$d/bin" "$d/in/photos" "$d/out"
    ln -s "$vrk_dir/vrk" "$d/bin/vrk"
    printf 'p\n' >"$d/in/photos/p.txt"
    (cd "$d/in" && PATH=$d/bin "$timeout" 120 "$tarvrk" photos </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "row 11: archiving with 7-Zip found in /usr/lib/p7zip" ended_ok
    cp "$d/in/photos.tvrk" "$d/out/"
    (cd "$d/out" && PATH=$d/bin "$timeout" 120 "$tarvrk" photos.tvrk </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "row 11: extracting with it" ended_ok
    check "row 11: the folder is back" same_tree "$d/in/photos" "$d/out/photos"
}

while IFS='|' read -r row what; do
    echo "row $row: $what"
    "row_$row"
done <<'ROWS'
1|a folder beside an unrelated tar of its name; an item named Archive.tar
2|an archive holding a top-level Archive.tar
3|extracting beside an unrelated tar of the archive's name
4|a missing item, alone or among others
5|an item named @evil
6|a '*' in a name, archiving and extracting
7|a pipe, alone or in a folder; SIGTERM while vrk runs
8|an overwrite question with a pipe on the input
9|photos/, . and ..
10|--help, -h, no argument, --version, -V, ./--help
11|7-Zip only in /usr/lib/p7zip
ROWS

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
