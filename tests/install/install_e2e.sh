#!/usr/bin/env bash
# What the README, the man pages and run.sh promise, tried on the built
# programs: help and version, the set-up lines (build, install, package),
# the examples, the man pages, and run.sh's own round trip.
# Usage: install_e2e.sh SECTION VRK TARVRK SOURCE_DIR VERSION STREAM_FORMAT
# Exits 77 (skip) when a tool the section needs is missing.
set -u
section=$1
VRK=$(realpath "$2")
TARVRK=$(realpath "$3")
SRC=$(realpath "$4")
VERSION=$5
# What both programs' --version say after their name.
VERSION_TEXT="$VERSION, stream format $6"
FIXTURES=$(dirname "$(realpath "$0")")/fixtures
WORK=$(mktemp -d /tmp/vrk-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
checks=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        checks=$((checks + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $what"
    fi
}
skip() { echo "SKIP: $*"; exit 77; }
have_7zip() { command -v 7z >/dev/null || command -v 7za >/dev/null || [ -e /usr/lib/p7zip/7z ]; }
# The last lines a program wrote to standard error, readable (no NUL, no CR).
said() { tr -d '\0' <"$WORK/err" | tr '\r' '\n' | grep -v '^ *$' | tail -3; }
same_tree() { diff -r --no-dereference "$1" "$2" >/dev/null; }
same_text() { cmp -s "$1" <(printf '%s' "$2"); }
# A copy of the source tree without version control or build folders.
copy_source() {
    mkdir -p "$1"
    (cd "$SRC" && find . -mindepth 1 -maxdepth 1 ! -name .git ! -name build ! -name 'build-*' -exec cp -a {} "$1/" \;)
}
# run_in FOLDER PATHLIST PROGRAM ARGS...: no terminal, output kept, a hang killed.
run_in() {
    local folder=$1 path=$2
    shift 2
    (cd "$folder" && PATH=$path timeout 300 "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
    status=$?
}

# A folder of text, binary, empty and oddly named files.
make_tree() {
    mkdir -p "$1/sub dir/deeper"
    printf 'first line\nsecond line\n' >"$1/notes.txt"
    seq 1 30000 >"$1/sub dir/numbers.txt"
    head -c 70000 /dev/urandom >"$1/sub dir/deeper/random.bin"
    : >"$1/empty"
    printf 'größe' >"$1/sub dir/straße.txt"
}

# The README's TarVRK lines with the programs found through PATHLIST.
tarvrk_examples() {
    local path=$1 where=$WORK/examples
    mkdir -p "$where/in" "$where/out"
    make_tree "$where/in/photos"
    printf 'a\n' >"$where/in/a.txt"
    make_tree "$where/in/docs"
    head -c 3000 /dev/urandom >"$where/in/pic.png"
    run_in "$where/in" "$path" TarVRK photos
    check "TarVRK photos: status 0 (got $status: $(said))" [ "$status" = 0 ]
    check "TarVRK photos writes photos.tvrk beside the folder" test -s "$where/in/photos.tvrk"
    PATH=$path vrk d "$where/in/photos.tvrk" : 2>/dev/null | tar tf - >"$WORK/listing" 2>/dev/null
    check "a .tvrk archive is a vrk stream holding a tar" grep -qx 'photos/notes.txt' "$WORK/listing"
    run_in "$where/in" "$path" TarVRK --list photos.tvrk
    check "TarVRK --list photos.tvrk names the members" grep -q '  photos/notes.txt$' "$WORK/out"
    mv "$where/in/photos.tvrk" "$where/photos3.tvrk"
    run_in "$where/in" "$path" TarVRK -7 photos
    check "TarVRK -7 photos: status 0 (got $status)" [ "$status" = 0 ]
    PATH=$path vrk d "$where/in/photos.tvrk" "$where/photos.tar" 2>/dev/null
    PATH=$path vrk 7 "$where/photos.tar" "$where/photos7.tvrk" 2>/dev/null
    check "TarVRK -7 compresses at level 7" cmp -s "$where/in/photos.tvrk" "$where/photos7.tvrk"
    rm "$where/photos.tar" "$where/photos7.tvrk" "$where/photos3.tvrk"
    run_in "$where/in" "$path" TarVRK a.txt docs pic.png
    check "TarVRK a.txt docs pic.png: status 0 (got $status)" [ "$status" = 0 ]
    check "several items write Archive.tvrk beside a.txt" test -s "$where/in/Archive.tvrk"
    mv "$where/in/photos.tvrk" "$where/out/"
    mv "$where/in/Archive.tvrk" "$where/out/more.tvrk"
    run_in "$where/out" "$path" TarVRK photos.tvrk more.tvrk
    check "TarVRK photos.tvrk more.tvrk: status 0 (got $status)" [ "$status" = 0 ]
    check "photos comes back" same_tree "$where/in/photos" "$where/out/photos"
    check "docs comes back" same_tree "$where/in/docs" "$where/out/docs"
    check "a.txt and pic.png come back" \
        bash -c 'cmp -s "$1/a.txt" "$2/a.txt" && cmp -s "$1/pic.png" "$2/pic.png"' - "$where/in" "$where/out"
    check "no intermediate tar is left" \
        test -z "$(find "$where" -name '*.tar' -o -name '.*.tvrk-*' | head -1)"
    rm -rf "$where"
}

case $section in
cli)
    # A lone -h/--help or -V/--version answers on standard output, status 0;
    # every other command line keeps its old meaning.
    usage=$(cat "$FIXTURES/usage.txt"; printf x)
    usage=${usage%x}
    version_line="vrk $VERSION_TEXT
"
    printf 'named like an option\n' >"$WORK/--help"
    while IFS='|' read -r args want_status want_out want_err; do
        [ -z "$args" ] && continue
        [ "$args" = "(none)" ] && args=""
        # shellcheck disable=SC2086
        (cd "$WORK" && "$VRK" $args </dev/null >"$WORK/out" 2>"$WORK/err"); status=$?
        check "'$args': status $want_status (got $status)" [ "$status" = "$want_status" ]
        case $want_out in
        usage) check "'$args': the usage text on standard output" same_text "$WORK/out" "$usage" ;;
        version) check "'$args': one version line on standard output" same_text "$WORK/out" "$version_line" ;;
        empty) check "'$args': nothing on standard output" test ! -s "$WORK/out" ;;
        esac
        case $want_err in
        empty) check "'$args': nothing on standard error" test ! -s "$WORK/err" ;;
        usage) check "'$args': banner and usage text on standard error" \
            same_text <(tail -n +4 "$WORK/err") "$usage" ;;
        banner) check "'$args': the banner on standard error" grep -q '^VRKx 1.26b (' "$WORK/err" ;;
        esac
    done <<'CASES'
