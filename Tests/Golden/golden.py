#!/usr/bin/env python3
"""The pictures of `tuftkins --render-art` and `--render-showcase`, compared
byte for byte with the reference pictures in this folder.

    python3 Tests/Golden/golden.py check  <tuftkins> [<folder>]   (the test GoldenPictures)
    python3 Tests/Golden/golden.py update <tuftkins>              (what scripts/update-golden.sh runs)

A picture that differs is written into <folder> (the build folder's
GoldenPictures when the test runs; a new private folder in the temporary
folder when none is named) as <mode>/<name>.actual.png, with <name>.diff.png
marking the differing pixels in red when ImageMagick's `compare` is there.
Only those files of an earlier check are removed from <folder>. The desktop icon is one of the art pictures and is
checked and updated with them.

The program draws text with the fonts of fonts.conf (beside this file) only,
so the pictures do not depend on the fonts a machine has.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
MODES = {"art": "--render-art", "showcase": "--render-showcase"}
# Copies kept elsewhere in the tree: (mode, rendered name) -> file.
COPIES = {("art", "icon-192.png"): SOURCE / "Integrations" / "desktop" / "tuftkins.png"}
FONTS_CONF = HERE / "fonts.conf"
# The fonts fonts.conf lists, and the packages scripts/setup.sh installs them from.
PINNED_FONTS = {
    Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"): "fonts-dejavu-core",
    Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"): "fonts-dejavu-core",
    Path("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"): "fonts-symbola",
}


class MissingFonts(RuntimeError):
    pass


def pinned_fonts(home):
    """The environment that limits the program's fonts to those of
    fonts.conf, with its font cache in `home`; MissingFonts names the
    packages to install when a font is not there."""
    missing = sorted({package for font, package in PINNED_FONTS.items() if not font.is_file()})
    if missing:
        raise MissingFonts("the pictures are drawn with fonts this machine lacks; install "
                           f"{' '.join(missing)} (bash scripts/setup.sh does)")
    return {"FONTCONFIG_FILE": str(FONTS_CONF), "XDG_CACHE_HOME": str(Path(home) / "cache")}


def render(program, mode, out):
    """Runs one render mode into `out` with nothing of the user's to read:
    a fresh home (no species packs of the user's), fixed zone and language."""
    home = out.parent / (out.name + "-home")
    home.mkdir(parents=True, exist_ok=True)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "XDG_DATA_HOME": str(home / "data"),
        "XDG_CONFIG_HOME": str(home / "config"),
        "TZ": "UTC",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "QT_QPA_PLATFORM": "offscreen",
        # Leaks inside the font libraries at exit are not the pictures' business.
        "ASAN_OPTIONS": "detect_leaks=0",
        **pinned_fonts(home),
    }
    result = subprocess.run([program, MODES[mode], str(out)], env=env, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        raise RuntimeError(f"{program} {MODES[mode]} exited {result.returncode}:\n{result.stderr}")
    return {p.name: p for p in sorted(out.glob("*.png"))}


def reference_folder(mode):
    return HERE / mode


def write_diff(reference, actual, diff):
    if shutil.which("compare") is None:
        return False
    # `compare` exits 1 when the pictures differ; the picture is written all the same.
    subprocess.run(["compare", str(reference), str(actual), str(diff)], capture_output=True, timeout=120)
    return diff.exists()


def clear_results(results):
    """Removes the pictures an earlier check wrote into `results`, and
    nothing else: the folder is named by the caller, and a slip must not
    cost anything but these."""
    for mode in MODES:
        for pattern in ("*.actual.png", "*.diff.png"):
            for old in (results / mode).glob(pattern):
                if old.is_file() and not old.is_symlink():
                    old.unlink()


def check(program, results=None):
    """Compares every picture; the ones that differ go to `results`, or to
    a new folder only this user can read when it is None."""
    failures = []
    made = results is None
    if made:
        results = Path(tempfile.mkdtemp(prefix="tuftkins-golden-results-"))
    else:
        results.mkdir(mode=0o700, parents=True, exist_ok=True)
        clear_results(results)
    with tempfile.TemporaryDirectory(prefix="tuftkins-golden-") as scratch:
        for mode in MODES:
            rendered = render(program, mode, Path(scratch) / mode)
            folder = reference_folder(mode)
            references = {p.name: p for p in folder.glob("*.png")}
            for name in sorted(set(references) - set(rendered)):
                failures.append(f"{mode}/{name}: no longer rendered")
            for name, picture in rendered.items():
                stem = name[: -len(".png")]
                actual = results / mode / f"{stem}.actual.png"
                diff = results / mode / f"{stem}.diff.png"
                reference = references.get(name)
                if reference is not None and reference.read_bytes() == picture.read_bytes():
                    continue
                actual.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(picture, actual)
                if reference is None:
                    failures.append(f"{mode}/{name}: new picture without a reference; see {actual}")
                    continue
                message = f"{mode}/{name} differs; see {actual}"
                if write_diff(reference, actual, diff):
                    message += f" and {diff}"
                failures.append(message)
            for (copy_mode, name), copy in COPIES.items():
                if copy_mode == mode and name in rendered and copy.read_bytes() != rendered[name].read_bytes():
                    failures.append(f"{copy} is not the rendered {mode}/{name}")
    if failures:
        print("Pictures that changed (if on purpose, run: bash scripts/update-golden.sh):", file=sys.stderr)
        for failure in failures:
            print("  " + failure, file=sys.stderr)
        return 1
    if made:
        results.rmdir()  # empty: nothing differed
    print("every picture matches its reference")
    return 0


def update(program):
    with tempfile.TemporaryDirectory(prefix="tuftkins-golden-") as scratch:
        for mode in MODES:
            rendered = render(program, mode, Path(scratch) / mode)
            folder = reference_folder(mode)
            folder.mkdir(exist_ok=True)
            for old in folder.glob("*.png"):
                old.unlink()
            for name, picture in rendered.items():
                shutil.copyfile(picture, folder / name)
            for (copy_mode, name), copy in COPIES.items():
                if copy_mode == mode:
                    shutil.copyfile(rendered[name], copy)
            print(f"{folder}: {len(rendered)} pictures")
    return 0


def main(argv):
    if len(argv) < 3 or argv[1] not in ("check", "update") or len(argv) > (4 if argv[1] == "check" else 3):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        if argv[1] == "update":
            return update(argv[2])
        return check(argv[2], Path(argv[3]).resolve() if len(argv) == 4 else None)
    except MissingFonts as problem:
        print(f"golden.py: {problem}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
