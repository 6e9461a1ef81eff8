"""The application's layout check on small trees of its own."""
import contextlib
import io
import pathlib
import tempfile
import unittest

import check_app_layout


def run(files, known_upward=()):
    """The check's exit status and lines over a tree of `files` (path: text)."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_app_layout.main(root, list(known_upward))
        return status, out.getvalue().splitlines()


# The folders' order: Sensing < Overlay < Companion < Shell, with the top files below them.
BASE = {
    "SpriteLibrary.h": "",
    "Sensing/Sensing.h": "",
    "Overlay/OverlayService.h": '#include "Sensing/Sensing.h"\n#include "SpriteLibrary.h"\n',
    "Companion/Companion.h": '#include "Overlay/OverlayService.h"\n',
    "Shell/AppDelegate.h": '#include "Companion/Companion.h"\n',
    "Shell/AppControl.cpp": '#include "Shell/AppDelegate.h"\n',
    "main.cpp": '#include "Shell/AppDelegate.h"\n',
}


class AppLayoutCheck(unittest.TestCase):
    def test_includes_that_run_downward_pass(self):
        self.assertEqual(run(BASE), (0, []))

    def test_faults_are_each_reported(self):
        cases = [
            ("an upward include", {"Sensing/Watch.cpp": '#include "Overlay/OverlayService.h"\n'},
             "Sensing/Watch.cpp: includes Overlay/OverlayService.h, of a higher folder (Overlay above Sensing)"),
            ("a top file including a folder", {"Helper.h": '#include "Sensing/Sensing.h"\n'},
             "Helper.h: includes Sensing/Sensing.h, of a higher folder (Sensing above the top files)"),
            ("an include found beside the file", {"Sensing/Near.h": '#include "../Shell/AppControl.cpp"\n'},
             "Sensing/Near.h: includes Shell/AppControl.cpp, of a higher folder (Shell above Sensing)"),
            ("the delegate from a lower folder", {"Companion/Hook.cpp": '#include "Shell/AppDelegate.h"\n'},
             "Companion/Hook.cpp: includes Shell/AppDelegate.h, which only main.cpp and the shell include"),
            ("a folder outside the table", {"Gadgets/Gadget.h": ""},
             "Gadgets/Gadget.h: the folder Gadgets is not in the layout's table"),
        ]
        for what, extra, line in cases:
            with self.subTest(what):
                self.assertEqual(run({**BASE, **extra}), (1, [line]))

    def test_headers_of_other_libraries_are_not_checked(self):
        # Engine/World.h is the model's, not the application's.
        self.assertEqual(run({**BASE, "Sensing/Watch.cpp": '#include "Engine/World.h"\n'}), (0, []))

    def test_a_known_upward_include_passes_and_a_mended_one_is_reported(self):
        upward = {**BASE, "Sensing/Watch.cpp": '#include "Overlay/OverlayService.h"\n'}
        known = [(("Sensing/*",), ("Overlay/*",), "why")]
        self.assertEqual(run(upward, known), (0, []))
        self.assertEqual(run(BASE, known), (1, [
            "the known upward include of Overlay/* from Sensing/* is gone: drop it from the list"]))

    def test_the_delegate_is_never_a_known_exception(self):
        files = {**BASE, "Companion/Hook.cpp": '#include "Shell/AppDelegate.h"\n'}
        status, lines = run(files, [(("Companion/*",), ("Shell/*",), "why")])
        self.assertEqual(status, 1)
        self.assertIn("Companion/Hook.cpp: includes Shell/AppDelegate.h, which only main.cpp and the shell include",
                      lines)


if __name__ == "__main__":
    unittest.main()
