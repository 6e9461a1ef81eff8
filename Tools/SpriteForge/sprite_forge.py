#!/usr/bin/env python3
"""SpriteForge: builds the built-in species packs from their text art.

Every pack folder under Species/ that holds an "art.txt" gets a "sheet.png"
(RGBA) and a "sheet.json" (frame rectangles with durations, and frame tags
naming the animations) written beside it. The art is drawn as text: a palette
maps characters to colours, parts are small pictures placed on the frame, and
each animation frame lists the parts it is made of plus a few transforms.

Art file layout (directives start in column 0, their content is indented):

    size 32 32                  frame width and height (default 32 32)
    elastic 18 23               rows squash/stretch remove or repeat
    elasticx 12 19              columns widen/narrow repeat or remove
    palette
      o #2a1614 outline         character, colour (#RRGGBB or #RRGGBBAA)
      . none                    "none" is transparent
    part NAME X Y               rows follow, drawn with their top left at X, Y
      ..ooo..
    define NAME = TOKENS        a shorthand, used as $NAME
    anim NAME [reverse|pingpong]
      120 TOKENS                one frame: milliseconds, then tokens

Tokens of a frame are applied left to right onto an empty frame:

    NAME            draw a part over what is there
    _NAME           draw a part only where nothing is drawn yet (behind)
    NAME!           the part mirrored left to right in its own box
    NAME@DX,DY      the part moved by DX, DY (combines with ! and _)
    $NAME           the tokens of a define
    squash:N        remove N elastic rows; everything above moves down
    stretch:N       repeat N elastic rows; everything above moves up
    widen:N         repeat N elastic columns, keeping the picture centred
    narrow:N        remove N elastic columns, keeping the picture centred
    lift:N          move everything drawn so far up N rows (down if negative)
    shift:N         move everything drawn so far right N columns
    flip            mirror everything drawn so far

A transform that would push drawn pixels off the frame is an error, so every
frame stays whole. Parts drawn after a transform are not touched by it, which
is how feet stay on the ground while the body bobs.

Two shared files sit beside this script. overlays.txt holds the overlays
(sleep Zs, sweat drop, sparkles, hearts, marks) that every species can draw
like its own parts. moves.txt holds the animations every species makes, built
from part and define names each species supplies (the list is at its top); a
species' art replaces any of them by writing an anim of the same name and adds
its own after them, so the sheets of all species share one order.

Usage:
    sprite_forge.py [--species DIR]          write every pack's sheet files
    sprite_forge.py --check [--species DIR]  fail when the committed sheets
                                             differ from what the art makes
    sprite_forge.py --preview OUT.png [--zoom N] [--only ID ...]
                    [--anims NAME ...] [--ground light|dark|both]
                                             an enlarged look at the sheets on
                                             a light and a dark background
"""

import argparse
import json
import os
import re
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SPECIES = os.path.normpath(os.path.join(HERE, "..", "..", "Species"))
OVERLAYS = os.path.join(HERE, "overlays.txt")
MOVES = os.path.join(HERE, "moves.txt")
ART_FILE = "art.txt"


class ArtError(Exception):
    """A mistake in an art file, with the file and line it was found on."""


# ---------------------------------------------------------------- art files

class Part:
    def __init__(self, name, x, y, rows):
        self.name = name
        self.x = x
        self.y = y
        self.rows = rows  # list of lists of colour tuples or None
        self.width = max((len(r) for r in rows), default=0)

    def pixels(self, mirrored):
        for dy, row in enumerate(self.rows):
            for dx, colour in enumerate(row):
                if colour is None:
                    continue
                px = self.width - 1 - dx if mirrored else dx
                yield px, dy, colour


class Frame:
    def __init__(self, duration, tokens, where):
        self.duration = duration
        self.tokens = tokens
        self.where = where


class Anim:
    def __init__(self, name, direction, where):
        self.name = name
        self.direction = direction
        self.frames = []
        self.where = where


class Art:
    def __init__(self):
        self.width = 32
        self.height = 32
        self.elastic = None
        self.elasticx = None
        self.palette = {}
        self.parts = {}
        self.defines = {}
        self.anims = []


