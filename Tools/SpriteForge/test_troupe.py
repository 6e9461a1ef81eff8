"""Checks of the built-in troupe as the application will load it: the packs'
sheets, their animations and poses, and their species files."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sprite_forge as forge  # noqa: E402

SPECIES_DIR = os.environ.get("TUFTKINS_SPECIES_DIR", forge.DEFAULT_SPECIES)

EVERY_SPECIES_PLAYS = [
    "idle", "walk", "run", "jump", "fall", "land", "sleep", "react", "pet", "yawn", "wake",
    "dizzy", "alert", "look", "crouch", "drag", "special", "dance", "wave",
]
SPECIALS = {
    "fire", "smoke", "snow", "rain", "petals", "leaves", "seeds", "pollen", "steam", "clouds",
    "bubbles", "notes", "ink", "stomp", "bonk", "roar", "bark",
}
# Poses in which the creature stands on the ground with its feet down.
STANDING = ["idle", "walk", "look", "wave", "pet", "alert", "special"]
SIZE = 32


class Pack:
    """One species pack read the way the loader reads it."""

    def __init__(self, species_id):
        self.id = species_id
        folder = os.path.join(SPECIES_DIR, species_id)
        with open(os.path.join(folder, "sheet.json"), encoding="utf-8") as f:
            self.sheet = json.load(f)
        with open(os.path.join(folder, "species.json"), encoding="utf-8") as f:
            self.info = json.load(f)
        with open(os.path.join(folder, self.sheet["meta"]["image"]), "rb") as f:
            self.width, self.height, self.pixels = forge.decode_png(f.read())
        self.frames = self.sheet["frames"]
        self.tags = {t["name"]: t for t in self.sheet["meta"]["frameTags"]}

    def frame_indices(self, name):
        tag = self.tags[name]
        return list(range(tag["from"], tag["to"] + 1))

    def mask(self, index):
        """Rows of booleans, opaque where alpha is at least 25 as the loader counts it."""
        rect = self.frames[index]["frame"]
        return [[self.pixels[((rect["y"] + y) * self.width + rect["x"] + x) * 4 + 3] >= 25
                 for x in range(rect["w"])] for y in range(rect["h"])]

    def colours(self, index):
        rect = self.frames[index]["frame"]
        for y in range(rect["h"]):
            for x in range(rect["w"]):
                at = ((rect["y"] + y) * self.width + rect["x"] + x) * 4
                if self.pixels[at + 3] >= 25:
                    yield self.pixels[at:at + 3]

    def lowest_row(self, index):
        return max(y for y, row in enumerate(self.mask(index)) if any(row))


def pack_ids():
    return sorted(e for e in os.listdir(SPECIES_DIR) if os.path.isfile(os.path.join(SPECIES_DIR, e, "sheet.json")))


PACKS = {i: Pack(i) for i in pack_ids()}


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


class TroupeTests(unittest.TestCase):
    def test_the_troupe_has_the_default_roster_and_enough_variety(self):
        self.assertGreaterEqual(len(PACKS), 8)
        for required in ("kindlet", "flurrie", "dandelet"):
            self.assertIn(required, PACKS)
        families = {}
        for pack in PACKS.values():
            families.setdefault(pack.info["family"], []).append(pack.id)
        big_families = [f for f, members in families.items() if len(members) >= 2]
        self.assertGreaterEqual(len(big_families), 3, families)
        self.assertGreaterEqual(sum(p.info["flies"] for p in PACKS.values()), 2)
        self.assertGreaterEqual(len({p.info["special"] for p in PACKS.values()}), 6)

    def test_species_files_hold_sensible_values_of_the_right_types(self):
        for pack in PACKS.values():
            with self.subTest(pack.id):
                info = pack.info
                for key in ("name", "element", "description", "family", "special"):
                    self.assertIsInstance(info[key], str)
                    self.assertTrue(info[key].strip(), key)
                self.assertIsInstance(info["flies"], bool)
                self.assertIn(info["special"], SPECIALS)
                self.assertTrue(50 <= info["walkSpeed"] <= 110, info["walkSpeed"])
                self.assertTrue(0.8 <= info["jumpPower"] <= 1.3, info["jumpPower"])
                self.assertTrue(0.7 <= info["sleepiness"] <= 1.4, info["sleepiness"])
                unknown = set(info) - {"name", "element", "scale", "walkSpeed", "jumpPower", "sleepiness",
                                       "description", "family", "flies", "special"}
                self.assertEqual(unknown, set())

    def test_every_animation_is_there_and_cut_from_the_sheet(self):
        for pack in PACKS.values():
            with self.subTest(pack.id):
                wanted = EVERY_SPECIES_PLAYS + (["fly"] if pack.info["flies"] else [])
                self.assertEqual(sorted(set(wanted) - set(pack.tags)), [])
                self.assertEqual((pack.width, pack.height),
                                 (pack.sheet["meta"]["size"]["w"], pack.sheet["meta"]["size"]["h"]))
                for frame in pack.frames:
                    rect = frame["frame"]
                    self.assertEqual((rect["w"], rect["h"]), (SIZE, SIZE))
                    self.assertLessEqual(rect["x"] + rect["w"], pack.width)
                    self.assertLessEqual(rect["y"] + rect["h"], pack.height)
                    self.assertIsInstance(frame["duration"], int)
                    self.assertTrue(40 <= frame["duration"] <= 1000, frame["duration"])
                for tag in pack.tags.values():
                    self.assertTrue(0 <= tag["from"] <= tag["to"] < len(pack.frames), tag)
                for index in range(len(pack.frames)):
                    self.assertTrue(any(any(row) for row in pack.mask(index)), f"frame {index} is empty")

    def test_creatures_stand_on_the_bottom_row(self):
        for pack in PACKS.values():
            for name in STANDING:
                with self.subTest(pack.id, animation=name):
                    lowest = [pack.lowest_row(i) for i in pack.frame_indices(name)]
                    self.assertGreaterEqual(min(lowest), SIZE - 2, lowest)

    def test_the_moves_really_move(self):
        def frame_set(pack, name):
            return {tuple(map(tuple, pack.mask(i))) for i in pack.frame_indices(name)}

        def feet(pack, index):
            return tuple(tuple(row) for row in pack.mask(index)[SIZE - 4:])

        for pack in PACKS.values():
            with self.subTest(pack.id):
                self.assertTrue(2 <= len(pack.frame_indices("idle")) <= 4)
                for name in ("walk", "run"):
                    indices = pack.frame_indices(name)
                    self.assertGreaterEqual(len(indices), 4, name)
                    self.assertGreaterEqual(len({feet(pack, i) for i in indices}), 2, f"{name} feet stay put")
                for name in ("idle", "sleep", "dizzy", "dance", "wave", "special", "pet", "drag"):
                    self.assertGreaterEqual(len(frame_set(pack, name)), 2, f"{name} is a still picture")
                if pack.info["flies"]:
                    self.assertGreaterEqual(len(frame_set(pack, "fly")), 2)

    def test_landing_squashes_and_jumping_stretches(self):
        def height(pack, index):
            rows = [y for y, row in enumerate(pack.mask(index)) if any(row)]
            return rows[-1] - rows[0] + 1

        for pack in PACKS.values():
            with self.subTest(pack.id):
                standing = height(pack, pack.frame_indices("idle")[0])
                self.assertLess(height(pack, pack.frame_indices("land")[0]), standing)
                self.assertLess(height(pack, pack.frame_indices("crouch")[-1]), standing)
                self.assertGreater(height(pack, pack.frame_indices("jump")[0]), standing - 2)

    def test_creatures_read_on_light_and_dark_desktops(self):
        # A dark outline shows the shape on a light desktop; a body clearly
        # brighter than a dark desktop shows it there.
        for pack in PACKS.values():
            with self.subTest(pack.id):
                lum = [luminance(c) for c in pack.colours(pack.frame_indices("idle")[0])]
                dark = sum(1 for v in lum if v < 70)
                bright = sum(1 for v in lum if v > 90)
                self.assertGreater(dark, len(lum) // 8, "too little dark outline")
                self.assertGreater(bright, len(lum) // 2, "too dark for a dark desktop")

    def test_the_head_is_found_where_another_creature_can_stand(self):
        # The head height comes from the first row of the idle frame that is at
        # least a quarter of the frame wide; ears and antennae are narrower.
        for pack in PACKS.values():
            with self.subTest(pack.id):
                mask = pack.mask(pack.frame_indices("idle")[0])
                top = next(y for y, row in enumerate(mask) if sum(row) >= SIZE // 4)
                self.assertTrue(2 <= top <= 16, top)


if __name__ == "__main__":
    unittest.main()
