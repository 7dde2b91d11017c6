#!/usr/bin/env bash
# TarVRK with the real vrk: archive trees, extract them into fresh folders
# and compare every entry (kind, mode, size, bytes, time, link text, hard
# links, owner as root); hostile archives; every ending's message and status.
# Then the faults once found, one row each: the run must end soundly and
# touch nothing but the named items and the archive.
# Usage: tarvrk_e2e.sh TARVRK VRK_DIR VERSION. Needs no terminal; python3
# makes the trees and the hostile tars. Cleans up only its own temp folder.
set -u

tarvrk=$(realpath "$1")
vrk_dir=$(realpath "$2")
version=$3

tool=$(dirname "$(realpath "$0")")/tree_tool.py
if [ ! -x "$tarvrk" ] || [ ! -x "$vrk_dir/vrk" ]; then
    echo "FAIL: need $tarvrk and $vrk_dir/vrk"
    exit 1
fi

work=$(mktemp -d /tmp/tarvrk-e2e-XXXXXX)
# Restored read-only folders need write permission back before they go.
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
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
# only FOLDER NAME...: the folder holds exactly the named entries.
only() {
    local folder=$1
    shift
    [ "$(ls -A "$folder" | LC_ALL=C sort)" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ]
}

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
check "its private folder goes" no_leftovers "$work/end"

# The faults once found, one row each. Each row records its folder first and
# checks that nothing but the named items and the archive changed.

row_1() {  # an unrelated NAME.tar beside the item is the user's, not ours
    local d=$work/row1
    mkdir -p "$d/photos" "$d/other"
    printf 'picture\n' >"$d/photos/p.txt"
    printf 'member\n' >"$d/other/member.txt"
    (cd "$d/other" && tar -cf ../photos.tar member.txt)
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
    (cd "$d/in" && tar -cf ../out/abc.tar abc axe)
    state "$d/out" >"$work/before"
    tarvrk "$d/out" 'a*.tvrk'
    check "row 6: a*.tvrk beside abc.tar is extracted" ended_ok
    check "row 6: it held a* alone" unchanged_but "$work/before" "$d/out" 'a*'
    check "row 6: a* is back" cmp -s "$d/out/a*" "$d/in/a*"
    mkdir "$d/star*"
    cp "$d/in/a*.tvrk" "$d/star*/"
    state "$d" >"$work/before"
    tarvrk "$d" "$d/star*/a*.tvrk"
    check "row 6: an archive in a folder named star*" ended_ok
    check "row 6: is unpacked into that folder" cmp -s "$d/star*/a*" "$d/in/a*"
    check "row 6: and nowhere else" unchanged_but "$work/before" "$d" 'star*/a*'
}

row_7() {  # a pipe as an item is refused; inside a folder it is stored as such
    local d=$work/row7
    mkdir -p "$d/tree/deep"
    mkfifo "$d/p" "$d/tree/deep/q"
    state "$d" >"$work/before"
    tarvrk "$d" p
    check "row 7: a pipe" ended_with 1 'ERROR: "p" is not a regular file, folder or symbolic link.'
    check "row 7: nothing changed" unchanged_but "$work/before" "$d"
    # Never opened: a reader would wait for ever.
    tarvrk "$d" tree
    check "row 7: a folder holding a pipe is archived" ended_ok
    PATH=$run_path vrk d "$d/tree.tvrk" : 2>/dev/null | tar -tvf - >"$work/members"
    check "row 7: the pipe is a pipe in the tar" grep -q '^p.* tree/deep/q$' "$work/members"
}

