#!/usr/bin/env bash
# A new user on a fresh Debian 12: a minimal system made by debootstrap from
# this machine's Debian mirror, with this repository's committed HEAD cloned
# into it and nothing beside it (no ../shared). There, as root, the README's
# two set-up commands run exactly as written (./run.sh, ./test.sh); then its
# package lines: build, cpack, apt install ./build/vrk_*.deb, lintian on the
# package, man vrk, and the installed vrk and TarVRK round-trip a folder.
#
# The system gets a /dev of its own (null, zero, full, random, urandom, tty
# and a private devpts with ptmx), never the host's, and a /proc. Every
# mount is undone before anything is removed.
#
# Usage: scripts/fresh-machine-test.sh   (as root; needs the network)
#   VRK_FRESH_DIR   folder for the system (default /var/tmp), about 2 GB
#   VRK_FRESH_KEEP  set to 1 to keep the system (unmounted) for inspection
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine-test: needs root (debootstrap, mounts, chroot)" >&2
    exit 1
fi
started=$(date +%s)
stamp() { echo "[$(($(date +%s) - started)) s] $*"; }

bash "$repo/scripts/install-missing.sh" debootstrap

# The first Debian mirror of bookworm this machine uses (deb822 or one-line
# sources), so the test installs what the host's own apt would.
host_mirror() {
    local uri
    uri=$(awk 'BEGIN { RS = ""; FS = "\n" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)Suites:[^\n]*bookworm([ \n]|$)/ {
            for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, w, " "); print w[2]; exit }
        }' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    if [ -z "$uri" ] && [ -r /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $0 ~ / bookworm / {
            for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) { print $i; exit } }' /etc/apt/sources.list | head -n 1)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}
mirror=$(host_mirror)

root=$(mktemp -d "${VRK_FRESH_DIR:-/var/tmp}/vrk-fresh-XXXXXX")
# The system's / as on any machine (apt's download user must get through).
chmod 0755 "$root"
mounts_under_root() { findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1' | sort -r; }
cleanup() {
    local status=$? pid target
    # Every step below is tried, whatever the one before it did.
    set +e
    # Processes still running inside the system (a test that hung) hold its
    # mounts; they are ours, found by their root.
    for pid in $(ls /proc | grep '^[0-9]*$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
    done
    for target in $(mounts_under_root); do umount "$target" || umount -l "$target"; done
    if [ -n "$(mounts_under_root)" ]; then
        echo "fresh-machine-test: still mounted under $root, not removed:" >&2
        mounts_under_root >&2
        exit 1
    fi
    if [ "${VRK_FRESH_KEEP:-}" = 1 ]; then
        stamp "unmounted; the system stays in $root"
    else
        rm -rf --one-file-system "$root"
        stamp "unmounted and removed"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stamp "debootstrap --variant=minbase bookworm from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log"
    rm -f "$root.debootstrap.log"
    exit 1
}
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A /dev of the system's own: device nodes made here, a new devpts instance.
mount -t tmpfs -o mode=0755,nosuid vrk-fresh-dev "$root/dev"
for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    mknod -m 0666 "$root/dev/$1" c "$2" "$3"
done
mkdir -m 0755 "$root/dev/pts"
mkdir -m 1777 "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 vrk-fresh-devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t proc vrk-fresh-proc "$root/proc"

stamp "clone $(git -C "$repo" rev-parse --short HEAD) into /root/vrk"
git clone --quiet --no-hardlinks "$repo" "$root/root/vrk"

# in_system COMMAND: a login-like root shell inside the system.
in_system() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -euo pipefail -c "$1"
}

stamp "./run.sh"
in_system 'cd /root/vrk && ./run.sh'
stamp "./test.sh"
in_system 'cd /root/vrk && ./test.sh' >"$root/test.log" 2>&1 || {
    grep -v '^ *[0-9]*/[0-9]* Test *#[0-9]*: .* Passed' "$root/test.log" | tail -n 60
    exit 1
}
# The summary and the tests that did not run (the corpus is not there).
sed -n '/tests passed/,$p' "$root/test.log" | grep -v '^Total Test time\|^$'

stamp "the README's package lines, then apt install"
in_system 'cd /root/vrk
cmake -S . -B build -DVRK_BUILD_TESTS=OFF >/dev/null && cmake --build build -j2 >/dev/null
(cd build && cpack -G DEB) >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build/vrk_*.deb >/dev/null
dpkg-deb -f build/vrk_*.deb Package Version Depends
lintian --fail-on error build/vrk_*.deb >/tmp/lintian 2>&1 || { cat /tmp/lintian; exit 1; }
grep -v "^running with root" /tmp/lintian || echo "lintian: no error, no warning"'

stamp "the installed programs"
in_system '
test "$(command -v vrk)" = /usr/bin/vrk && test "$(command -v TarVRK)" = /usr/bin/TarVRK
vrk --version; TarVRK --version
work=$(mktemp -d); cd "$work"
MANPAGER=cat man vrk >vrk.page 2>/dev/null; MANPAGER=cat man TarVRK >TarVRK.page 2>/dev/null
grep -q "vrk - lossless context-model file compressor" vrk.page && grep -q "^NAME" TarVRK.page
grep -q "tar -I .vrk -5. -cf photos.tar.vrk photos" vrk.page
echo "man vrk, man TarVRK: found ($(wc -l <vrk.page) and $(wc -l <TarVRK.page) lines)"
mkdir -p photos/sub out tar
seq 1 100000 >photos/numbers.txt
head -c 200000 /dev/urandom >photos/sub/random.bin
cp -a /root/vrk/man photos/
TarVRK photos </dev/null >/dev/null
mv photos.tvrk out/ && (cd out && TarVRK photos.tvrk </dev/null >/dev/null)
diff -r photos out/photos
echo "TarVRK photos, TarVRK photos.tvrk: the folder comes back, $(stat -c %s out/photos.tvrk) bytes"
tar -I "vrk -5" -cf tar/photos.tar.vrk photos
(cd tar && tar -I vrk -xf photos.tar.vrk)
diff -r photos tar/photos
echo "tar -I vrk: the folder comes back, $(stat -c %s tar/photos.tar.vrk) bytes"
cd / && rm -rf "$work"'

stamp "fresh machine: passed"