-h|0|usage|empty
--help|0|usage|empty
-V|0|version|empty
--version|0|version|empty
-v|2|empty|usage
-help|2|empty|usage
--HELP|2|empty|usage
-h a b|2|empty|usage
-V a b|2|empty|usage
--version x y|2|empty|usage
--help packed|0|empty|banner
CASES
    check "with two arguments --help is a file name" test -s "$WORK/packed"
    (cd "$WORK" && "$VRK" d packed restored 2>/dev/null)
    check "and it is compressed like any file" cmp -s "$WORK/--help" "$WORK/restored"
    # Nowhere to write the answer: an error, not a silent success.
    for args in --help --version; do
        "$VRK" "$args" >&- 2>"$WORK/err"; status=$?
        check "'$args' with standard output closed: status 1 (got $status)" [ "$status" = 1 ]
        check "'$args' with standard output closed: an error message" grep -q '^Error: .*!$' "$WORK/err"
    done
    ;;
setup)
    # The README's three lines, literally: build, install (or make the
    # package), run; in a fresh build folder, installing under a prefix.
    have_7zip || skip "7-Zip is not installed"
    build=$WORK/build
    prefix=$WORK/local
    if ! (cmake -S "$SRC" -B "$build" -DVRK_BUILD_TESTS=OFF && cmake --build "$build" -j2) >"$WORK/log" 2>&1; then
        cat "$WORK/log"
        echo "FAIL: the README's build line"
        exit 1
    fi
    cmake --install "$build" --prefix "$prefix" >"$WORK/log" 2>&1; status=$?
    check "cmake --install succeeds: $(tail -3 "$WORK/log")" [ "$status" = 0 ]
    for file in bin/vrk bin/TarVRK; do
        check "$file is installed and runs" test -x "$prefix/$file"
    done
    for file in share/man/man1/vrk.1.gz share/man/man1/TarVRK.1.gz share/doc/vrk/copyright \
        share/doc/vrk/changelog.gz share/doc/vrk/README.md; do
        check "$file is installed" test -s "$prefix/$file"
    done
    check "the installed vrk tells its version" same_text <("$prefix/bin/vrk" --version) "vrk $VERSION_TEXT
"
    check "the installed TarVRK tells the same version" same_text <("$prefix/bin/TarVRK" --version) "TarVRK $VERSION_TEXT
