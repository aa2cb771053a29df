#!/usr/bin/env python3
"""The release packer: same bytes for the same files whatever their times, modes and order; entries as users unpack
them (one top folder, fixed time, owner 0, 0755/0644); a checksum file sha256sum accepts; no archive on bad input.

usage: test_package_release.py [unittest options]   (finds scripts/package-release.py from its own place)
"""

import gzip
import hashlib
import os
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile

PACKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "package-release.py")
EPOCH = 1796428800  # 2026-12-05 00:00:00 UTC
NAME = "Glowbound-9.9-test"


def run_packer(out, files, fmt, epoch=EPOCH, env_tz="UTC", umask=0o022):
    env = dict(os.environ, TZ=env_tz)
    old = os.umask(umask)
    try:
        return subprocess.run(
            [sys.executable, PACKER, "--format", fmt, "--epoch", str(epoch), "--out", out, NAME] + files,
            env=env, capture_output=True, text=True)
    finally:
        os.umask(old)


class Inputs:
    """A plugin-like executable and two text files in a fresh folder; `touch` sets their times and modes."""

    def __init__(self, root):
        self.root = root
        os.makedirs(root)
        self.files = {"Glowbound.so": b"\x7fELF fake library", "README.txt": b"read me\n", "LICENSE.txt": b"MIT\n"}
        for name, data in self.files.items():
            with open(self.path(name), "wb") as f:
                f.write(data)
        self.touch(1_000_000_000, exec_mode=0o755, text_mode=0o644)

    def path(self, name):
        return os.path.join(self.root, name)

    def touch(self, mtime, exec_mode, text_mode):
        for name in self.files:
            os.chmod(self.path(name), exec_mode if name.endswith(".so") else text_mode)
            os.utime(self.path(name), (mtime, mtime))

    def args(self, reverse=False):
        names = sorted(self.files, reverse=reverse)
        return [self.path(n) for n in names]


class PackReleaseTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.inputs = Inputs(os.path.join(self.tmp.name, "in"))

    def tearDown(self):
        self.tmp.cleanup()

    def pack(self, out, fmt, **kw):
        reverse = kw.pop("reverse", False)
        run = run_packer(os.path.join(self.tmp.name, out), self.inputs.args(reverse), fmt, **kw)
        self.assertEqual(run.returncode, 0, run.stderr)
        return os.path.join(self.tmp.name, out, NAME + "." + fmt)

    def test_same_bytes_whatever_the_inputs_times_modes_order_and_zone(self):
        # Each row changes what a second build machine or a later run would change; the bytes must not move.
        changes = [
            ("later file times", dict(mtime=1_700_000_000, exec_mode=0o755, text_mode=0o644), {}),
            ("group-writable, private files", dict(mtime=1_000_000_000, exec_mode=0o775, text_mode=0o600), {}),
            ("files given in another order", None, dict(reverse=True)),
            ("another time zone and umask", None, dict(env_tz="Pacific/Kiritimati", umask=0o077)),
        ]
        for fmt in ("zip", "tar.gz"):
            first = self.pack("first-" + fmt, fmt)
            with open(first, "rb") as f:
                expected = f.read()
            for label, touch, kw in changes:
                with self.subTest(format=fmt, change=label):
                    self.inputs.touch(1_000_000_000, exec_mode=0o755, text_mode=0o644)
                    if touch:
                        self.inputs.touch(**touch)
                    second = self.pack("again-" + fmt + "-" + label.replace(" ", "-"), fmt, **kw)
                    with open(second, "rb") as f:
                        self.assertEqual(f.read(), expected)

    def test_tar_entries(self):
        path = self.pack("tar", "tar.gz")
        with open(path, "rb") as f:
            header = f.read(10)
        self.assertEqual(header[3] & 0x08, 0, "gzip header names no file")
        self.assertEqual(int.from_bytes(header[4:8], "little"), 0, "gzip header time is zero")
        with tarfile.open(path) as tar:
            members = tar.getmembers()
        self.assertEqual([m.name for m in members],
                         [NAME, NAME + "/Glowbound.so", NAME + "/LICENSE.txt", NAME + "/README.txt"])
        expected_modes = {NAME: 0o755, NAME + "/Glowbound.so": 0o755}
        for m in members:
            with self.subTest(entry=m.name):
                self.assertEqual(m.mtime, EPOCH)
                self.assertEqual((m.uid, m.gid, m.uname, m.gname), (0, 0, "", ""))
                self.assertEqual(m.mode, expected_modes.get(m.name, 0o644))
                self.assertEqual(m.isdir(), m.name == NAME)

    def test_zip_entries(self):
        # The same instant whatever the packer's zone; before 1980 a zip cannot say, so 1980 it is.
        for epoch, expected_time in ((EPOCH, (2026, 12, 5, 0, 0, 0)), (0, (1980, 1, 1, 0, 0, 0))):
            with self.subTest(epoch=epoch):
                out = "zip-%d" % epoch
                path = self.pack(out, "zip", epoch=epoch, env_tz="America/New_York")
                with zipfile.ZipFile(path) as z:
                    infos = z.infolist()
                    self.assertEqual(z.read(NAME + "/README.txt"), b"read me\n")
                self.assertEqual([i.filename for i in infos],
                                 [NAME + "/", NAME + "/Glowbound.so", NAME + "/LICENSE.txt", NAME + "/README.txt"])
                for i in infos:
                    mode = (i.external_attr >> 16) & 0o7777
                    self.assertEqual(i.date_time, expected_time, i.filename)
                    self.assertEqual(mode, 0o755 if i.filename.endswith(("/", ".so")) else 0o644, i.filename)

    def test_checksum_file_is_what_sha256sum_checks(self):
        for fmt in ("zip", "tar.gz"):
            with self.subTest(format=fmt):
                path = self.pack("sum-" + fmt, fmt)
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
                with open(path + ".sha256") as f:
                    self.assertEqual(f.read(), "%s  %s\n" % (digest, os.path.basename(path)))
                check = subprocess.run(["sha256sum", "-c", os.path.basename(path) + ".sha256"],
                                       cwd=os.path.dirname(path), capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_bad_input_leaves_no_archive(self):
        cases = [
            ("missing file", [self.inputs.path("README.txt"), os.path.join(self.tmp.name, "none.dll")]),
            ("two files for one entry", [self.inputs.path("README.txt"), self.inputs.path("LICENSE.txt") + "=README.txt"]),
            ("entry in a sub-folder", [self.inputs.path("README.txt") + "=docs/README.txt"]),
        ]
        for label, files in cases:
            with self.subTest(case=label):
                out = os.path.join(self.tmp.name, "bad")
                run = run_packer(out, files, "zip")
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("package-release:", run.stderr)
                left = os.listdir(out) if os.path.isdir(out) else []
                self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
