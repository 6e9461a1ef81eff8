"""The README's commands that run without a display, and the ones that need
one as far as they go without it."""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
README = (SOURCE / "README.md").read_text()
PAGES = [SOURCE / "README.md", *sorted((SOURCE / "docs").glob("*.md"))]


def command_lines():
    """Every command of the README's and the docs' indented code blocks and inline code."""
    lines = []
    for page in PAGES:
        text = page.read_text()
        lines += [line.strip() for line in text.splitlines() if line.startswith("    ") and line.strip()]
        lines += re.findall(r"`([^`\n]+)`", text)
    return lines


def anchors(page):
    """The anchors of a page's headings, as the Markdown renderers make them."""
    return {re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
            for heading in re.findall(r"^#+ (.+)$", page.read_text(), re.MULTILINE)}


class ReadmeCommandsTest(unittest.TestCase):
    def test_every_script_and_file_a_command_names_is_there(self):
        named = set()
        for line in command_lines():
            for word in line.split():
                word = word.strip("'\"(),;")
                if re.match(r"^(scripts|Benchmarks|Integrations|Tools|Tests)/[\w./-]+$", word):
                    named.add(word.rstrip("/."))
        self.assertIn("scripts/install.sh", named)
        missing = sorted(n for n in named if "*" not in n and not (SOURCE / n).exists())
        self.assertEqual(missing, [])

    def test_every_link_between_the_pages_leads_somewhere(self):
        for page in PAGES:
            for target in re.findall(r"\]\(([^)\s]+)\)", page.read_text()):
                if re.match(r"^[a-z]+:", target):
                    continue
                with self.subTest(page=page.name, target=target):
                    path, _, anchor = target.partition("#")
                    linked = (page.parent / path).resolve() if path else page
                    self.assertTrue(linked.exists())
                    if anchor:
                        self.assertIn(anchor, anchors(linked))

    def test_the_front_page_reads_in_a_few_minutes(self):
        self.assertLess(len(README.split()), 1000)
        self.assertTrue((SOURCE / "docs/desk.png").is_file())

    def test_the_run_command_without_a_display_says_so_and_stops(self):
        # In a scratch home: stopping early must also leave no desktop entry
        # or link handler behind, and the user's own are not to be touched.
        with tempfile.TemporaryDirectory(prefix="tuftkins-readme-") as home:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
            env.update(HOME=home, XDG_DATA_HOME=str(Path(home) / "data"), XDG_CONFIG_HOME=str(Path(home) / "config"))
            result = subprocess.run(["bash", str(SOURCE / "scripts/run.sh")], env=env, capture_output=True,
                                    text=True, timeout=60)
            self.assertEqual(result.returncode, 1)
            self.assertIn("no X display", result.stderr)
            left = [p for name in ("tuftkins.desktop", "mimeapps.list") for p in Path(home).rglob(name)]
            self.assertEqual(left, [])

    def test_running_installs_what_building_and_running_need_and_the_tests_add_their_toolchain(self):
        # Stand-ins for the package tools: every package is missing, apt-get
        # notes what it is asked for and fails, so the script stops there.
        test_only = {"openbox", "picom", "xterm", "xdotool", "xvfb", "clang", "libgtest-dev", "libbenchmark-dev",
                     "zsh", "imagemagick"}
        with tempfile.TemporaryDirectory(prefix="tuftkins-packages-") as scratch:
            tools = Path(scratch)
            asked = tools / "asked"
            for name, body in (("id", "echo 0"), ("dpkg-query", "exit 1"),
                               ("apt-get", f'[ "$1" = install ] || exit 0; printf "%s\\n" "$@" > {asked}; exit 1')):
                (tools / name).write_text(f"#!/bin/sh\n{body}\n")
                (tools / name).chmod(0o755)
            env = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}", DISPLAY=":99", HOME=scratch)
            for script, wanted, unwanted in (("run.sh", {"qt6-base-dev", "libtesseract-dev", "curl"}, test_only),
                                             ("test.sh", test_only | {"qt6-base-dev"}, set())):
                with self.subTest(script=script):
                    asked.unlink(missing_ok=True)
                    result = subprocess.run(["bash", str(SOURCE / "scripts" / script)], env=env,
                                            capture_output=True, text=True, timeout=60)
                    self.assertNotEqual(result.returncode, 0)
                    packages = set(asked.read_text().split())
                    self.assertLessEqual(wanted, packages)
                    self.assertEqual(packages & unwanted, set())

    def test_tuftkin_help_names_every_command_the_program_answers(self):
        result = subprocess.run(["bash", str(SOURCE / "scripts/tuftkin"), "help"], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        words = set(re.findall(r"[a-z][a-z/-]*[a-z]", result.stdout))
        dispatcher = (SOURCE / "Sources/Tuftkins/Control/ControlDispatcher.cpp").read_text()
        table = dispatcher[dispatcher.index("routes{{"):dispatcher.index("}};", dispatcher.index("routes{{"))]
        routes = set(re.findall(r'\{"([a-z/-]+)", Command::', table))
        care = (SOURCE / "Sources/TuftkinsCore/Care/Care.cpp").read_text()
        signals = set(re.findall(r'\{Signal::\w+, "([a-z]+)"\}', care))
        self.assertGreater(len(routes), 50)
        self.assertEqual(len(signals), 10)
        # "status" and "mcp" are answered before the table.
        self.assertEqual(sorted((routes | signals | {"status", "mcp"}) - words), [])

    def test_the_install_script_explains_itself_and_refuses_unknown_arguments(self):
        script = str(SOURCE / "scripts/install.sh")
        usage = subprocess.run(["bash", script, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(usage.returncode, 0)
        self.assertIn("--uninstall", usage.stdout)
        self.assertNotIn("set -", usage.stdout)
        wrong = subprocess.run(["bash", script, "--prefx", "/tmp"], capture_output=True, text=True, timeout=30)
        self.assertEqual(wrong.returncode, 2)
        # An option without its folder says so, not which line of the script stopped.
        for args in (["--prefix"], ["--prefix="], ["--uninstall", "--prefix"]):
            with self.subTest(args=args):
                empty = subprocess.run(["bash", script, *args], capture_output=True, text=True, timeout=30)
                self.assertEqual((empty.returncode, empty.stderr),
                                 (2, "install.sh: --prefix needs a folder (for example: --prefix ~/.local)\n"))


if __name__ == "__main__":
    unittest.main()
