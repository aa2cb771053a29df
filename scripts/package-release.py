#!/usr/bin/env python3
"""Packs files into one release archive (.zip or .tar.gz) and writes its SHA-256 checksum file beside it.

The same inputs give the same bytes whenever and wherever the archive is made: every entry lies in one top
folder named after the archive, entries are sorted by name, every timestamp is the given epoch, owner and group
are 0 without names, and permissions are 0755 for executables and folders and 0644 for everything else (the
input file's own time, owner and mode bits other than "executable" are ignored).

usage: package-release.py --format zip|tar.gz --epoch SECONDS --out DIR NAME SOURCE[=ENTRY] ...
  NAME   the archive's base name, also its top folder (Glowbound-1.0-windows-x64)
  SOURCE a file to pack, as ENTRY inside the top folder (default: the file's own name)
Writes DIR/NAME.zip or DIR/NAME.tar.gz and DIR/<archive>.sha256 ("<hex>  <archive>", as sha256sum -c reads it).
"""

import argparse
import gzip
import hashlib
import io
import os
import stat
import sys
import tarfile
import time
import zipfile

# A zip entry's time is a DOS date: nothing before 1980 can be stored.
ZIP_EARLIEST = 315532800


def entry_mode(path):
    return 0o755 if os.stat(path).st_mode & stat.S_IXUSR else 0o644


def parse_entries(pairs):
    entries = {}
    for pair in pairs:
        source, _, entry = pair.partition("=")
        entry = entry or os.path.basename(source)
        if not os.path.isfile(source):
            sys.exit("package-release: %s is not a file" % source)
        if "/" in entry or entry in ("", ".", ".."):
            sys.exit("package-release: entry name %r must be a plain file name" % entry)
        if entry in entries:
            sys.exit("package-release: two files for the entry %s" % entry)
        with open(source, "rb") as f:
            entries[entry] = (f.read(), entry_mode(source))
    return entries


def write_tar_gz(path, top, entries, epoch):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:

        def info(name, kind, mode, size=0):
            ti = tarfile.TarInfo(name)
            ti.type = kind
            ti.mode = mode
            ti.size = size
            ti.mtime = epoch
            ti.uid = ti.gid = 0
            ti.uname = ti.gname = ""
            return ti

        tar.addfile(info(top + "/", tarfile.DIRTYPE, 0o755))
        for name in sorted(entries):
            data, mode = entries[name]
            tar.addfile(info(top + "/" + name, tarfile.REGTYPE, mode, len(data)), io.BytesIO(data))
    with open(path, "wb") as out:
        # No file name and a zero time in the gzip header, as gzip -n writes it.
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as gz:
            gz.write(raw.getvalue())


def write_zip(path, top, entries, epoch):
    date_time = time.gmtime(max(epoch, ZIP_EARLIEST))[:6]

    def info(name, mode, is_dir):
        zi = zipfile.ZipInfo(name, date_time)
        zi.create_system = 3  # Unix, so that unzip restores the modes below
        zi.external_attr = ((stat.S_IFDIR if is_dir else stat.S_IFREG) | mode) << 16
        if is_dir:
            zi.external_attr |= 0x10  # the MS-DOS directory flag, for Windows' own unpacker
        zi.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
        return zi

    with zipfile.ZipFile(path, "w") as z:
        z.writestr(info(top + "/", 0o755, True), b"")
        for name in sorted(entries):
            data, mode = entries[name]
            z.writestr(info(top + "/" + name, mode, False), data, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--format", required=True, choices=["zip", "tar.gz"])
    parser.add_argument("--epoch", required=True, type=int, help="time of every entry, seconds since 1970 (UTC)")
    parser.add_argument("--out", required=True, help="folder for the archive and its checksum file")
    parser.add_argument("name")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if args.epoch < 0:
        sys.exit("package-release: --epoch must not be negative")
    if not args.name or "/" in args.name or args.name.startswith("."):
        sys.exit("package-release: bad archive name %r" % args.name)

    entries = parse_entries(args.files)
    os.makedirs(args.out, exist_ok=True)
    archive = args.name + "." + args.format
    path = os.path.join(args.out, archive)
    # Written beside the target and renamed, so a failed run leaves no half archive under the final name.
    partial = path + ".partial"
    if args.format == "zip":
        write_zip(partial, args.name, entries, args.epoch)
    else:
        write_tar_gz(partial, args.name, entries, args.epoch)
    os.replace(partial, path)

    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(path + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write("%s  %s\n" % (digest, archive))
    print("package-release: %s (%d files) sha256 %s" % (path, len(entries), digest))


if __name__ == "__main__":
    main()
