#!/usr/bin/env python3
"""The release's licence check: a library without a notice fails it, whether a binary loads it, imports it or
was linked with it (the linker's map); the system's own libraries and our own code pass; a notice for a library
that no binary needs any more fails too.

usage: test_check_licences.py [unittest options]   (finds scripts/check-licences.py from its own place)
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-licences.py")

RULE = "=" * 100
NOTICES = """EXAMPLE NOTICES

%(rule)s
1. Fastlib: transforms
   prog loads it.
   Library files: libfast.so.3
                  libfast.a
%(rule)s

Copyright (c) the Fastlib authors.


%(rule)s
2. Runtime
   Library files: libstdc++.so.6 libgcc_s.so.1
%(rule)s

Text.
""" % {"rule": RULE}

# The parts of a GNU ld map the check reads: the archive members taken, and the files loaded.
LINK_MAP = """Archive member included to satisfy reference by file (symbol)

libglowbound_shell.a(Glowbound.cpp.o)
                              CMakeFiles/prog.dir/main.cpp.o (glowboundRegistration)
/usr/lib/x86_64-linux-gnu/%(archive)s(part.o)
                              libglowbound_shell.a(Glowbound.cpp.o) (fast_forward)
/usr/x86_64-w64-mingw32/lib/libkernel32.a(dshkbs00012.o)
                              libglowbound_platform.a(Files.cpp.o) (CreateFileW)

As-needed library included to satisfy reference by file (symbol)

libm.so.6                     libglowbound_shell.a(Glowbound.cpp.o)

Memory map

LOAD /usr/lib/x86_64-linux-gnu/Scrt1.o
LOAD /usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
LOAD CMakeFiles/prog.dir/main.cpp.o
LOAD libglowbound_shell.a
"""


class CheckLicencesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.notices = self.write("THIRD-PARTY.txt", NOTICES)

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def check(self, *args):
        return subprocess.run([sys.executable, CHECK, self.notices] + list(args), capture_output=True, text=True)

    def test_what_binaries_load(self):
        # (case, --needs arguments, passes, a word the failure must name)
        cases = [
            ("noticed and system libraries", ["prog=libfast.so.3,libstdc++.so.6,libc.so.6,libEGL.so.1"], True, None),
            ("a library without a notice", ["prog=libfast.so.3,libstdc++.so.6,libfftw3f.so.3"], False,
             "prog needs libfftw3f.so.3"),
            ("a Windows DLL without a notice", ["prog=libfast.so.3,libstdc++.so.6", "plugin.dll=KERNEL32.dll,"
                                                "libwinpthread-1.dll"], False, "plugin.dll needs libwinpthread-1.dll"),
            ("DLLs of Windows, any case", ["prog=libfast.so.3,libstdc++.so.6",
                                           "plugin.dll=KERNEL32.dll,opengl32.dll,api-ms-win-crt-heap-l1-1-0.dll"],
             True, None),
            ("a notice for a library no binary needs", ["prog=libstdc++.so.6"], False, "1. Fastlib"),
        ]
        for label, needs, passes, named in cases:
            with self.subTest(case=label):
                run = self.check(*[a for n in needs for a in ("--needs", n)])
                self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)
                if named:
                    self.assertIn(named, run.stderr)

    def test_a_partial_set_of_binaries_may_leave_sections_unused(self):
        run = self.check("--partial", "--needs", "prog=libstdc++.so.6")
        self.assertEqual(run.returncode, 0, run.stderr)
        run = self.check("--partial", "--needs", "prog=libstdc++.so.6,libz.so.1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("libz.so.1", run.stderr)

    def test_what_the_link_map_says_was_linked_in(self):
        needs = "prog=libfast.so.3,libstdc++.so.6"
        gcc_startup = "\n%s\n3. GCC start-up\n   Library files: crtbeginS.o\n%s\n" % (RULE, RULE)
        self.write("THIRD-PARTY.txt", NOTICES + gcc_startup)
        for archive, passes in [("libfast.a", True), ("libfftw3f.a", False)]:
            with self.subTest(archive=archive):
                link_map = self.write("prog.map", LINK_MAP % {"archive": archive})
                run = self.check("--needs", needs, "--map", "prog=" + link_map)
                self.assertEqual(run.returncode == 0, passes, run.stdout + run.stderr)
                if not passes:
                    self.assertIn("prog needs libfftw3f.a", run.stderr)
                # Our own archives and objects need no notice, nor Windows' import stubs and glibc's start-up.
                for own in ("libglowbound_shell.a", "main.cpp.o"):
                    self.assertNotIn(own, run.stdout + run.stderr)
                self.assertIn("libkernel32.a", run.stdout)
                self.assertIn("Scrt1.o", run.stdout)
        # An object file from outside the build, such as GCC's start-up code, needs its notice.
        self.write("THIRD-PARTY.txt", NOTICES)
        link_map = self.write("prog.map", LINK_MAP % {"archive": "libfast.a"})
        run = self.check("--needs", needs, "--map", "prog=" + link_map)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("prog needs crtbeginS.o", run.stderr)

    def test_reads_a_real_program(self):
        # This Python's own executable: it loads libc (allowed) and, on Debian, libz and libexpat (no notice).
        python = os.path.realpath(sys.executable)
        needed = subprocess.run(["readelf", "-d", python], capture_output=True, text=True).stdout
        run = self.check("--partial", python)
        if "libz.so" in needed:
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("needs libz.so.1", run.stderr)
        self.assertIn("libc.so.6", run.stdout)

    def test_bad_notices_and_inputs_are_refused(self):
        cases = [
            ("one file in two sections", NOTICES.replace("libgcc_s.so.1", "libfast.so.3"), ["--needs", "p=libc.so.6"],
             "named by two sections"),
            ("a map that is not one", NOTICES, ["--needs", "p=libc.so.6", "--map", "p=" + self.notices],
             "not a linker map"),
            ("a file that is no binary", NOTICES, [self.notices], "neither an ELF nor a PE file"),
        ]
        for label, notices, args, message in cases:
            with self.subTest(case=label):
                self.write("THIRD-PARTY.txt", notices)
                run = self.check(*args)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(message, run.stderr)


if __name__ == "__main__":
    unittest.main()