COLOUR = re.compile(r"^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$")
NAME = r"[A-Za-z0-9][A-Za-z0-9_.\-]*"


def parse_colour(text, where):
    if text == "none":
        return None
    m = COLOUR.match(text)
    if not m:
        raise ArtError(f"{where}: colour must be #RRGGBB, #RRGGBBAA or none, not {text!r}")
    rgb = bytes.fromhex(m.group(1))
    alpha = int(m.group(2), 16) if m.group(2) else 255
    return (rgb[0], rgb[1], rgb[2], alpha)


def parse_art(text, path, base=None):
    """Reads one art file on top of `base`, whose parts, defines and animations
    it may use; its own defines and animations replace those of the same name,
    keeping the animation's place in the sheet."""
    art = Art()
    if base is not None:
        art.parts.update(base.parts)
        art.defines.update(base.defines)
        art.anims = list(base.anims)
    own_parts = set()
    own_anims = set()
    block = None  # ("palette",) / ("part", Part) / ("anim", Anim)
    pending_rows = []

    def finish_part():
        nonlocal pending_rows
        if block and block[0] == "part":
            name, x, y, where = block[1]
            if not pending_rows:
                raise ArtError(f"{where}: part {name} has no rows")
            rows = []
            for row_text, row_where in pending_rows:
                row = []
                for ch in row_text:
                    if ch not in art.palette:
                        raise ArtError(f"{row_where}: {ch!r} is not in the palette")
                    row.append(art.palette[ch])
                rows.append(row)
            art.parts[name] = Part(name, x, y, rows)
        pending_rows = []

    for number, raw in enumerate(text.splitlines(), start=1):
        where = f"{path}:{number}"
        line = raw.rstrip()
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if not line[0].isspace():
            finish_part()
            block = None
            words = line.split()
            head = words[0]
            if head == "size" and len(words) == 3:
                art.width, art.height = int(words[1]), int(words[2])
            elif head in ("elastic", "elasticx") and len(words) == 3:
                lo, hi = int(words[1]), int(words[2])
                if lo > hi:
                    raise ArtError(f"{where}: {head} range is empty")
                setattr(art, head, (lo, hi))
            elif head == "palette" and len(words) == 1:
                block = ("palette",)
            elif head == "part" and len(words) == 4 and re.fullmatch(NAME, words[1]):
                if words[1] in own_parts:
                    raise ArtError(f"{where}: part {words[1]} is drawn twice")
                own_parts.add(words[1])
                block = ("part", (words[1], int(words[2]), int(words[3]), where))
            elif head == "define" and len(words) >= 3 and words[2] == "=" and re.fullmatch(NAME, words[1]):
                art.defines[words[1]] = (words[3:], where)
            elif head == "anim" and len(words) in (2, 3) and re.fullmatch(NAME, words[1]):
                direction = words[2] if len(words) == 3 else "forward"
                if direction not in ("forward", "reverse", "pingpong"):
                    raise ArtError(f"{where}: direction must be reverse or pingpong, not {direction!r}")
                if words[1] in own_anims:
                    raise ArtError(f"{where}: animation {words[1]} is written twice")
                own_anims.add(words[1])
                anim = Anim(words[1], direction, where)
                replaced = [i for i, a in enumerate(art.anims) if a.name == anim.name]
                if replaced:
                    art.anims[replaced[0]] = anim
                else:
                    art.anims.append(anim)
                block = ("anim", anim)
            else:
                raise ArtError(f"{where}: cannot read {line.strip()!r}")
            continue
        if block is None:
            raise ArtError(f"{where}: indented line outside palette, part or anim")
        words = line.split()
        kind = block[0]
        if kind == "palette":
            if len(words) < 2 or len(words[0]) != 1 or words[0] == "#":
                raise ArtError(f"{where}: palette lines are a character and a colour")
            if words[0] in art.palette:
                raise ArtError(f"{where}: {words[0]!r} is already in the palette")
            art.palette[words[0]] = parse_colour(words[1], where)
        elif kind == "part":
            pending_rows.append((words[0], where))
        else:
            anim = block[1]
            comment = next((i for i, w in enumerate(words) if w.startswith("#")), len(words))
            words = words[:comment]
            if not words or not words[0].isdigit() or int(words[0]) <= 0:
                raise ArtError(f"{where}: a frame starts with its duration in milliseconds")
            anim.frames.append(Frame(int(words[0]), words[1:], where))
    finish_part()
    for anim in art.anims:
        if not anim.frames:
            raise ArtError(f"{anim.where}: animation {anim.name} has no frames")
    return art