"
    check "the changelog's latest entry is this version" \
        bash -c 'gzip -dc "$1" | head -n 1 | grep -q "^vrk ($2) "' - "$prefix/share/doc/vrk/changelog.gz" "$VERSION"
    if command -v man >/dev/null; then
        for page in vrk TarVRK; do
            check "man finds $page under the prefix" \
                test "$(man -M "$prefix/share/man" -w "$page" 2>/dev/null)" = "$prefix/share/man/man1/$page.1.gz"
        done
    fi
    # Only the prefix and the system folders: TarVRK must find the installed vrk.
    tarvrk_examples "$prefix/bin:/usr/bin:/bin"

    if command -v dpkg-deb >/dev/null; then
        cp "$build/install_manifest.txt" "$WORK/manifest"
        (cd "$build" && cpack -G DEB) >"$WORK/log" 2>&1; status=$?
        check "cpack -G DEB succeeds: $(tail -3 "$WORK/log")" [ "$status" = 0 ]
        check "cpack leaves the install manifest alone" cmp -s "$WORK/manifest" "$build/install_manifest.txt"
        deb=$(find "$build" -maxdepth 1 -name "vrk_${VERSION}_*.deb" | head -1)
        check "the package is named vrk_${VERSION}_<architecture>.deb" test -n "$deb"
        if [ -n "$deb" ]; then
            dpkg-deb -I "$deb" >"$WORK/info"
            check "the package is vrk" grep -qx ' Package: vrk' "$WORK/info"
            check "its version is $VERSION" grep -qx " Version: $VERSION" "$WORK/info"
            # dpkg-shlibdeps names libarchive and the C and C++ libraries.
            for dependency in 'libarchive13' 'libc6 (>= ' 'libstdc++6 (>= '; do
                check "it depends on $dependency" grep -qF -- "$dependency" <(grep '^ Depends: ' "$WORK/info")
            done
            dpkg-deb -c "$deb" | awk '{ print $NF }' >"$WORK/contents"
            for file in ./usr/bin/vrk ./usr/bin/TarVRK ./usr/share/man/man1/vrk.1.gz ./usr/share/man/man1/TarVRK.1.gz \
                ./usr/share/doc/vrk/copyright ./usr/share/doc/vrk/changelog.gz; do
                check "the package holds $file" grep -qx -- "$file" "$WORK/contents"
            done
            check "the package holds nothing outside /usr" test -z "$(grep -v '^\./usr/\|^\./$' "$WORK/contents")"
            # Unpacked, not installed: the machine stays as it is.
            dpkg-deb -x "$deb" "$WORK/unpacked"
            check "the packaged vrk runs" same_text <("$WORK/unpacked/usr/bin/vrk" --version) "vrk $VERSION_TEXT
"
            if command -v file >/dev/null; then
                for program in vrk TarVRK; do
                    check "the packaged $program is stripped" \
                        bash -c 'file -b "$1" | grep -q ", stripped"' - "$WORK/unpacked/usr/bin/$program"
                done
            fi
            if command -v lintian >/dev/null; then
                lintian --fail-on error "$deb" >"$WORK/lintian" 2>&1; status=$?
                check "lintian finds no error: $(grep -v '^running with root' "$WORK/lintian" | head -5)" [ "$status" = 0 ]
            else
                echo "lintian not found: the package is not checked against Debian's rules"
            fi
        fi
    else
        echo "dpkg-deb not found: package checks skipped"
    fi
    ;;
examples)
    # The README's examples with the programs of this build.
    have_7zip || skip "7-Zip is not installed"
    mkdir -p "$WORK/bin" "$WORK/pipe/out"
    ln -s "$VRK" "$WORK/bin/vrk"
    ln -s "$TARVRK" "$WORK/bin/TarVRK"
    path="$WORK/bin:/usr/bin:/bin"
    make_tree "$WORK/pipe/folder"
    (cd "$WORK/pipe" && PATH=$path bash -c 'tar cf - folder | vrk 5 : : > folder.tar.vrk' 2>/dev/null)
    check "tar cf - folder | vrk 5 : : > folder.tar.vrk" test -s "$WORK/pipe/folder.tar.vrk"
    mv "$WORK/pipe/folder.tar.vrk" "$WORK/pipe/out/"
    (cd "$WORK/pipe/out" && PATH=$path bash -c 'vrk d folder.tar.vrk : | tar xf -' 2>/dev/null)
    check "vrk d folder.tar.vrk : | tar xf - restores the folder" same_tree "$WORK/pipe/folder" "$WORK/pipe/out/folder"
    # vrk as tar's compressor.
    mkdir -p "$WORK/tar/out"
    make_tree "$WORK/tar/photos"
    run_in "$WORK/tar" "$path" tar -I 'vrk -5' -cf photos.tar.vrk photos
    check "tar -I 'vrk -5' -cf photos.tar.vrk photos (status $status: $(said))" [ "$status" = 0 ]
    run_in "$WORK/tar" "$path" tar -I vrk -tf photos.tar.vrk
    check "tar -I vrk -tf photos.tar.vrk lists the folder (status $status)" grep -qx 'photos/notes.txt' "$WORK/out"
    mv "$WORK/tar/photos.tar.vrk" "$WORK/tar/out/"
    run_in "$WORK/tar/out" "$path" tar -I vrk -xf photos.tar.vrk
    check "tar -I vrk -xf photos.tar.vrk restores the folder (status $status)" same_tree "$WORK/tar/photos" "$WORK/tar/out/photos"
    tarvrk_examples "$path"

    # Format: every level's stream starts with the zero byte and decodes.
    head -c 20000 /dev/urandom >"$WORK/sample"
    seq 1 20000 >>"$WORK/sample"
    for level in 0 1 2 3; do
        "$VRK" "$level" "$WORK/sample" "$WORK/s.vrk" 2>"$WORK/err"
        check "level $level: the memory figure of the docs" \
            grep -q "Allocated $(awk -v f=$((level + 3)) -F'|' '/^\| MiB \|/ { print $f + 0 }' "$SRC/README.md") MiB of memory" \
            "$WORK/err"
        check "level $level: the stream starts with a zero byte" test "$(head -c 1 "$WORK/s.vrk" | od -An -tx1)" = " 00"
        "$VRK" d "$WORK/s.vrk" "$WORK/s.out" 2>/dev/null
        check "level $level decodes" cmp -s "$WORK/sample" "$WORK/s.out"
    done
    ;;
