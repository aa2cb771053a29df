#!/usr/bin/env python3
"""Checks that THIRD-PARTY.txt gives a notice for every library the shipped binaries are made of or load.

What a binary needs comes from the binary itself: the shared libraries a Linux program or plugin names
(DT_NEEDED, through readelf) and the DLLs a Windows DLL imports (its import table). With --map, the linker's map
of the binary adds what was linked in statically: each archive a member was taken from and each object file
from outside the build (start-up files). Our own code (libglowbound*.a, CMake's object archives, objects of the
build) needs no notice; the libraries of the operating system itself are allowed below, each with its reason.
Everything else must be named on a "Library files:" line of a section of THIRD-PARTY.txt, and every section
with such a line must name at least one library that some binary needs (no notice for a library that left).

usage: check-licences.py NOTICES [--partial] [--map BINARY_NAME=MAP]... [--needs BINARY_NAME=LIB[,LIB...]]...
                         [BINARY]...
  --map     the linker's map of the binary of that file name
  --needs   states a binary's libraries directly instead of reading a binary (for testing the check)
  --partial the binaries are only some of those shipped: a section that none of them needs is no fault
Prints what each binary needs and the notice that covers it; exits 1 naming each library without a notice.
"""

import argparse
import fnmatch
import os
import re
import struct
import subprocess
import sys

# The operating system's own libraries: on every machine the binaries run on, part of the system, not shipped.
SYSTEM_LIBRARIES = [
    # Linux: the C library (glibc) and its start-up files, which glibc's licence lets any program link.
    ("libc.so.6", "the system's C library (glibc)"),
    ("libm.so.6", "the system's C library (glibc)"),
    ("libmvec.so.1", "the system's C library (glibc)"),
    ("libdl.so.2", "the system's C library (glibc)"),
    ("libpthread.so.0", "the system's C library (glibc)"),
    ("librt.so.1", "the system's C library (glibc)"),
    ("ld-linux-x86-64.so.2", "the system's program loader (glibc)"),
    ("libc_nonshared.a", "the static part of the system's C library (glibc)"),
    ("libdl.a", "the static part of the system's C library (glibc)"),
    ("Scrt1.o", "glibc's start-up file, linked into every program"),
    ("crt1.o", "glibc's start-up file, linked into every program"),
    ("crti.o", "glibc's start-up file, linked into every program"),
    ("crtn.o", "glibc's start-up file, linked into every program"),
    # Linux: the GL dispatch libraries (libglvnd) that hand the calls to the system's graphics driver.
    ("libEGL.so.1", "the system's EGL, the interface of its graphics driver"),
    ("libGL.so.1", "the system's OpenGL, the interface of its graphics driver"),
    ("libOpenGL.so.0", "the system's OpenGL, the interface of its graphics driver"),
    # Windows: DLLs every 64-bit Windows has (scripts/check-windows-dll.sh allows no others).
    ("kernel32.dll", "part of Windows"),
    ("user32.dll", "part of Windows"),
    ("gdi32.dll", "part of Windows"),
    ("advapi32.dll", "part of Windows"),
    ("shell32.dll", "part of Windows"),
    ("ole32.dll", "part of Windows"),
    ("oleaut32.dll", "part of Windows"),
    ("opengl32.dll", "part of Windows"),
    ("msvcrt.dll", "part of Windows"),
    ("ucrtbase.dll", "part of Windows"),
    ("api-ms-win-*.dll", "part of Windows"),
]

# Import libraries of Windows DLLs (libkernel32.a...): only stubs that call into the DLL of the same name.
WINDOWS_IMPORT_LIBRARIES = ["kernel32", "user32", "gdi32", "advapi32", "shell32", "ole32", "oleaut32",
                            "opengl32", "winspool", "comdlg32"]

# Our own code, as the build names it.
OWN_CODE = ["libglowbound*.a", "objects.a"]


def system_reason(name):
    for pattern, reason in SYSTEM_LIBRARIES:
        if fnmatch.fnmatch(name.lower(), pattern.lower()):
            return reason
    m = re.fullmatch(r"lib(.+)\.a", name.lower())
    if m and m.group(1) in WINDOWS_IMPORT_LIBRARIES:
        return "import stubs of %s.dll, part of Windows" % m.group(1)
    return None


def read_notices(path):
    """Returns {library file: section title} and the titles of the sections that name library files."""
    files, sections, title = {}, [], None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    column = None  # where the names of the last "Library files:" line start, for lines that continue it
    for i, line in enumerate(lines):
        # A section's title: the line after a rule of '=', numbered ("8. libsndfile: ...").
        if i > 0 and lines[i - 1].startswith("=====") and re.match(r"\d+\. ", line):
            title = line.strip()
        m = re.match(r"(\s*Library files:\s*)(.*)$", line)
        if m:
            column = len(m.group(1))
            names = m.group(2)
        elif column is not None and line.strip() and len(line) - len(line.lstrip(" ")) == column:
            names = line
        else:
            column = None
            continue
        if title is None:
            sys.exit("check-licences: %s:%d: 'Library files:' outside a section" % (path, i + 1))
        if title not in sections:
            sections.append(title)
        for name in names.split():
            if name in files and files[name] != title:
                sys.exit("check-licences: %s is named by two sections: %s; %s" % (name, files[name], title))
            files[name] = title
    return files, sections