# ---------------------------------------------------------------- composing

OP = re.compile(r"^(squash|stretch|widen|narrow|lift|shift):(-?\d+)$")
DRAW = re.compile(r"^(_?)(" + NAME + r")(!?)(?:@(-?\d+),(-?\d+))?$")


def blank(art):
    return [[None] * art.width for _ in range(art.height)]


def expand(tokens, art, where, depth=0):
    if depth > 8:
        raise ArtError(f"{where}: defines nest too deep")
    for token in tokens:
        if token.startswith("$"):
            name = token[1:]
            if name not in art.defines:
                raise ArtError(f"{where}: no define named {name}")
            yield from expand(art.defines[name][0], art, where, depth + 1)
        else:
            yield token


def row_empty(row):
    return all(p is None for p in row)


def spread(lo, hi, count):
    """`count` distinct indices spread evenly over lo..hi, from the bottom up."""
    span = hi - lo + 1
    if count > span:
        return None
    return sorted({hi - (i * span) // count - (span // count) // 2 for i in range(count)})


def squash(canvas, art, n, where):
    if art.elastic is None:
        raise ArtError(f"{where}: squash needs an elastic range")
    rows = spread(*art.elastic, n)
    if rows is None:
        raise ArtError(f"{where}: cannot squash {n} rows out of the elastic range")
    kept = [row for i, row in enumerate(canvas) if i not in rows]
    return [[None] * art.width for _ in rows] + kept


def stretch(canvas, art, n, where):
    if art.elastic is None:
        raise ArtError(f"{where}: stretch needs an elastic range")
    rows = spread(*art.elastic, n)
    if rows is None:
        raise ArtError(f"{where}: cannot stretch {n} rows of the elastic range")
    grown = []
    for i, row in enumerate(canvas):
        grown.append(row)
        if i in rows:
            grown.append(list(row))
    if not all(row_empty(r) for r in grown[:n]):
        raise ArtError(f"{where}: stretch pushes the picture off the top")
    return grown[n:]


def columns(canvas):
    return [list(c) for c in zip(*canvas)]


def widen(canvas, art, n, where):
    if art.elasticx is None:
        raise ArtError(f"{where}: widen needs an elasticx range")
    cols = spread(*art.elasticx, n)
    if cols is None:
        raise ArtError(f"{where}: cannot widen by {n} columns")
    grown = []
    for i, col in enumerate(columns(canvas)):
        grown.append(col)
        if i in cols:
            grown.append(list(col))
    left = n // 2
    cut = grown[:left] + grown[len(grown) - (n - left):]
    if not all(row_empty(c) for c in cut):
        raise ArtError(f"{where}: widen pushes the picture off the sides")
    kept = grown[left:len(grown) - (n - left)]
    return columns(kept)


def narrow(canvas, art, n, where):
    if art.elasticx is None:
        raise ArtError(f"{where}: narrow needs an elasticx range")
    cols = spread(*art.elasticx, n)
    if cols is None:
        raise ArtError(f"{where}: cannot narrow by {n} columns")
    kept = [c for i, c in enumerate(columns(canvas)) if i not in cols]
    left = n // 2
    empty = [None] * art.height
    return columns([list(empty) for _ in range(left)] + kept + [list(empty) for _ in range(n - left)])


def move(canvas, art, dx, dy, where):
    moved = blank(art)
    for y, row in enumerate(canvas):
        for x, colour in enumerate(row):
            if colour is None:
                continue
            nx, ny = x + dx, y + dy
            if not (0 <= nx < art.width and 0 <= ny < art.height):
                raise ArtError(f"{where}: moving by {dx},{dy} pushes the picture off the frame")
            moved[ny][nx] = colour
    return moved


def draw(canvas, art, part, dx, dy, mirrored, behind, where):
    for px, py, colour in part.pixels(mirrored):
        x, y = part.x + dx + px, part.y + dy + py
        if not (0 <= x < art.width and 0 <= y < art.height):
            raise ArtError(f"{where}: part {part.name} reaches off the frame")
        if behind and canvas[y][x] is not None:
            continue
        canvas[y][x] = colour


def compose(art, tokens, where):
    """The picture of one frame: rows of colour tuples (or None)."""
    canvas = blank(art)
    for token in expand(tokens, art, where):
        op = OP.match(token)
        if op:
            kind, n = op.group(1), int(op.group(2))
            if kind in ("squash", "stretch", "widen", "narrow") and n < 0:
                raise ArtError(f"{where}: {kind} takes a count of 0 or more")
            if n == 0:
                continue
            if kind == "squash":
                canvas = squash(canvas, art, n, where)
            elif kind == "stretch":
                canvas = stretch(canvas, art, n, where)
            elif kind == "widen":
                canvas = widen(canvas, art, n, where)
            elif kind == "narrow":
                canvas = narrow(canvas, art, n, where)
            elif kind == "lift":
                canvas = move(canvas, art, 0, -n, where)
            else:
                canvas = move(canvas, art, n, 0, where)
            continue
        if token == "flip":
            canvas = [list(reversed(row)) for row in canvas]
            continue
        m = DRAW.match(token)
        if not m:
            raise ArtError(f"{where}: cannot read the token {token!r}")
        behind, name, mirror, dx, dy = m.groups()
        if name not in art.parts:
            raise ArtError(f"{where}: no part named {name}")
        draw(canvas, art, art.parts[name], int(dx or 0), int(dy or 0), bool(mirror), bool(behind), where)
    return canvas


# ---------------------------------------------------------------- packs

class Sheet:
    def __init__(self, width, height, pixels, json_text):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, RGBA, row by row
        self.json_text = json_text


def build_sheet(art, species_id):
    """Lays the frames out one animation per row and describes them."""
    columns_used = max(len(a.frames) for a in art.anims) if art.anims else 0
    if columns_used == 0:
        raise ArtError(f"{species_id}: the art has no animations")
    width = columns_used * art.width
    height = len(art.anims) * art.height
    buffer = bytearray(width * height * 4)
    frames = []
    tags = []
    for row_index, anim in enumerate(art.anims):
        first = len(frames)
        for col, frame in enumerate(anim.frames):
            picture = compose(art, frame.tokens, frame.where)
            ox, oy = col * art.width, row_index * art.height
            for y, row in enumerate(picture):
                for x, colour in enumerate(row):
                    if colour is None:
                        continue
                    at = ((oy + y) * width + ox + x) * 4
                    buffer[at:at + 4] = bytes(colour)
            frames.append({
                "filename": f"{species_id} {anim.name} {col}",
                "frame": {"x": ox, "y": oy, "w": art.width, "h": art.height},
                "rotated": False,
                "trimmed": False,
                "spriteSourceSize": {"x": 0, "y": 0, "w": art.width, "h": art.height},
                "sourceSize": {"w": art.width, "h": art.height},
                "duration": frame.duration,
            })
        tags.append({"name": anim.name, "from": first, "to": len(frames) - 1, "direction": anim.direction})
    meta = {
        "app": "SpriteForge",
        "version": "1",
        "image": "sheet.png",
        "format": "RGBA8888",
        "size": {"w": width, "h": height},
        "scale": "1",
        "frameTags": tags,
    }
    compact = dict(separators=(", ", ": "))
    lines = ["{", ' "frames": [']
    lines += ["  " + json.dumps(f, **compact) + ("," if i + 1 < len(frames) else "") for i, f in enumerate(frames)]
    lines.append(" ],")
    lines.append(' "meta": {')
    meta_items = list(meta.items())
    for i, (key, value) in enumerate(meta_items):
        comma = "," if i + 1 < len(meta_items) else ""
        if key == "frameTags":
            lines.append('  "frameTags": [')
            lines += ["   " + json.dumps(t, **compact) + ("," if j + 1 < len(tags) else "") for j, t in enumerate(tags)]
            lines.append("  ]" + comma)
        else:
            lines.append(f"  {json.dumps(key)}: {json.dumps(value, **compact)}{comma}")
    lines.append(" }")
    lines.append("}")
    return Sheet(width, height, bytes(buffer), "\n".join(lines) + "\n")


def load_shared():
    """The overlays every species can draw and the moves every species makes."""
    with open(OVERLAYS, encoding="utf-8") as f:
        overlays = parse_art(f.read(), OVERLAYS)
    with open(MOVES, encoding="utf-8") as f:
        return parse_art(f.read(), MOVES, overlays)


def species_ids(species_dir):
    return sorted(e for e in os.listdir(species_dir) if os.path.isfile(os.path.join(species_dir, e, ART_FILE)))


def build_species(species_dir, species_id, shared, anims=None):
    path = os.path.join(species_dir, species_id, ART_FILE)
    with open(path, encoding="utf-8") as f:
        art = parse_art(f.read(), path, shared)
    if anims:
        art.anims = [a for a in art.anims if a.name in anims]
    try:
        return build_sheet(art, species_id)
    except ArtError as error:
        raise ArtError(f"{species_id}: {error}") from None


def write_pack(sheet, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "sheet.png"), "wb") as f:
        f.write(encode_png(sheet.width, sheet.height, sheet.pixels))
    with open(os.path.join(out_dir, "sheet.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(sheet.json_text)


# ---------------------------------------------------------------- PNG

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(width, height, rgba, channels=4):
    """An 8-bit PNG, RGBA (channels 4) or RGB (channels 3), no filtering."""
    stride = width * channels
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    colour_type = 6 if channels == 4 else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return PNG_SIGNATURE + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def decode_png(data):
    """Width, height and RGBA bytes of an 8-bit, non-interlaced PNG of any colour type."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    at = len(PNG_SIGNATURE)
    header = None
    palette = b""
    alphas = b""
    idat = []
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alphas = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without a header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or interlace != 0:
        raise ValueError("only 8-bit, non-interlaced PNG files are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour_type)
    if channels is None:
        raise ValueError(f"unknown PNG colour type {colour_type}")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
            elif kind != 0:
                raise ValueError(f"unknown PNG filter {kind}")
        rows.append(bytes(line))
        previous = line
    out = bytearray()
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour_type == 6:
                out += px
            elif colour_type == 2:
                out += px + b"\xff"
            elif colour_type == 0:
                out += bytes((px[0], px[0], px[0], 255))
            elif colour_type == 4:
                out += bytes((px[0], px[0], px[0], px[1]))
            else:
                index = px[0]
                rgb = palette[index * 3:index * 3 + 3]
                alpha = alphas[index] if index < len(alphas) else 255
                out += rgb + bytes((alpha,))
    return width, height, bytes(out)


def same_pixels(a, b):
    """RGBA buffers are equal, counting every fully transparent pixel as the same."""
    if len(a) != len(b):
        return False
    if a == b:
        return True
    for i in range(0, len(a), 4):
        if a[i + 3] == 0 and b[i + 3] == 0:
            continue
        if a[i:i + 4] != b[i:i + 4]:
            return False
    return True


# ---------------------------------------------------------------- commands

def generate(species_dir, out_dir):
    shared = load_shared()
    ids = species_ids(species_dir)
    for species_id in ids:
        write_pack(build_species(species_dir, species_id, shared), os.path.join(out_dir, species_id))
    return ids


def drift(species_dir):
    """The differences between the committed sheets and freshly forged ones."""
    problems = []
    with tempfile.TemporaryDirectory() as fresh:
        ids = generate(species_dir, fresh)
        if not ids:
            problems.append(f"no {ART_FILE} found under {species_dir}")
        for species_id in ids:
            committed = os.path.join(species_dir, species_id)
            made = os.path.join(fresh, species_id)
            try:
                with open(os.path.join(committed, "sheet.json"), encoding="utf-8") as f:
                    old_json = f.read()
            except OSError:
                problems.append(f"{species_id}: sheet.json is missing")
                continue
            with open(os.path.join(made, "sheet.json"), encoding="utf-8") as f:
                if f.read() != old_json:
                    problems.append(f"{species_id}: sheet.json differs from what the art makes")
            try:
                with open(os.path.join(committed, "sheet.png"), "rb") as f:
                    old = decode_png(f.read())
            except (OSError, ValueError, zlib.error) as error:
                problems.append(f"{species_id}: sheet.png cannot be read ({error})")
                continue
            with open(os.path.join(made, "sheet.png"), "rb") as f:
                new = decode_png(f.read())
            if old[:2] != new[:2]:
                problems.append(f"{species_id}: sheet.png is {old[0]}x{old[1]}, the art makes {new[0]}x{new[1]}")
            elif not same_pixels(old[2], new[2]):
                problems.append(f"{species_id}: sheet.png pixels differ from what the art makes")
    return problems


def preview(species_dir, out_path, zoom, only, anims=None, grounds=("light", "dark")):
    """The sheets enlarged, each on a light and on a dark background; with
    `anims`, only those animations."""
    shared = load_shared()
    ids = only or species_ids(species_dir)
    sheets = [build_species(species_dir, i, shared, anims) for i in ids]
    gap = 2
    colours = {"light": (236, 233, 226), "dark": (38, 40, 52)}
    grounds = [colours[g] for g in grounds]
    width = max(s.width for s in sheets) * zoom
    height = sum(s.height * zoom + gap * zoom for s in sheets) * len(grounds)
    out = bytearray(width * height * 3)
    top = 0
    for ground in grounds:
        for sheet in sheets:
            for y in range(sheet.height * zoom):
                sy = y // zoom
                row_at = (top + y) * width * 3
                for x in range(sheet.width * zoom):
                    sx = x // zoom
                    i = (sy * sheet.width + sx) * 4
                    r, g, b, a = sheet.pixels[i:i + 4]
                    edge = (x % (32 * zoom) == 0) or (y % (32 * zoom) == 0)
                    base = tuple(max(0, c - 18) if edge else c for c in ground)
                    mix = tuple((c * a + bc * (255 - a)) // 255 for c, bc in zip((r, g, b), base))
                    out[row_at + x * 3:row_at + x * 3 + 3] = bytes(mix)
            top += sheet.height * zoom + gap * zoom
    with open(out_path, "wb") as f:
        f.write(encode_png(width, height, bytes(out), channels=3))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Forges the species packs' sprite sheets from their text art.")
    parser.add_argument("--species", default=DEFAULT_SPECIES, help="folder of species packs")
    parser.add_argument("--check", action="store_true", help="compare the committed sheets with the art")
    parser.add_argument("--preview", metavar="PNG", help="write an enlarged look at the sheets")
    parser.add_argument("--zoom", type=int, default=4)
    parser.add_argument("--only", nargs="*", default=None, help="species ids for the preview")
    parser.add_argument("--anims", nargs="*", default=None, help="animations for the preview")
    parser.add_argument("--ground", choices=["light", "dark", "both"], default="both", help="preview background")
    args = parser.parse_args(argv)
    try:
        if args.check:
            problems = drift(args.species)
            for p in problems:
                print(p, file=sys.stderr)
            if problems:
                print("Run Tools/SpriteForge/sprite_forge.py to forge the sheets again.", file=sys.stderr)
                return 1
            print("species sheets match their art")
            return 0
        if args.preview:
            grounds = ("light", "dark") if args.ground == "both" else (args.ground,)
            preview(args.species, args.preview, args.zoom, args.only, args.anims, grounds)
            return 0
        for species_id in generate(args.species, args.species):
            print(f"forged {species_id}")
        return 0
    except ArtError as error:
        print(f"error: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