row_8() {  # a member of the archive is already there: nothing is unpacked
    local d=$work/row8
    mkdir -p "$d"
    cp "$work/row1/photos.tvrk" "$d/"
    mkdir "$d/photos"
    printf 'changed\n' >"$d/photos/p.txt"
    state "$d" >"$work/before"
    tarvrk "$d" photos.tvrk
    check "row 8: an existing entry ends the run, naming it" \
        ended_with 1 'ERROR: "photos" already exists; nothing was unpacked.'
    check "row 8: the user's file is untouched and nothing is left" unchanged_but "$work/before" "$d"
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

# ---- Every kind of entry comes back exactly: the tree of tree_tool.py
# (modes 0600 to 1777, old and new times, links of every kind, hard links,
# empty files and folders, names with spaces, newlines and non-UTF-8 bytes;
# as root also owners, set-id bits and a device).
# The tree's entries, less the archive beside it.
tree_state() { python3 "$tool" state "$1" | grep -v "^b't.tvrk' "; }
fidelity() {
    local d=$work/exact
    mkdir -p "$d/src" "$d/out" "$d/tar"
    python3 "$tool" make "$d/src"
    tree_state "$d/src" >"$work/tree-before"
    tarvrk "$d/src" t
    check "exact: the tree is archived" ended_ok
    check "exact: the tree is untouched" eval 'tree_state "$d/src" | diff -q "$work/tree-before" - >/dev/null'
    check "exact: only the archive is new" only "$d/src" t t.tvrk
    mv "$d/src/t.tvrk" "$d/out/"
    tarvrk "$d/out" t.tvrk
    check "exact: the archive is unpacked" eval '[ "$status" = 0 ] && ! said "ERROR:"'
    check "exact: nothing but the tree is left" only "$d/out" t t.tvrk
    # Without root a pipe is skipped with a note, and only root keeps owners.
    local expected=$work/tree-before
    if [ "$(id -u)" != 0 ]; then
        check "exact: the pipe is skipped with a note" said 'Note: skipped the pipe "t/fifo"'
        grep -v "^b't/fifo' " "$work/tree-before" >"$work/tree-expected"
        expected=$work/tree-expected
    fi
    check "exact: every entry is as it was" eval 'tree_state "$d/out" | diff "$expected" - >&2'
    # A plain tar: GNU tar unpacks it as well.
    tarvrk "$d/src" t
    PATH=$run_path vrk d "$d/src/t.tvrk" : 2>/dev/null | (cd "$d/tar" && tar -xpf - 2>/dev/null)
    rm -f "$d/src/t.tvrk"
    if [ "$(id -u)" = 0 ]; then
        check "exact: GNU tar restores the same tree" eval 'tree_state "$d/tar" | diff -q "$work/tree-before" - >/dev/null'
    fi
    chmod -R u+rwx "$d"
}

# ---- Hostile archives, made by Python's tarfile: nothing lands outside the
# destination, and the refusal names the member.
hostile() {
    local d=$work/hostile outside=$work/hostile-outside
    mkdir -p "$d/tars" "$outside"
    printf 'secret\n' >"$outside/secret"
    python3 "$tool" hostile "$d/tars" "$outside" >"$work/cases"
    state "$outside" >"$work/outside-before"
    while IFS='|' read -r name expect text; do
        local dest=$d/$name
        mkdir -p "$dest"
        PATH=$run_path vrk "$d/tars/$name.tar" "$dest/$name.tvrk" 2>/dev/null
        tarvrk "$dest" "$name.tvrk"
        check "hostile $name: nothing outside changed" unchanged_but "$work/outside-before" "$outside"
        check "hostile $name: no private folder is left" no_leftovers "$dest"
        case $expect in
        refused)
            check "hostile $name: refused and named" \
                eval '[ "$status" = 1 ] && grep -qF -- "Refused \"$text\"" "$work/err"'
            check "hostile $name: nothing is unpacked" only "$dest" "$name.tvrk"
            ;;
        skipped)
            check "hostile $name: the note names it" eval '[ "$status" = 0 ] && grep -qF -- "$text" "$work/err"'
            ;;
        kept)
            check "hostile $name: unpacked" eval '[ "$status" = 0 ] && [ -e "$dest/$text" -o -L "$dest/$text" ]'
            ;;
        esac
    done <"$work/cases"
    check "hostile link-then-file: a file, not written through the link" \
        eval '[ -f "$d/link-then-file/f" ] && [ ! -L "$d/link-then-file/f" ] && [ "$(cat "$outside/secret")" = secret ]'
    if [ "$(id -u)" = 0 ]; then
        check "hostile setuid: kept as root" eval '[ "$(stat -c %a "$d/setuid/s")" = 4755 ]'
    else
        check "hostile setuid: dropped" eval '[ "$(stat -c %a "$d/setuid/s")" = 755 ]'
    fi

    # A vrk stream that holds a zip, a gzip or plain text is no tar.
    mkdir -p "$d/notar"
    printf 'text\n' >"$d/notar/t.txt"
    (cd "$d/notar" && python3 -c 'import zipfile; zipfile.ZipFile("z.zip", "w").write("t.txt")' &&
        tar -czf t.tgz t.txt)
    for kind in z.zip t.tgz t.txt; do
        mkdir "$d/notar/$kind-out"
        PATH=$run_path vrk "$d/notar/$kind" "$d/notar/$kind-out/x.tvrk" 2>/dev/null
        tarvrk "$d/notar/$kind-out" x.tvrk
        check "hostile: a vrk stream of $kind is not unpacked" \
            eval '[ "$status" = 1 ] && said "holds no tar" && only "$d/notar/$kind-out" x.tvrk'
    done
}

