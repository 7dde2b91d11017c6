#!/usr/bin/env python3
"""Trees and tars for TarVRK's end-to-end tests.

tree_tool.py make DIR        a tree holding every kind of entry TarVRK keeps
tree_tool.py state DIR       one line per entry: everything a round trip keeps
tree_tool.py hostile DIR OUTSIDE   the hostile tars, one per case, and their table
"""
import hashlib
import io
import os
import stat
import sys
import tarfile

ROOT = os.geteuid() == 0
OLD = 315532800      # 1980-01-01
NEW = 4102444800     # 2100-01-01
SOME = 1234567890

# (path, kind, mode, mtime, extra): extra is the content of a file, the text
# of a link, or the path a hard link shares its file with.
TREE = [
    ("t", "dir", 0o755, SOME, None),
    ("t/private", "dir", 0o700, OLD, None),
    ("t/shared", "dir", 0o1777, SOME, None),
    ("t/empty folder", "dir", 0o755, NEW, None),
    ("t/readonly", "dir", 0o555, SOME, None),
    ("t/a", "dir", 0o755, SOME, None),
    ("t/a/b", "dir", 0o750, SOME, None),
    ("t/plain.txt", "file", 0o644, SOME, b"hello\n"),
    ("t/run.sh", "file", 0o755, OLD, b"#!/bin/sh\necho hi\n"),
    ("t/private/secret", "file", 0o600, NEW, b"secret\n"),
    ("t/readonly/inside", "file", 0o444, SOME, b"inside a read-only folder\n"),
    ("t/empty", "file", 0o644, SOME, b""),
    ("t/big.bin", "file", 0o644, SOME, bytes((i * 7919 + i // 251) & 0xFF for i in range(300000))),
    ("t/name with  spaces", "file", 0o640, SOME, b"spaces\n"),
    ("t/new\nline", "file", 0o644, SOME, b"newline\n"),
    (b"t/bytes \xff\xfe not utf-8", "file", 0o644, SOME, b"bytes\n"),
    ("t/Ünïcödé ñame", "file", 0o644, SOME, "größe".encode()),
    ("t/shared/sticky file", "file", 0o666, SOME, b"x"),
    ("t/a/b/up", "link", None, SOME, "../../plain.txt"),
    ("t/rel", "link", None, OLD, "plain.txt"),
    ("t/outside", "link", None, SOME, "../../outside/target"),
    ("t/abs", "link", None, SOME, "/etc/hostname"),
    ("t/dangling", "link", None, SOME, "nowhere/at/all"),
    ("t/chain1", "link", None, SOME, "chain2"),
    ("t/chain2", "link", None, SOME, "a/b/up"),
    ("t/dirlink", "link", None, SOME, "a/b"),
    ("t/a/hard2", "hard", None, None, "t/plain.txt"),
    ("t/private/hard3", "hard", None, None, "t/plain.txt"),
    ("t/a/second name of a link", "hard", None, None, "t/rel"),
    ("t/fifo", "fifo", 0o644, SOME, None),
]
if ROOT:
    TREE += [
        ("t/suid", "file", 0o4755, SOME, b"suid\n"),
        ("t/sgid dir", "dir", 0o2775, SOME, None),
        ("t/null device", "char", 0o600, SOME, (1, 3)),
        ("t/owned", "file", 0o644, SOME, b"owned\n"),
    ]


def b(path):
    return path if isinstance(path, bytes) else path.encode()


def make(top):
    top = b(top)
    for path, kind, mode, _, extra in TREE:
        full = os.path.join(top, b(path))
        if kind == "dir":
            os.mkdir(full)
        elif kind == "file":
            with open(full, "wb") as f:
                f.write(extra)
        elif kind == "link":
            os.symlink(b(extra), full)
        elif kind == "hard":
            os.link(os.path.join(top, b(extra)), full, follow_symlinks=False)
        elif kind == "fifo":
            os.mkfifo(full)
        elif kind == "char":
            os.mknod(full, stat.S_IFCHR | 0o600, os.makedev(*extra))
    if ROOT:
        os.chown(os.path.join(top, b"t/owned"), 1234, 5678)
    # Modes and times last, deepest first, so that nothing written later
    # changes a folder's time or needs a folder's write permission.
    for path, kind, mode, mtime, _ in sorted(TREE, key=lambda e: -len(b(e[0]))):
        full = os.path.join(top, b(path))
        if mode is not None and kind != "link":
            os.chmod(full, mode)
        if mtime is not None:
            os.utime(full, (mtime, mtime), follow_symlinks=False)


def state(top):
    """Kind, mode, size, mtime (s), link text, owner when root, content hash,
    and which entries share a file, for every entry under top."""
    top = b(top)
    lines, first_name = [], {}
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(dirs + files):
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, top)
            info = os.lstat(full)
            kind = stat.S_IFMT(info.st_mode)
            line = [repr(rel), oct(kind), oct(stat.S_IMODE(info.st_mode)), str(int(info.st_mtime))]
            if ROOT:
                line.append("%d:%d" % (info.st_uid, info.st_gid))
            if stat.S_ISLNK(info.st_mode):
                line.append(repr(os.readlink(full)))
            elif stat.S_ISREG(info.st_mode):
                with open(full, "rb") as f:
                    line.append("%d:%s" % (info.st_size, hashlib.sha1(f.read()).hexdigest()))
            # Hard links: the first name of the entry, by inode.
            if info.st_nlink > 1 and not stat.S_ISDIR(info.st_mode):
                line.append("same as " + repr(first_name.setdefault(info.st_ino, rel)))
            elif stat.S_ISCHR(info.st_mode) or stat.S_ISBLK(info.st_mode):
                line.append("dev %d,%d" % (os.major(info.st_rdev), os.minor(info.st_rdev)))
            lines.append(" ".join(line))
    return "\n".join(sorted(lines))


def member(name, kind=tarfile.REGTYPE, data=b"x\n", link="", mode=0o644):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.linkname, info.mtime = kind, mode, link, SOME
    if kind == tarfile.REGTYPE:
        info.size = len(data)
        return info, io.BytesIO(data)
    return info, None


def hostile(folder, outside):
    """Writes NAME.tar for each case and prints 'NAME|EXPECT|TEXT' lines:
    EXPECT is refused (TEXT in the messages, nothing unpacked), skipped
    (unpacked, TEXT in a note) or kept (unpacked with TEXT's entry)."""
    cases = [
        ("dotdot", [member("../escape")], "refused", "../escape"),
        ("deep-dotdot", [member("a/../../escape")], "refused", "a/../../escape"),
        ("absolute", [member(outside + "/absolute")], "refused", outside + "/absolute"),
        ("through-link", [member("evil", tarfile.SYMTYPE, link=outside), member("evil/x")], "refused", "evil/x"),
        ("through-dotdot-link", [member("evil", tarfile.SYMTYPE, link=".."), member("evil/x")], "refused", "evil/x"),
        ("hard-absolute", [member("h", tarfile.LNKTYPE, link=outside + "/secret")], "refused", "h"),
        ("hard-dotdot", [member("h", tarfile.LNKTYPE, link="../secret")], "refused", "h"),
        ("hard-through-link", [member("l", tarfile.SYMTYPE, link=outside), member("h", tarfile.LNKTYPE, link="l/secret")],
         "refused", "h"),
        ("dot-folder", [member("./", tarfile.DIRTYPE, mode=0o755), member("./x")], "kept", "x"),
        ("link-then-file", [member("f", tarfile.SYMTYPE, link=outside + "/secret"), member("f", data=b"over\n")],
         "kept", "f"),
    ]
    if ROOT:
        cases += [
            ("fifo", [member("p", tarfile.FIFOTYPE)], "kept", "p"),
            ("device", [member("d", tarfile.CHRTYPE)], "kept", "d"),
            ("setuid", [member("s", mode=0o4755)], "kept", "s"),
        ]
    else:
        cases += [
            ("fifo", [member("p", tarfile.FIFOTYPE)], "skipped", "the pipe \"p\""),
            ("device", [member("d", tarfile.CHRTYPE)], "skipped", "the device \"d\""),
            ("setuid", [member("s", mode=0o4755)], "skipped", "\"s\" lost its set-user"),
        ]
    for name, members, expect, text in cases:
        with tarfile.open(os.path.join(folder, name + ".tar"), "w", format=tarfile.GNU_FORMAT) as tar:
            for info, data in members:
                tar.addfile(info, data)
        print("%s|%s|%s" % (name, expect, text))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2])
    elif command == "state":
        sys.stdout.write(state(sys.argv[2]) + "\n")
    elif command == "hostile":
        hostile(sys.argv[2], sys.argv[3])
