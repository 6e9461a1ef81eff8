"""Installing into a prefix and uninstalling again, the way scripts/install.sh
does it, with the build the tests run (TUFTKINS_BUILD_DIR)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD = Path(os.environ.get("TUFTKINS_BUILD_DIR", SOURCE / "build" / "test"))
GOLDEN = SOURCE / "Tests" / "Golden"
sys.path.insert(0, str(GOLDEN))
from golden import pinned_fonts  # noqa: E402 - found through the path above


def files_under(folder):
    return {p.relative_to(folder) for p in folder.rglob("*") if p.is_file() or p.is_symlink()}


def tree(folder):
    """Every file (with its bytes or link target) and folder under `folder`."""
    found = {}
    for path in folder.rglob("*"):
        key = str(path.relative_to(folder))
        if path.is_symlink():
            found[key] = "-> " + os.readlink(path)
        elif path.is_dir():
            found[key] = "folder"
        else:
            found[key] = path.read_bytes()
    return found


def has_debug_information(program):
    sections = subprocess.run(["readelf", "-S", "-W", str(program)], capture_output=True, text=True, check=True)
    return ".debug_info" in sections.stdout


def desktop_values(text):
    values = {}
    for line in text.splitlines():
        if "=" in line and not line.startswith(("#", "[")):
            key, value = line.split("=", 1)
            values[key] = value
    return values


class Prefix:
    """A scratch prefix holding some of the user's own files, and a home."""

    def __init__(self, on_the_desktop=False):
        self._scratch = tempfile.TemporaryDirectory(prefix="tuftkins-install-")
        self.scratch = Path(self._scratch.name)
        # A space in the prefix: the desktop entry and the uninstall must cope.
        self.prefix = self.scratch / "my prefix"
        self.home = self.scratch / "home"
        self.home.mkdir()
        # The user's own files in the prefix, which no uninstall may touch.
        for own in ("bin/other-program", "share/applications/other.desktop",
                    "share/icons/hicolor/192x192/apps/other.png"):
            path = self.prefix / own
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("the user's own\n")
        # A home of its own: the install registers nothing with the real desktop.
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.home / "data"),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "XDG_CACHE_HOME": str(self.home / "cache"),
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "offscreen",
            "ASAN_OPTIONS": "detect_leaks=0",
            **pinned_fonts(self.home),
        }
        if on_the_desktop:
            # The prefix is where the desktop reads applications from, as ~/.local is.
            self.env["XDG_DATA_HOME"] = str(self.prefix / "share")

    def cleanup(self):
        self._scratch.cleanup()

    def run_script(self, *args):
        return subprocess.run(["bash", str(SOURCE / "scripts" / "install.sh"), *args], env=self.env,
                              capture_output=True, text=True, timeout=600)

    def install(self):
        result = self.run_script("--build-dir", str(BUILD), "--prefix", str(self.prefix))
        if result.returncode != 0:
            raise AssertionError("install.sh failed:\n" + result.stdout + result.stderr)