# ---- A stop (SIGINT, SIGTERM, SIGHUP) while packing or unpacking leaves the
# user's items and the archive, and nothing else.
stops() {
    local d=$work/stops
    mkdir -p "$d/pack/big" "$d/unpack"
    head -c 40000000 /dev/urandom >"$d/pack/big/r.bin"
    head -c 10000000 /dev/zero >"$d/pack/big/zeros"
    tarvrk "$d/pack" big
    mv "$d/pack/big.tvrk" "$d/unpack/"
    while read -r signal direction; do
        local folder=$d/$direction argument=big
        [ "$direction" = unpack ] && argument=big.tvrk
        state "$folder" >"$work/before"
        (cd "$folder" && PATH=$run_path exec timeout 120 "$tarvrk" "$argument" </dev/null >"$work/out" 2>"$work/err") &
        local runner=$! front="" child="" i
        for i in $(seq 600); do
            front=$(pgrep -P "$runner" -x TarVRK)
            [ -n "$front" ] && child=$(pgrep -P "$front" -x vrk)
            [ -n "$child" ] && break
            sleep 0.05
        done
        if [ -z "$child" ]; then
            wait "$runner"
            failed=$((failed + 1))
            echo "FAIL: stop $signal while ${direction}ing: vrk never started"
            continue
        fi
        sleep 0.3
        kill "-$signal" "$front"
        wait "$runner"
        status=$?
        check "stop $signal while ${direction}ing: the run says so" \
            eval '[ "$status" -gt 128 ] && stderr_says "ERROR: Stopped on request."'
        check "stop $signal while ${direction}ing: vrk is stopped with it" test ! -e "/proc/$child"
        check "stop $signal while ${direction}ing: nothing but the user's entries is left" \
            unchanged_but "$work/before" "$folder"
        check "stop $signal while ${direction}ing: no hidden folder" no_leftovers "$folder"
    done <<'STOPS'
TERM pack
INT unpack
HUP pack
TERM unpack
STOPS
}

# ---- Unpacking whole or not at all: a damaged archive, a second unpack.
whole() {
    local d=$work/whole
    mkdir -p "$d/src/docs" "$d/out"
    printf 'a\n' >"$d/src/docs/a.txt"
    head -c 300000 /dev/urandom >"$d/src/docs/b.bin"
    printf 'c\n' >"$d/src/docs/c.txt"
    tarvrk "$d/src" docs
    cp "$d/src/docs.tvrk" "$d/out/"
    tarvrk "$d/out" docs.tvrk
    check "whole: the first unpack" ended_ok
    state "$d/out" >"$work/before"
    tarvrk "$d/out" docs.tvrk
    check "whole: a second unpack without a terminal names the first entry, asks nothing" \
        ended_with 1 'ERROR: "docs" already exists; nothing was unpacked.'
    check "whole: and changes nothing" unchanged_but "$work/before" "$d/out"
    mkdir "$d/cut"
    head -c $(($(stat -c %s "$d/src/docs.tvrk") * 2 / 3)) "$d/src/docs.tvrk" >"$d/cut/docs.tvrk"
    state "$d/cut" >"$work/before"
    tarvrk "$d/cut" docs.tvrk
    check "whole: a damaged archive fails" eval '[ "$status" != 0 ] && said "ERROR:"'
    check "whole: and leaves the folder as it was" unchanged_but "$work/before" "$d/cut"
}

# ---- Two items with one last path part would be one member: the run ends
# first, naming both.
same_names() {
    local d=$work/same
    mkdir -p "$d/A" "$d/B" "$d/x/docs" "$d/y/docs"
    echo 'from A' >"$d/A/readme.txt"
    echo B >"$d/B/readme.txt"
    state "$d" >"$work/before"
    tarvrk "$d" "$d/B/readme.txt" "$d/A/readme.txt"
    check "same names: absolute paths" ended_with 1 \
        "ERROR: \"$d/B/readme.txt\" and \"$d/A/readme.txt\" would both be stored as \"readme.txt\"; archive them apart."
    tarvrk "$d/B" readme.txt ../A/readme.txt
    check "same names: relative paths" ended_with 1 \
        'ERROR: "readme.txt" and "../A/readme.txt" would both be stored as "readme.txt"; archive them apart.'
    tarvrk "$d" x/docs y/docs/
    check "same names: two folders" ended_with 1 \
        'ERROR: "x/docs" and "y/docs/" would both be stored as "docs"; archive them apart.'
    check "same names: nothing is made" unchanged_but "$work/before" "$d"
}