def elf_needed(path):
    out = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def pe_imports(path):
    """The DLL names of a PE32+ image's import directory."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError("not a PE32+ image")
    import_rva, import_size = struct.unpack_from("<II", data, optional + 112 + 8)
    sections = []
    for s in range(sections_count):
        at = optional + optional_size + 40 * s
        vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, at + 8)
        sections.append((va, max(vsize, rawsize), rawptr))

    def offset(rva):
        for va, size, rawptr in sections:
            if va <= rva < va + size:
                return rawptr + rva - va
        raise ValueError("address 0x%x is in no section" % rva)

    names = []
    if import_rva == 0 or import_size == 0:
        return names
    at = offset(import_rva)
    while True:
        lookup, _, _, name_rva, thunks = struct.unpack_from("<IIIII", data, at)
        if lookup == 0 and name_rva == 0 and thunks == 0:
            break
        start = offset(name_rva)
        names.append(data[start:data.index(b"\0", start)].decode("ascii"))
        at += 20
    return names


def map_inputs(path):
    """Archives that gave members, and object files from outside the build, as the linker's map names them."""
    found = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if not any(line.startswith("LOAD ") for line in lines):
        raise ValueError("%s is not a linker map" % path)
    in_members = False
    for line in lines:
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and line and not line[0].isspace():
            m = re.match(r"(\S+\.a)\(", line)
            if m:
                found.add(m.group(1))
            else:
                in_members = False  # the next part of the map
        m = re.match(r"LOAD (\S+\.o)$", line)
        if m and os.path.isabs(m.group(1)):
            found.add(m.group(1))
    return sorted(os.path.basename(p) for p in found if not is_own(p))


def is_own(path):
    """Our own code: the layers' archives, and whatever the build folder's CMakeFiles hold."""
    name = os.path.basename(path)
    if any(fnmatch.fnmatch(name, pattern) for pattern in OWN_CODE):
        return True
    return not os.path.isabs(path) and "CMakeFiles/" in path


def binary_needs(path):
    with open(path, "rb") as f:
        magic = f.read(4)
    if magic == b"\x7fELF":
        return elf_needed(path)
    if magic[:2] == b"MZ":
        return pe_imports(path)
    raise ValueError("%s is neither an ELF nor a PE file" % path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("notices")
    parser.add_argument("--map", action="append", default=[], metavar="BINARY_NAME=MAP")
    parser.add_argument("--needs", action="append", default=[], metavar="BINARY_NAME=LIB[,LIB...]")
    parser.add_argument("--partial", action="store_true")
    parser.add_argument("binaries", nargs="*")
    args = parser.parse_intermixed_args()

    noticed, sections = read_notices(args.notices)
    needs = {}  # binary name -> [library file]
    try:
        for path in args.binaries:
            needs.setdefault(os.path.basename(path), []).extend(binary_needs(path))
        for pair in args.needs:
            name, _, libs = pair.partition("=")
            needs.setdefault(name, []).extend(lib for lib in libs.split(",") if lib)
        for pair in args.map:
            name, _, map_path = pair.partition("=")
            if name not in needs:
                sys.exit("check-licences: --map names %s, which is not among the binaries" % name)
            needs[name].extend(map_inputs(map_path))
    except (OSError, ValueError, subprocess.CalledProcessError) as e:
        sys.exit("check-licences: %s" % e)
    if not needs:
        sys.exit("check-licences: no binaries given")

    problems = []
    used_sections = set()
    for binary in sorted(needs):
        print("check-licences: %s" % binary)
        for lib in sorted(set(needs[binary])):
            if lib in noticed:
                used_sections.add(noticed[lib])
                print("  %-28s %s" % (lib, noticed[lib]))
            elif system_reason(lib):
                print("  %-28s (allowed: %s)" % (lib, system_reason(lib)))
            else:
                problems.append("%s needs %s, which no 'Library files:' line of %s names"
                                % (binary, lib, os.path.basename(args.notices)))
    for title in sections:
        if title not in used_sections and not args.partial:
            problems.append("%s: section '%s' names no library these binaries need"
                            % (os.path.basename(args.notices), title))
    for p in problems:
        print("check-licences: " + p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("check-licences: every library of %s has its notice" % ", ".join(sorted(needs)))


if __name__ == "__main__":
    main()
