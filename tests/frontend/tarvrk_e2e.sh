#!/usr/bin/env bash
# TarVRK with the real 7-Zip and vrk: archive trees, extract them into fresh
# folders and compare byte for byte; every ending's message and status.
# Usage: tarvrk_e2e.sh TARVRK VRK_DIR. Needs no terminal. Exits 77 (skip)
# when 7-Zip is not installed.
set -u

tarvrk=$(realpath "$1")
vrk_dir=$(realpath "$2")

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

# 7-Zip's warning (an item that is not there) lets the run go on.
mkdir "$work/warn"
printf 'here\n' >"$work/warn/here.txt"
tarvrk "$work/warn" here.txt gone.txt
check "a warning still makes the archive" ended_ok
check "Archive.tvrk is there" test -s "$work/warn/Archive.tvrk"

# The endings. No terminal: the message, no prompt, no wait.
mkdir "$work/end"
tarvrk "$work/end"
check "no arguments" ended_with 1 "ERROR: No files or folders to compress."
tarvrk "$work/end" ""
check "an empty first argument" ended_with 1 "ERROR: No files or folders to compress."

if [ -z "$(PATH=/usr/bin:/bin command -v vrk)" ]; then
    (cd "$work/end" && PATH=/usr/bin:/bin timeout 60 "$tarvrk" x </dev/null >"$work/out" 2>"$work/err")
    status=$?
    check "vrk not found" ended_with 1 'ERROR: Could not find "vrk" in the path.'
fi

printf 'not a tar' >"$work/end/bad.tar"
printf 'x\n' >"$work/end/bad"
tarvrk "$work/end" bad
check "7-Zip's fatal error on an add" ended_with 2 "ERROR: 7-Zip returned error code 2 (Fatal error)."
check "the tar is left as it was" cmp -s "$work/end/bad.tar" <(printf 'not a tar')
check "no archive is written" absent "$work/end/bad.tvrk"

tarvrk "$work/end" missing.tvrk
check "vrk's failure" ended_with 1 "ERROR: vrk returned error code 1."
check "nothing is unpacked" absent "$work/end/missing.tar"

cp "$work/many/Archive.tvrk" "$work/end/kept.tvrk"
printf 'mine' >"$work/end/kept.tar"
tarvrk "$work/end" kept.tvrk
check "a tar already there" ended_with 1 'ERROR: "kept.tar" already exists; move it away to extract "kept.tvrk".'
check "the user's tar is untouched" cmp -s "$work/end/kept.tar" <(printf 'mine')
check "nothing is extracted" absent "$work/end/tree"

printf 'plain text, no tar\n' >"$work/end/junk.txt"
PATH=$run_path vrk "$work/end/junk.txt" "$work/end/junk.tvrk" 2>/dev/null
tarvrk "$work/end" junk.tvrk
check "7-Zip's fatal error on an unpack" ended_with 2 "ERROR: 7-Zip returned error code 2 (Fatal error)."
check "the restored tar stays" test -e "$work/end/junk.tar"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