# ---- Names and places as the user sees them.
places() {
    local d=$work/places
    # "." through a link is the folder by the path the user stands in.
    mkdir -p "$d/real/pics" "$d/home"
    printf 'p\n' >"$d/real/pics/p.txt"
    printf 'the user own\n' >"$d/real/pics.tvrk"
    ln -s ../real/pics "$d/home/photos"
    tarvrk "$d/home/photos" .
    check "places: . through a link" ended_ok
    check "places: makes home/photos.tvrk" test -s "$d/home/photos.tvrk"
    check "places: the user's real/pics.tvrk is untouched" grep -qx 'the user own' "$d/real/pics.tvrk"
    PATH=$run_path vrk d "$d/home/photos.tvrk" : 2>/dev/null | tar -tf - >"$work/members"
    check "places: the folder is stored by its own name, as a folder" grep -qx 'photos/p.txt' "$work/members"

    # The archive lands inside an item: neither it nor the private folder
    # goes into the tar.
    mkdir -p "$d/d/g"
    printf 'g\n' >"$d/d/g/g.txt"
    tarvrk "$d" d/g d
    check "places: an archive inside an item" ended_ok
    PATH=$run_path vrk d "$d/d/Archive.tvrk" : 2>/dev/null | tar -tf - >"$work/members"
    check "places: the tar holds neither the archive nor a private folder" \
        eval '! grep -q "tvrk" "$work/members" && grep -qx "d/g/g.txt" "$work/members"'

    # Item names up to the system's limit.
    local long
    long=$(printf 'n%.0s' $(seq 250))
    mkdir -p "$d/long" "$d/long-out"
    printf 'l\n' >"$d/long/$long"
    tarvrk "$d/long" "$long"
    check "places: a 250-byte item name" ended_ok
    mv "$d/long/$long.tvrk" "$d/long-out/"
    tarvrk "$d/long-out" "$long.tvrk"
    check "places: and back" cmp -s "$d/long/$long" "$d/long-out/$long"

    # An archive path that is a link: the link stays, its target is replaced.
    mkdir -p "$d/ln/backup" "$d/ln/photos"
    printf 'p\n' >"$d/ln/photos/p.txt"
    printf 'old\n' >"$d/ln/backup/photos.tvrk"
    ln -s backup/photos.tvrk "$d/ln/photos.tvrk"
    tarvrk "$d/ln" photos
    check "places: an archive named by a link" ended_ok
    check "places: the link stays" test -L "$d/ln/photos.tvrk"
    check "places: its target is the new archive" eval '! grep -qx old "$d/ln/backup/photos.tvrk"'
    check "places: nothing else is left" eval 'only "$d/ln" backup photos photos.tvrk && only "$d/ln/backup" photos.tvrk'
}

# ---- --list, and the level chosen with -0 ... -7.
list_and_level() {
    local d=$work/list
    mkdir -p "$d/t/sub"
    printf 'hello\n' >"$d/t/sub/h.txt"
    ln -s sub/h.txt "$d/t/link"
    tarvrk "$d" -0 t
    check "level: -0 archives" ended_ok
    PATH=$run_path vrk d "$d/t.tvrk" "$d/t.tar" 2>/dev/null
    PATH=$run_path vrk 0 "$d/t.tar" "$d/t0.tvrk" 2>/dev/null
    check "level: the archive is vrk's level 0" cmp -s "$d/t.tvrk" "$d/t0.tvrk"
    state "$d" >"$work/before"
    tarvrk "$d" --list t.tvrk
    check "list: status 0" eval '[ "$status" = 0 ] && ! said "ERROR:"'
    check "list: names, sizes and links" \
        eval 'grep -qE "^ +6  [0-9-]+ [0-9:]+  t/sub/h.txt$" "$work/out" && grep -qF "t/link -> sub/h.txt" "$work/out"'
    check "list: nothing is unpacked" unchanged_but "$work/before" "$d"
}

for part in fidelity hostile stops whole same_names places list_and_level; do
    echo "== $part"
    "$part"
done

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
7|a pipe, alone or in a folder
8|unpacking where an entry of the archive exists already
9|photos/, . and ..
10|--help, -h, no argument, --version, -V, ./--help
ROWS

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
