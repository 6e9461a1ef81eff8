"""Tests of the forge itself: reading art, composing frames, laying out the
sheet, PNG in and out, and the drift check."""

import contextlib
import io
import json
import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sprite_forge as forge  # noqa: E402

# A 6x6 frame with one elastic row band and one elastic column band. The "post"
# is a 2-wide column from row 1 to row 5 so moves are easy to read.
TINY = """\
size 6 6
elastic 2 3
elasticx 2 3
palette
  . none
  x #ff0000
  y #00ff00
part post 2 1
  xx
  xy
  xx
  xy
  xx
part dot 0 5
  y
part corner 0 0
  xy
anim idle
  100 post
"""

X = (255, 0, 0, 255)
Y = (0, 255, 0, 255)
_ = None


def tiny(extra=""):
    return forge.parse_art(TINY + extra, "tiny.txt")


def picture(tokens, extra=""):
    art = tiny(extra)
    return forge.compose(art, tokens.split(), "test")


def rows(*text):
    """Rows written as strings: '.' empty, 'x' red, 'y' green."""
    return [[{".": _, "x": X, "y": Y}[c] for c in row] for row in text]


class ComposeTests(unittest.TestCase):
    def test_transforms_move_what_is_drawn_before_them(self):
        cases = {
            "post": ("......", "..xx..", "..xy..", "..xx..", "..xy..", "..xx.."),
            # squash takes row 2 out of the band and lets everything above drop
            "post squash:1": ("......", "......", "..xx..", "..xx..", "..xy..", "..xx.."),
            # stretch repeats row 2 and pushes the top up
            "post stretch:1": ("..xx..", "..xy..", "..xy..", "..xx..", "..xy..", "..xx.."),
            "post lift:1": ("..xx..", "..xy..", "..xx..", "..xy..", "..xx..", "......"),
            "post shift:2": ("......", "....xx", "....xy", "....xx", "....xy", "....xx"),
            "post flip": ("......", "..xx..", "..yx..", "..xx..", "..yx..", "..xx.."),
            "post!": ("......", "..xx..", "..yx..", "..xx..", "..yx..", "..xx.."),
            "post@-2,0": ("......", "xx....", "xy....", "xx....", "xy....", "xx...."),
        }
        for tokens, expected in cases.items():
            with self.subTest(tokens=tokens):
                self.assertEqual(picture(tokens), rows(*expected))

    def test_widen_and_narrow_work_on_the_elastic_columns_keeping_the_centre(self):
        self.assertEqual(
            picture("post widen:2"),
            rows("......", ".xxxx.", ".xxyy.", ".xxxx.", ".xxyy.", ".xxxx."))
        self.assertEqual(
            picture("post narrow:2"),
            rows("......", "......", "......", "......", "......", "......"))
        self.assertEqual(
            picture("post narrow:1"),
            rows("......", "..x...", "..y...", "..x...", "..y...", "..x..."))

    def test_parts_after_a_transform_are_not_moved_by_it(self):
        self.assertEqual(
            picture("post squash:2 dot"),
            rows("......", "......", "......", "..xx..", "..xy..", "y.xx.."))

    def test_underscore_draws_only_where_nothing_is(self):
        drawn = picture("post _corner@2,1")
        self.assertEqual(drawn[1][2:4], [X, X])
        over = picture("post corner@2,1")
        self.assertEqual(over[1][2:4], [X, Y])

    def test_defines_expand_in_place_and_nest(self):
        extra = "define a = post\ndefine b = $a lift:1\n"
        self.assertEqual(picture("$b", extra), picture("post lift:1"))

    def test_a_species_replaces_a_move_in_its_place_and_adds_new_ones_after(self):
        base = forge.parse_art(TINY + "anim walk\n  100 post\nanim run\n  100 post\n", "base.txt")
        art = forge.parse_art(
            "palette\n  z #0000ff\npart z 0 0\n  z\nanim walk\n  50 z\nanim fly\n  70 z\n",
            "species.txt", base)
        self.assertEqual([a.name for a in art.anims], ["idle", "walk", "run", "fly"])
        self.assertEqual(art.anims[1].frames[0].duration, 50)
        self.assertEqual(len(base.anims[1].frames), 1)
        self.assertEqual(base.anims[1].frames[0].duration, 100)

    def test_mistakes_name_the_problem(self):
        cases = [
            ("anim walk\n  100 nothing\n", "no part named nothing"),
            ("anim walk\n  100 $nothing\n", "no define named nothing"),
            ("anim walk\n  100 post stretch:2\n", "off the top"),
            ("anim walk\n  100 post lift:2\n", "off the frame"),
            ("anim walk\n  100 post@5,0\n", "reaches off the frame"),
            ("anim walk\n  100 post squash:3\n", "cannot squash 3"),
            ("anim walk\n  100 post squash:-1\n", "count of 0 or more"),
            ("anim walk\n  100 post wiggle:1\n", "cannot read the token"),
            ("anim walk\n  fast post\n", "duration in milliseconds"),
            ("anim walk\n", "has no frames"),
            ("anim idle\n  100 post\n", "written twice"),
            ("anim walk sideways\n  100 post\n", "reverse or pingpong"),
            ("part bad 0 0\n  q\n", "'q' is not in the palette"),
            ("part post 0 0\n  x\n", "drawn twice"),
            ("palette\n  x #00ff00\n", "already in the palette"),
            ("palette\n  w #0f0\n", "#RRGGBB"),
            ("size 6 6\n  stray\n", "outside palette, part or anim"),
            ("paint it\n", "cannot read"),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                with self.assertRaises(forge.ArtError) as caught:
                    art = tiny(extra)
                    for anim in art.anims:
                        for frame in anim.frames:
                            forge.compose(art, frame.tokens, frame.where)
                self.assertIn(message, str(caught.exception))

    def test_errors_point_at_the_file_and_line(self):
        with self.assertRaises(forge.ArtError) as caught:
            forge.compose(tiny("anim walk\n  100 ghost\n"), ["ghost"], "tiny.txt:22")
        self.assertTrue(str(caught.exception).startswith("tiny.txt:22:"))
        with self.assertRaises(forge.ArtError) as caught:
            tiny("part bad 0 0\n  q\n")
        row_line = len(TINY.splitlines()) + 2
        self.assertIn(f"tiny.txt:{row_line}:", str(caught.exception))

    def test_colours_may_carry_alpha(self):
        art = forge.parse_art("palette\n  w #10203040\n  n none\n", "a.txt")
        self.assertEqual(art.palette, {"w": (16, 32, 48, 64), "n": None})


class SheetTests(unittest.TestCase):
    def setUp(self):
        self.art = tiny(
            "anim walk\n  80 post\n  90 post lift:1\n  70 post\n"
            "anim wave pingpong\n  60 corner\n  60 dot\n")
        self.sheet = forge.build_sheet(self.art, "tiny")
        self.json = json.loads(self.sheet.json_text)

    def test_one_animation_per_row_with_its_tag(self):
        self.assertEqual((self.sheet.width, self.sheet.height), (18, 18))
        self.assertEqual(self.json["meta"]["size"], {"w": 18, "h": 18})
        self.assertEqual(self.json["meta"]["image"], "sheet.png")
        tags = [(t["name"], t["from"], t["to"], t["direction"]) for t in self.json["meta"]["frameTags"]]
        self.assertEqual(tags, [("idle", 0, 0, "forward"), ("walk", 1, 3, "forward"), ("wave", 4, 5, "pingpong")])
        rects = [(f["frame"]["x"], f["frame"]["y"], f["frame"]["w"], f["frame"]["h"]) for f in self.json["frames"]]
        self.assertEqual(rects, [(0, 0, 6, 6), (0, 6, 6, 6), (6, 6, 6, 6), (12, 6, 6, 6), (0, 12, 6, 6), (6, 12, 6, 6)])
        self.assertEqual([f["duration"] for f in self.json["frames"]], [100, 80, 90, 70, 60, 60])

    def test_each_frame_rectangle_holds_its_picture(self):
        def pixel(x, y):
            at = (y * self.sheet.width + x) * 4
            return tuple(self.sheet.pixels[at:at + 4])
        lifted = forge.compose(self.art, ["post", "lift:1"], "test")
        for y in range(6):
            for x in range(6):
                expected = lifted[y][x] or (0, 0, 0, 0)
                self.assertEqual(pixel(6 + x, 6 + y), expected)

    def test_the_same_art_makes_the_same_files(self):
        again = forge.build_sheet(tiny(
            "anim walk\n  80 post\n  90 post lift:1\n  70 post\n"
            "anim wave pingpong\n  60 corner\n  60 dot\n"), "tiny")
        self.assertEqual(again.json_text, self.sheet.json_text)
        self.assertEqual(forge.encode_png(again.width, again.height, again.pixels),
                         forge.encode_png(self.sheet.width, self.sheet.height, self.sheet.pixels))


def filtered_png(width, height, rgba, filter_for_row):
    """An RGBA PNG whose rows use the given filter types, as other encoders write them."""
    stride = width * 4
    previous = bytes(stride)
    raw = b""
    for y in range(height):
        line = rgba[y * stride:(y + 1) * stride]
        kind = filter_for_row(y)
        out = bytearray()
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = left
            elif kind == 2:
                predictor = up
            elif kind == 3:
                predictor = (left + up) // 2
            else:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
            out.append((line[i] - predictor) & 255)
        raw += bytes([kind]) + bytes(out)
        previous = line
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (forge.PNG_SIGNATURE + forge.png_chunk(b"IHDR", header)
            + forge.png_chunk(b"IDAT", zlib.compress(raw)) + forge.png_chunk(b"IEND", b""))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def varied_pixels(width, height):
    return bytes((x * 37 + y * 11 + c * 53) % 256 for y in range(height) for x in range(width) for c in range(4))


class PngTests(unittest.TestCase):
    def test_what_is_written_reads_back(self):
        pixels = varied_pixels(7, 5)
        self.assertEqual(forge.decode_png(forge.encode_png(7, 5, pixels)), (7, 5, pixels))

    def test_every_row_filter_reads_back(self):
        pixels = varied_pixels(9, 10)
        data = filtered_png(9, 10, pixels, lambda y: y % 5)
        self.assertEqual(forge.decode_png(data), (9, 10, pixels))

    def test_palette_images_read_with_their_transparency(self):
        header = struct.pack(">IIBBBBB", 2, 1, 8, 3, 0, 0, 0)
        data = (forge.PNG_SIGNATURE + forge.png_chunk(b"IHDR", header)
                + forge.png_chunk(b"PLTE", bytes([10, 20, 30, 40, 50, 60]))
                + forge.png_chunk(b"tRNS", bytes([0]))
                + forge.png_chunk(b"IDAT", zlib.compress(bytes([0, 0, 1])))
                + forge.png_chunk(b"IEND", b""))
        self.assertEqual(forge.decode_png(data), (2, 1, bytes([10, 20, 30, 0, 40, 50, 60, 255])))

    def test_transparent_pixels_match_whatever_their_colour(self):
        self.assertTrue(forge.same_pixels(bytes([1, 2, 3, 0]), bytes([9, 9, 9, 0])))
        self.assertFalse(forge.same_pixels(bytes([1, 2, 3, 1]), bytes([9, 9, 9, 1])))
        self.assertFalse(forge.same_pixels(bytes([1, 2, 3, 0]), bytes([1, 2, 3, 255])))


class DriftTests(unittest.TestCase):
    """The drift check on a one-species troupe drawn with the kindlet's art."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.species = os.path.join(self.root, "Species")
        pack = os.path.join(self.species, "blob")
        os.makedirs(pack)
        shutil.copy(os.path.join(forge.DEFAULT_SPECIES, "kindlet", forge.ART_FILE), pack)
        forge.generate(self.species, self.species)
        self.png = os.path.join(pack, "sheet.png")
        self.json = os.path.join(pack, "sheet.json")

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_fresh_sheets_have_no_drift(self):
        self.assertEqual(forge.drift(self.species), [])

    def test_the_same_pixels_written_differently_are_no_drift(self):
        width, height, pixels = forge.decode_png(read_bytes(self.png))
        with open(self.png, "wb") as f:
            f.write(filtered_png(width, height, pixels, lambda y: 4))
        self.assertEqual(forge.drift(self.species), [])

    def test_changed_files_are_reported(self):
        width, height, pixels = forge.decode_png(read_bytes(self.png))
        changed = bytearray(pixels)
        opaque = next(i for i in range(3, len(pixels), 4) if pixels[i] == 255)
        changed[opaque - 3] ^= 0x40
        cases = {
            "pixels": (self.png, forge.encode_png(width, height, bytes(changed)), "pixels differ"),
            "size": (self.png, forge.encode_png(width, height - 1, pixels[:-width * 4]),
                     f"is {width}x{height - 1}, the art makes {width}x{height}"),
            "json": (self.json, read_bytes(self.json).replace(b'"duration": 600', b'"duration": 610', 1),
                     "sheet.json differs"),
            "broken": (self.png, b"not a png", "cannot be read"),
        }
        for name, (path, content, message) in cases.items():
            with self.subTest(name):
                original = read_bytes(path)
                with open(path, "wb") as f:
                    f.write(content)
                problems = forge.drift(self.species)
                with open(path, "wb") as f:
                    f.write(original)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("blob", problems[0])
                self.assertIn(message, problems[0])

    def test_missing_sheets_are_reported(self):
        os.remove(self.json)
        self.assertEqual(forge.drift(self.species), ["blob: sheet.json is missing"])

    def test_check_command_fails_on_drift(self):
        def check():
            with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()) as err:
                return forge.main(["--check", "--species", self.species]), err.getvalue()
        self.assertEqual(check(), (0, ""))
        os.remove(self.json)
        status, message = check()
        self.assertEqual(status, 1)
        self.assertIn("blob: sheet.json is missing", message)


if __name__ == "__main__":
    unittest.main()
