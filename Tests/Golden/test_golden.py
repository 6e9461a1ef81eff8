"""The check's results folder: it is named by the caller, so the check
removes from it only the pictures it writes, and a folder it makes itself is
this user's alone."""

import contextlib
import io
import os
import stat
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

sys.path.insert(0, str(Path(__file__).resolve().parent))
import golden  # noqa: E402

# Renders one picture no reference has, so the check always writes it.
STAND_IN = """#!/bin/sh
mkdir -p "$2" && printf 'not a reference' > "$2/stand-in.png"
"""


class ResultsFolder(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="golden-test-")
        self.addCleanup(scratch.cleanup)
        self.folder = Path(scratch.name)
        self.program = self.folder / "stand-in"
        self.program.write_text(STAND_IN)
        self.program.chmod(0o755)
        # The stand-in draws no text; the machine's fonts are not asked about.
        patcher = mock.patch.object(golden, "PINNED_FONTS", {})
        patcher.start()
        self.addCleanup(patcher.stop)
        # Temporary folders go into the scratch folder, not the machine's.
        patcher = mock.patch.object(tempfile, "tempdir", str(self.folder / "tmp"))
        (self.folder / "tmp").mkdir()
        patcher.start()
        self.addCleanup(patcher.stop)

    def check(self, results):
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            status = golden.check(str(self.program), results)
        return status, errors.getvalue()

    def test_a_named_folder_loses_only_the_pictures_of_an_earlier_check(self):
        results = self.folder / "build"
        kept = [results / "CMakeCache.txt", results / "art" / "icon-192.png", results / "other" / "x.actual.png"]
        stale = [results / "art" / "gone.actual.png", results / "showcase" / "gone.diff.png"]
        for path in kept + stale:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("x")
        status, errors = self.check(results)
        self.assertEqual(status, 1)
        self.assertIn("stand-in.png: new picture without a reference", errors)
        for path in kept:
            self.assertTrue(path.is_file(), path)
        for path in stale:
            self.assertFalse(path.exists(), path)
        for mode in golden.MODES:
            self.assertEqual((results / mode / "stand-in.actual.png").read_text(), "not a reference")

    def test_without_a_folder_the_results_go_to_a_new_private_one(self):
        # A folder of the expected name made beforehand (by another user on a
        # shared machine) is not used.
        shared = self.folder / "tmp" / "tuftkins-golden-results"
        shared.mkdir()
        status, errors = self.check(None)
        self.assertEqual(status, 1)
        self.assertEqual(list(shared.iterdir()), [])
        made = [p for p in (self.folder / "tmp").iterdir() if p != shared]
        self.assertEqual(len(made), 1, made)
        self.assertEqual(stat.S_IMODE(os.stat(made[0]).st_mode) & 0o077, 0)
        self.assertIn(str(made[0]), errors)


if __name__ == "__main__":
    unittest.main()