class InstallAndUninstallTest(unittest.TestCase):
    def setUp(self):
        self.p = Prefix()
        self.addCleanup(self.p.cleanup)
        self.prefix = self.p.prefix

    def run_script(self, *args):
        return self.p.run_script(*args)

    def install(self):
        self.p.install()

    def test_install_puts_everything_where_xdg_expects_it_and_uninstall_removes_exactly_that(self):
        before = files_under(self.prefix)
        self.install()
        added = files_under(self.prefix) - before

        share = Path("share")
        species = sorted(p.name for p in (SOURCE / "Species").iterdir() if (p / "sheet.json").is_file())
        self.assertGreater(len(species), 0)
        expected = {Path("bin/tuftkins"), Path("bin/tuftkin"), share / "applications/tuftkins.desktop",
                    share / "icons/hicolor/192x192/apps/tuftkins.png", share / "tuftkins/install_manifest.txt",
                    share / "tuftkins/scripts/tuftkin", share / "tuftkins/scripts/tuftkin-help.txt"}
        expected |= {share / "tuftkins/claude-code" / name
                     for name in ("install.py", "settings.json", "tuftkins_hook.py", "tuftkins_mcp.py")}
        expected |= {share / "tuftkins/Species" / s / name
                     for s in species for name in ("sheet.json", "sheet.png", "species.json")}
        self.assertEqual(added - {share / "tuftkins/made-folders.txt"}, expected)
        self.assertTrue(os.access(self.prefix / "bin/tuftkins", os.X_OK))
        self.assertFalse(has_debug_information(self.prefix / "bin/tuftkins"))

        manifest = self.prefix / "share/tuftkins/install_manifest.txt"
        listed = {Path(line).relative_to(self.prefix) for line in manifest.read_text().splitlines() if line}
        self.assertEqual(listed, expected)

        self.assertEqual(self.run_script("--uninstall", "--prefix", str(self.prefix)).returncode, 0)
        self.assertEqual(files_under(self.prefix), before)
        self.assertFalse((self.prefix / "share/tuftkins").exists())

    def test_install_and_uninstall_twice_on_the_desktop_leave_it_as_it_was(self):
        p = Prefix(on_the_desktop=True)
        self.addCleanup(p.cleanup)
        # Before the install: the link entry scripts/run.sh writes, and the
        # program it names.
        applications = p.prefix / "share/applications"
        run_entry = "[Desktop Entry]\nType=Application\nName=Tuftkins\nExec=/src/build/release/tuftkins %u\n" \
                    "NoDisplay=true\nMimeType=x-scheme-handler/tuftkins;\n"
        (applications / "tuftkins.desktop").write_text(run_entry)
        (p.home / "config").mkdir()
        (p.home / "config/mimeapps.list").write_text("[Default Applications]\n"
                                                     "x-scheme-handler/tuftkins=tuftkins.desktop\n")
        before = tree(p.scratch)

        for _ in range(2):
            p.install()
            self.assertIn("X-Tuftkins-Installed=true", (applications / "tuftkins.desktop").read_text())
            # What the user then does with the installed program: starts it
            # at log-in and connects Claude Code.
            autostart = p.home / "config/autostart/tuftkins.desktop"
            autostart.parent.mkdir(parents=True, exist_ok=True)
            autostart.write_text(f'[Desktop Entry]\nType=Application\nExec="{p.prefix}/bin/tuftkins"\n')
            connect = subprocess.run(["python3", str(p.prefix / "share/tuftkins/claude-code/install.py")],
                                     env=p.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(connect.returncode, 0, connect.stderr)

            result = p.run_script("--uninstall", "--prefix", str(p.prefix))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertFalse(autostart.exists())
            settings = json.loads((p.home / ".claude/settings.json").read_text())
            self.assertNotIn("tuftkins_hook.py", json.dumps(settings))
            shutil.rmtree(p.home / ".claude")
            # An autostart folder the program did not make stays.
            shutil.rmtree(p.home / "config/autostart")

        after = tree(p.scratch)
        # The font cache of the tests is no part of the desktop.
        after = {k: v for k, v in after.items() if not k.startswith("home/cache")}
        before = {k: v for k, v in before.items() if not k.startswith("home/cache")}
        self.assertEqual(sorted(set(after) ^ set(before)), [])
        self.assertEqual(after, before)

    def test_install_and_uninstall_twice_in_a_home_leave_it_as_it_was(self):
        # The usual place, ~/.local, not there yet; the user's mimeapps.list a
        # link into a dotfiles folder; Claude Code's settings of the user's.
        p = Prefix()
        self.addCleanup(p.cleanup)
        home = p.home
        prefix = home / ".local"
        p.env.update(XDG_DATA_HOME=str(prefix / "share"), XDG_CONFIG_HOME=str(home / ".config"))
        (home / "dotfiles").mkdir()
        (home / "dotfiles/mimeapps.list").write_text("[Default Applications]\ntext/plain=editor.desktop\n")
        (home / ".config").mkdir()
        (home / ".config/mimeapps.list").symlink_to("../dotfiles/mimeapps.list")
        (home / ".claude").mkdir()
        # Written as the connector writes it, so that its own layout is no difference.
        (home / ".claude/settings.json").write_text('{\n  "theme": "dark"\n}\n')
        before = tree(home)

        for _ in range(2):
            result = p.run_script("--build-dir", str(BUILD), "--prefix", str(prefix))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(os.readlink(home / ".config/mimeapps.list"), "../dotfiles/mimeapps.list")
            self.assertIn("x-scheme-handler/tuftkins=tuftkins.desktop", (home / "dotfiles/mimeapps.list").read_text())
            # The user switches on "Start When I Log In" (the program makes the
            # autostart folder and says so in its entry) and connects Claude Code.
            autostart = home / ".config/autostart"
            autostart.mkdir()
            (autostart / "tuftkins.desktop").write_text(
                f'[Desktop Entry]\nType=Application\nExec="{prefix}/bin/tuftkins"\nX-Tuftkins-Made-Folder=true\n')
            connect = subprocess.run(["python3", str(prefix / "share/tuftkins/claude-code/install.py")], env=p.env,
                                     capture_output=True, text=True, timeout=60)
            self.assertEqual(connect.returncode, 0, connect.stderr)
            self.assertTrue((home / ".claude/settings.json.before-tuftkins").exists())

            result = p.run_script("--uninstall", "--prefix", str(prefix))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            after = tree(home)
            # The fonts' cache is the tests' own; the copies of the hook and the
            # tool server stay, as the settings page says.
            after = {k: v for k, v in after.items() if not k.startswith(("cache", ".claude/hooks"))}
            self.assertEqual(sorted(set(after) ^ set(before)), [])
            self.assertEqual(after, before)

    def test_the_uninstall_refreshes_a_desktop_cache_other_programs_entries_joined(self):
        p = Prefix(on_the_desktop=True)
        self.addCleanup(p.cleanup)
        applications = p.prefix / "share/applications"
        p.install()
        cache = applications / "mimeinfo.cache"
        self.assertTrue(cache.is_file())
        # Another program is installed beside it and indexed.
        (applications / "viewer.desktop").write_text("[Desktop Entry]\nType=Application\nName=Viewer\n"
                                                      "Exec=viewer %f\nMimeType=image/x-viewer;\n")
        subprocess.run(["update-desktop-database", str(applications)], check=True, env=p.env)
        result = p.run_script("--uninstall", "--prefix", str(p.prefix))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("image/x-viewer=viewer.desktop;", cache.read_text())
        self.assertNotIn("tuftkins", cache.read_text())

    def test_uninstall_where_nothing_was_installed_fails_and_removes_nothing(self):
        before = files_under(self.prefix)
        result = self.run_script("--uninstall", "--prefix", str(self.prefix))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("install_manifest.txt", result.stderr)
        self.assertEqual(files_under(self.prefix), before)


class InstalledTuftkinsTest(unittest.TestCase):
    """One install, looked at from several sides."""

    @classmethod
    def setUpClass(cls):
        cls.p = Prefix()
        try:
            cls.p.install()
        except BaseException:
            cls.p.cleanup()
            raise
        cls.prefix, cls.scratch, cls.home, cls.env = cls.p.prefix, cls.p.scratch, cls.p.home, cls.p.env

    @classmethod
    def tearDownClass(cls):
        cls.p.cleanup()

    def test_the_desktop_entry_is_valid_and_starts_the_installed_program_with_the_link(self):
        entry = self.prefix / "share/applications/tuftkins.desktop"
        validator = shutil.which("desktop-file-validate")
        self.assertIsNotNone(validator, "desktop-file-validate is missing; scripts/setup.sh installs it")
        result = subprocess.run([validator, str(entry)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.strip(), "")

        values = desktop_values(entry.read_text())
        self.assertEqual(values["Exec"], f'"{self.prefix}/bin/tuftkins" %u')
        self.assertEqual(values["Icon"], "tuftkins")
        self.assertIn("x-scheme-handler/tuftkins;", values["MimeType"])
        self.assertNotIn("NoDisplay", values)

    def test_the_installed_program_draws_the_troupe_from_its_installed_species_packs(self):
        # Nothing above the prefix is a source tree or a build folder, so the
        # packs can come only from <prefix>/share/tuftkins/Species.
        program = self.prefix / "bin/tuftkins"
        for flag, folder in (("--render-art", "art"), ("--render-showcase", "showcase")):
            out = self.scratch / folder
            result = subprocess.run([str(program), flag, str(out)], env=self.env, capture_output=True,
                                    text=True, timeout=600)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(sorted(p.name for p in out.glob("*.png")),
                             sorted(p.name for p in (GOLDEN / folder).glob("*.png")
                                    if not p.name.endswith((".actual.png", ".diff.png"))))
        # The hero shows the creatures only when their packs were found.
        self.assertEqual((self.scratch / "showcase/hero.png").read_bytes(),
                         (GOLDEN / "showcase/hero.png").read_bytes())

    def test_the_installed_claude_code_installer_finds_its_files(self):
        installer = self.prefix / "share/tuftkins/claude-code/install.py"
        # Twice on a home without a settings file: there was nothing of the
        # user's to keep, so no backup.
        for _ in range(2):
            result = subprocess.run(["python3", str(installer)], env=self.env, capture_output=True, text=True,
                                    timeout=60)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for name in ("tuftkins_hook.py", "tuftkins_mcp.py"):
            self.assertTrue((self.home / ".claude/hooks" / name).is_file(), name)
        self.assertFalse((self.home / ".claude/settings.json.before-tuftkins").exists())

    def test_the_installed_terminal_command_is_the_one_the_menu_names(self):
        # "Copy Terminal Command Setup" names the command beside the species packs.
        script = self.prefix / "share/tuftkins/scripts/tuftkin"
        self.assertTrue(os.access(script, os.X_OK))
        for command in (script, self.prefix / "bin/tuftkin"):
            result = subprocess.run([str(command), "help"], env=self.env, capture_output=True, text=True, timeout=30)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("tuftkin run <program>", result.stdout)


if __name__ == "__main__":
    unittest.main()