man)
    command -v groff >/dev/null || skip "groff is not installed"
    for page in vrk TarVRK; do
        groff -man -Tutf8 -ww -z "$SRC/man/$page.1" >"$WORK/warnings" 2>&1
        check "man/$page.1 formats without warnings: $(head -3 "$WORK/warnings")" test ! -s "$WORK/warnings"
        check "man/$page.1 has a NAME and a SYNOPSIS" \
            bash -c 'groff -man -Tascii -P -cbou "$1" 2>/dev/null | grep -q "^NAME" && groff -man -Tascii -P -cbou "$1" | grep -q "^SYNOPSIS"' \
            - "$SRC/man/$page.1"
    done
    # The memory per level is the same in the README and in vrk(1).
    readme=$(awk -F'|' '/^\| MiB \|/ { for (i = 3; i < NF; i++) printf "%d ", $i }' "$SRC/README.md")
    manual=$(awk '$1 == "MiB" { for (i = 2; i <= NF; i++) printf "%d ", $i }' "$SRC/man/vrk.1")
    check "the README and vrk(1) agree on memory per level ('$readme' / '$manual')" \
        bash -c '[ -n "$1" ] && [ "$1" = "$2" ]' - "$readme" "$manual"
    check "the README table names eight levels" test "$(wc -w <<<"$readme")" = 8
    ;;
run)
    # run.sh's round trip from a copy of the repository with nothing beside
    # it: it needs nothing outside the repository.
    have_7zip || skip "7-Zip is not installed"
    copy_source "$WORK/alone/vrk"
    mkdir "$WORK/tmp"
    export TMPDIR=$WORK/tmp
    cp -a "$WORK/alone/vrk" "$WORK/before"
    (cd "$WORK" && bash alone/vrk/scripts/round-trip.sh "$VRK" "$TARVRK" >"$WORK/out" 2>"$WORK/err"); status=$?
    check "the default round trip succeeds (status $status: $(said))" [ "$status" = 0 ]
    check "it reports an identical tree" grep -q '^restored  : identical tree' "$WORK/out"
    check "it reports the archive's size and ratio" grep -q '^archive   : [0-9]* bytes ([0-9.]* %' "$WORK/out"
    check "it leaves the repository as it was" same_tree "$WORK/before" "$WORK/alone/vrk"
    printf 'one file\n' >"$WORK/one"
    (cd "$WORK" && bash alone/vrk/scripts/round-trip.sh "$VRK" "$TARVRK" one >"$WORK/out" 2>"$WORK/err"); status=$?
    check "FILE: compressed and restored (status $status)" [ "$status" = 0 ]
    check "FILE: reported identical" grep -q '^restored  : identical' "$WORK/out"
    (cd "$WORK" && bash alone/vrk/scripts/round-trip.sh "$VRK" "$TARVRK" missing >"$WORK/out" 2>"$WORK/err"); status=$?
    check "a missing FILE: status 1 (got $status)" [ "$status" = 1 ]
    check "no temporary folder is left behind" test -z "$(ls -A "$WORK/tmp")"
    ;;
*)
    echo "unknown section $section"
    exit 2
    ;;
esac

echo "$section: $checks passed, $failures failed"
[ "$failures" -eq 0 ]
