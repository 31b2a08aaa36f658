#!/usr/bin/env python3
"""Authors the 3D chess sets into a stage folder of the chess-set archive.

    make_3d_sets.py STAGE FONT SETS

writes, straight into STAGE (the archive's items are plain names):
  * DirectX .x text meshes: the six pieces (pawn, rook, bishop, queen and
    king lathed from profiles with smooth normals and cylindrical texture
    coordinates, the knight's head extruded and bevelled on a lathed base),
    the board's top (light and dark squares as two materials), bevelled
    frames and the two towers of the "Medieval" board;
  * textures as DDS through ImageMagick (marble, walnut, stone, ivory,
    ebony, their "Normal_" maps from height fields, and the decal atlases
    "Black Decals.dds" and "White Decals.dds" labelled in FONT);
  * the board, piece and light descriptions read by the 3D board;
  * the "fixed" perspective sets of SETS (sets.txt) drawn from the same
    meshes and textures (fixed_sets.py).

Board coordinates: one unit a square, the squares from -4 to 4 in x and y,
up is -z. Faces wind clockwise seen from outside.
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import fixed_sets

SEGMENTS = 32  # around a lathed piece
CREASE = math.radians(40)  # sharper profile corners keep two normals


# ---------------------------------------------------------------------------
# Meshes


class Model:
    def __init__(self):
        self.positions, self.normals, self.uvs, self.faces, self.face_materials = [], [], [], [], []
        self.materials = []

    def add(self, other, material=0):
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.uvs += other.uvs
        self.faces += [(a + base, b + base, c + base) for a, b, c in other.faces]
        self.face_materials += [material] * len(other.faces)

    def x_text(self):
        def floats(values):
            return ";".join("%.5f" % v for v in values) + ";"

        def listing(items):
            return "%d;\n" % len(items) + ",\n".join(items) + ";\n"

        faces = listing(["3;%d,%d,%d;" % f for f in self.faces])
        out = ["xof 0303txt 0032\nFrame Model {\nMesh {\n", listing([floats(p) for p in self.positions]), faces]
        out += ["MeshNormals {\n", listing([floats(n) for n in self.normals]), faces, "}\n"]
        out += ["MeshTextureCoords {\n", listing([floats(t) for t in self.uvs]), "}\n"]
        materials = self.materials or [dict(diffuse=(0.8, 0.8, 0.8, 1), power=30, specular=(0.4,) * 3, texture=None)]
        face_materials = self.face_materials if self.materials else [0] * len(self.faces)
        out += ["MeshMaterialList {\n%d;\n" % len(materials), listing([str(m) for m in face_materials])]
        for m in materials:
            out.append("Material {\n%s;\n%.3f;\n%s;\n0.000;0.000;0.000;;\n" %
                       (floats(m["diffuse"]), m["power"], floats(m["specular"])))
            if m.get("texture"):
                out.append('TextureFilename {\n"%s";\n}\n' % m["texture"])
            out.append("}\n")
        out.append("}\n}\n}\n")
        return "".join(out)


def outward_faces(model, a, b, c, expected):
    """Adds the triangle wound so that its normal points along expected."""
    p = np.array([model.positions[i] for i in (a, b, c)])
    normal = np.cross(p[1] - p[0], p[2] - p[0])
    model.faces.append((a, b, c) if np.dot(normal, expected) >= 0 else (a, c, b))


def lathe(profile, segments=SEGMENTS, shape=None):
    """A surface of revolution of the profile [(radius, height), ...] from
    the bottom up. shape(theta, radius, height) may move a ring's points:
    it answers (radius, height)."""
    pts = np.array(profile, dtype=float)
    seg = np.diff(pts, axis=0)
    seg_normals = np.stack([seg[:, 1], -seg[:, 0]], axis=1)
    seg_normals /= np.maximum(np.linalg.norm(seg_normals, axis=1, keepdims=True), 1e-9)
    lengths = np.concatenate([[0], np.cumsum(np.linalg.norm(seg, axis=1))])
    rings = []  # (radius, height, normal r, normal h, v, segment index)
    for i, (r, h) in enumerate(pts):
        v = lengths[i] / lengths[-1]
        before = seg_normals[i - 1] if i > 0 else None
        after = seg_normals[i] if i < len(seg) else None
        if before is None or after is None:
            n = before if after is None else after
            rings.append((r, h, n[0], n[1], v))
        elif math.acos(max(-1.0, min(1.0, float(np.dot(before, after))))) > CREASE:
            rings.append((r, h, before[0], before[1], v))
            rings.append((r, h, after[0], after[1], v))
        else:
            n = (before + after) / np.linalg.norm(before + after)
            rings.append((r, h, n[0], n[1], v))
    model = Model()
    for r, h, nr, nh, v in rings:
        for s in range(segments + 1):
            theta = 2 * math.pi * s / segments
            rr, hh = shape(theta, r, h) if shape else (r, h)
            c, si = math.cos(theta), math.sin(theta)
            model.positions.append((rr * c, rr * si, -hh))
            model.normals.append((nr * c, nr * si, -nh))
            model.uvs.append((s / segments, 1 - v))
    width = segments + 1
    for k in range(len(rings) - 1):
        r0, h0 = rings[k][:2]
        r1, h1 = rings[k + 1][:2]
        if abs(r0 - r1) < 1e-9 and abs(h0 - h1) < 1e-9:
            continue  # a crease: the two rings share their points
        for s in range(segments):
            a, b = k * width + s, k * width + s + 1
            c, d = a + width, b + width
            theta = 2 * math.pi * (s + 0.5) / segments
            nr, nh = rings[k][2] + rings[k + 1][2], rings[k][3] + rings[k + 1][3]
            expected = (nr * math.cos(theta), nr * math.sin(theta), -nh)
            if r0 > 1e-9:
                outward_faces(model, a, b, c, expected)
            if r1 > 1e-9:
                outward_faces(model, b, d, c, expected)
    return model


def box(x0, y0, h0, x1, y1, h1):
    """An axis-aligned box from height h0 to h1 with flat normals."""
    model = Model()
    sides = [((1, 0, 0), x1), ((-1, 0, 0), x0), ((0, 1, 0), y1), ((0, -1, 0), y0), ((0, 0, -1), -h1), ((0, 0, 1), -h0)]
    for normal, at in sides:
        axis = [i for i in range(3) if normal[i] != 0][0]
        others = [i for i in range(3) if i != axis]
        lo = {0: x0, 1: y0, 2: -h1}
        hi = {0: x1, 1: y1, 2: -h0}
        base = len(model.positions)
        for u, v in ((0, 0), (1, 0), (1, 1), (0, 1)):
            p = [0.0, 0.0, 0.0]
            p[axis] = at
            p[others[0]] = hi[others[0]] if u else lo[others[0]]
            p[others[1]] = hi[others[1]] if v else lo[others[1]]
            model.positions.append(tuple(p))
            model.normals.append(normal)
            model.uvs.append((u, v))
        outward_faces(model, base, base + 1, base + 2, normal)
        outward_faces(model, base, base + 2, base + 3, normal)
    return model


def base_profile(radius, top):
    """The foot every piece stands on: a felt, a bevelled plinth and a
    collar, up to the height top."""
    return [(radius, 0.0), (radius, 0.05), (radius * 0.96, 0.09), (radius * 0.86, 0.12), (radius * 0.82, 0.15),
            (radius * 0.70, 0.17), (radius * 0.60, top)]


def pawn():
    profile = base_profile(0.30, 0.22) + [(0.40 * 0.30 / 0.3 * 0.45, 0.30), (0.13, 0.42), (0.20, 0.45),
                                          (0.20, 0.47), (0.11, 0.50)]
    ball = [(0.16 * math.sin(a), 0.62 - 0.16 * math.cos(a)) for a in np.linspace(0.6, math.pi, 9)]
    return lathe(profile + ball)


def rook():
    profile = base_profile(0.33, 0.24) + [(0.18, 0.40), (0.16, 0.62), (0.20, 0.66), (0.23, 0.70), (0.23, 0.86),
                                          (0.17, 0.86), (0.17, 0.80), (0.0, 0.80)]
    model = lathe(profile)
    # Six merlons stand on the rim of the top, the crenels between them.
    for k in range(6):
        angle = 2 * math.pi * k / 6
        merlon = box(-0.045, -0.035, 0.86, 0.045, 0.035, 0.95)
        c, s = math.cos(angle), math.sin(angle)
        merlon.positions = [(0.20 * c + x * c - y * s, 0.20 * s + x * s + y * c, z) for x, y, z in merlon.positions]
        merlon.normals = [(x * c - y * s, x * s + y * c, z) for x, y, z in merlon.normals]
        model.add(merlon)
    return model


def bishop():
    profile = base_profile(0.31, 0.23) + [(0.14, 0.45), (0.11, 0.62), (0.19, 0.66), (0.19, 0.69), (0.12, 0.72)]
    mitre = [(0.15 * math.sin(a) * (1.0 - 0.25 * (1 - math.cos(a))), 0.90 - 0.20 * math.cos(a))
             for a in np.linspace(0.9, math.pi - 0.35, 9)]
    knob = [(0.05, 1.06), (0.055, 1.08), (0.0, 1.12)]
    model = lathe(profile + mitre + knob)
    # The mitre's notch: a slanted groove cut into the head.
    normal = np.array([math.cos(0.8), 0, -math.sin(0.8)])
    centre = np.array([0.0, 0.0, -0.92])
    for i, p in enumerate(model.positions):
        q = np.array(p)
        if -q[2] < 0.74 or -q[2] > 1.04:
            continue
        d = float(np.dot(q - centre, normal))
        if abs(d) < 0.025 and q[0] * normal[0] >= -0.02:
            scale = 0.55 + 0.45 * abs(d) / 0.025
            model.positions[i] = (q[0] * scale, q[1] * scale, q[2])
    return model


def queen():
    profile = base_profile(0.34, 0.25) + [(0.15, 0.55), (0.11, 0.78), (0.21, 0.82), (0.21, 0.85), (0.13, 0.89),
                                          (0.13, 0.92), (0.22, 1.10), (0.19, 1.12), (0.10, 1.06), (0.07, 1.15),
                                          (0.08, 1.18), (0.05, 1.24), (0.0, 1.25)]
    crown_top = 1.10

    def coronet(theta, r, h):
        # The crown's rim rises into eight points.
        if abs(h - crown_top) < 1e-6 or abs(h - 1.12) < 1e-6:
            return r, h + 0.07 * (math.cos(8 * theta) + 1) / 2
        return r, h

    return lathe(profile, shape=coronet)


def king():
    profile = base_profile(0.35, 0.26) + [(0.16, 0.60), (0.12, 0.84), (0.22, 0.88), (0.22, 0.91), (0.14, 0.95),
                                          (0.14, 0.98), (0.21, 1.16), (0.17, 1.20), (0.0, 1.22)]
    model = lathe(profile)
    model.add(box(-0.035, -0.035, 1.20, 0.035, 0.035, 1.46))
    model.add(box(-0.11, -0.035, 1.31, 0.11, 0.035, 1.38))
    return model


KNIGHT_HEAD = [(-0.16, 0.30), (0.18, 0.30), (0.20, 0.50), (0.16, 0.70), (0.10, 0.86), (0.14, 0.96), (0.06, 1.02),
               (-0.04, 0.98), (-0.14, 0.92), (-0.26, 0.84), (-0.34, 0.74), (-0.33, 0.66), (-0.22, 0.66),
               (-0.12, 0.62), (-0.18, 0.50)]


def triangulate(polygon):
    """Ear clipping of a simple polygon given counter-clockwise."""
    index = list(range(len(polygon)))
    triangles = []

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    guard = 0
    while len(index) > 3 and guard < 10000:
        guard += 1
        for k in range(len(index)):
            i0, i1, i2 = index[k - 1], index[k], index[(k + 1) % len(index)]
            a, b, c = polygon[i0], polygon[i1], polygon[i2]
            if cross(a, b, c) <= 0:
                continue
            if any(cross(a, b, polygon[j]) > 0 and cross(b, c, polygon[j]) > 0 and cross(c, a, polygon[j]) > 0
                   for j in index if j not in (i0, i1, i2)):
                continue
            triangles.append((i0, i1, i2))
            index.pop(k)
            break
    triangles.append(tuple(index))
    return triangles


def knight():
    model = lathe(base_profile(0.33, 0.24) + [(0.19, 0.34), (0.0, 0.34)])
    head = Model()
    outline = KNIGHT_HEAD
    area = sum(outline[i - 1][0] * outline[i][1] - outline[i][0] * outline[i - 1][1] for i in range(len(outline)))
    if area < 0:
        outline = outline[::-1]
    centre = np.mean(np.array(outline), axis=0)
    half, bevel = 0.13, 0.04
    inset = [tuple(centre + (np.array(p) - centre) * 0.90) for p in outline]
    # Loops from one cap to the other: inset cap, outline, outline, inset cap;
    # the head's nose points to -y, its height goes up (-z).
    loops = [(inset, -half), (outline, -half + bevel), (outline, half - bevel), (inset, half)]
    n = len(outline)
    for loop, x in loops:
        for y, h in loop:
            head.positions.append((x, y, -h))
            head.uvs.append((0.5 + x, 1 - h))
            head.normals.append((0, 0, 0))
    for k in range(3):
        for i in range(n):
            a, b = k * n + i, k * n + (i + 1) % n
            c, d = a + n, b + n
            edge = np.array(outline[(i + 1) % n]) - np.array(outline[i])
            side = np.array([0.0, edge[1], edge[0]])  # outward of a counter-clockwise outline, in 3D
            side /= max(np.linalg.norm(side), 1e-9)
            expected = side + np.array([k - 1.0, 0.0, 0.0])
            outward_faces(head, a, b, c, expected)
            outward_faces(head, b, d, c, expected)
    for tri in triangulate(inset):
        outward_faces(head, *tri, (-1, 0, 0))
        outward_faces(head, *[3 * n + t for t in tri], (1, 0, 0))
    smooth(head)
    model.add(head)
    # The head's ears and eyes are part of the outline; the mane a ridge.
    model.add(box(-0.03, 0.10, 0.38, 0.03, 0.22, 0.86))
    return model


def smooth(model):
    normals = np.zeros((len(model.positions), 3))
    positions = np.array(model.positions)
    for a, b, c in model.faces:
        n = np.cross(positions[b] - positions[a], positions[c] - positions[a])
        normals[[a, b, c]] += n
    normals /= np.maximum(np.linalg.norm(normals, axis=1, keepdims=True), 1e-9)
    model.normals = [tuple(n) for n in normals]


def board_surface(light, dark):
    """The 64 squares at z = 0, light (row plus file even, a8 light) and dark
    as two materials, each square a quarter of its texture."""
    model = Model()
    model.materials = [light, dark]
    for row in range(8):
        for file in range(8):
            x0, y1 = file - 4, 4 - row
            x1, y0 = x0 + 1, y1 - 1
            base = len(model.positions)
            u0, v0 = (file % 4) / 4, (row % 4) / 4
            for x, y, u, v in ((x0, y1, u0, v0), (x1, y1, u0 + 0.25, v0), (x1, y0, u0 + 0.25, v0 + 0.25),
                               (x0, y0, u0, v0 + 0.25)):
                model.positions.append((x, y, 0.0))
                model.normals.append((0.0, 0.0, -1.0))
                model.uvs.append((u, v))
            material = 0 if (row + file) % 2 == 0 else 1
            for tri in ((base, base + 1, base + 2), (base, base + 2, base + 3)):
                outward_faces(model, *tri, (0, 0, -1))
                model.face_materials.append(material)
    return model


def frame(material, width=0.9, height=0.35, top=0.02):
    """A bevelled frame around the squares: a flat top a little above them
    (labels and the turn light lie on it), a rounded outer edge, sides
    down to the table."""
    # Cross-section from the inner edge outwards: (distance from the
    # squares' edge, height).
    section = [(0.0, 0.0), (0.0, top), (width - 0.12, top), (width - 0.04, top - 0.04), (width, top - 0.12),
               (width, -height)]
    model = Model()
    model.materials = [material]
    corners = [(-4, -4), (4, -4), (4, 4), (-4, 4)]
    for side in range(4):
        (ax, ay), (bx, by) = corners[side], corners[(side + 1) % 4]
        out = np.array([by - ay, -(bx - ax)], dtype=float) / 8  # outward
        base = len(model.positions)
        for d, h in section:
            for (x, y), end in (((ax, ay), -1), ((bx, by), 1)):
                direction = np.array([bx - ax, by - ay], dtype=float) / 8
                p = np.array([x, y], dtype=float) + out * d + direction * end * d
                model.positions.append((p[0], p[1], -h))
                model.normals.append((0, 0, 0))
                model.uvs.append(((p[0] + 5) / 10, (p[1] + 5) / 10))
        for k in range(len(section) - 1):
            a, b, c, dd = base + 2 * k, base + 2 * k + 1, base + 2 * k + 2, base + 2 * k + 3
            (d0, h0), (d1, h1) = section[k], section[k + 1]
            normal2 = np.array([-(h1 - h0), d1 - d0])  # in (outward, up)
            if np.linalg.norm(normal2) < 1e-9:
                continue
            expected = (out[0] * normal2[0], out[1] * normal2[0], -normal2[1])
            if k == 0:
                expected = (-out[0], -out[1], 0)  # the inner lip faces the squares
            for tri in ((a, b, dd), (a, dd, c)):
                outward_faces(model, *tri, expected)
                model.face_materials.append(0)
    smooth(model)
    return model


def quote_panel(front=5.0, back=6.25, half_width=4.8, top=0.02, bottom=-0.3):
    """The marble plaque beyond the board's far edge that the quotation lies
    on: a slab as high as the frame's top, its texture mapped as the
    frame's."""
    model = box(-half_width, front, bottom, half_width, back, top)
    model.uvs = [((x + 5) / 10, (y + 5) / 10) for x, y, _ in model.positions]
    return model


def tower():
    """A round tower with a conical roof, beside the "Medieval" board."""
    profile = [(0.7, 0.0), (0.7, 0.1), (0.58, 0.18), (0.55, 1.7), (0.66, 1.78), (0.66, 1.98), (0.74, 2.02),
               (0.0, 3.1)]
    return lathe(profile, segments=24)


# ---------------------------------------------------------------------------
# Textures


def noise(size, seed, octaves=5):
    rng = np.random.default_rng(seed)
    total = np.zeros((size, size))
    for o in range(octaves):
        cells = 4 * 2 ** o
        grid = rng.random((cells + 1, cells + 1))
        grid[-1, :], grid[:, -1] = grid[0, :], grid[:, 0]  # tiles
        coords = np.linspace(0, cells, size, endpoint=False)
        i = coords.astype(int)
        f = coords - i
        f = f * f * (3 - 2 * f)
        row0 = grid[i][:, i] * (1 - f)[None, :] + grid[i][:, i + 1] * f[None, :]
        row1 = grid[i + 1][:, i] * (1 - f)[None, :] + grid[i + 1][:, i + 1] * f[None, :]
        total += (row0 * (1 - f)[:, None] + row1 * f[:, None]) / 2 ** o
    return total / total.max()


def marble(size, seed, base, vein):
    n = noise(size, seed)
    y, x = np.mgrid[0:size, 0:size] / size
    veins = np.abs(np.sin((x + y) * 6 * math.pi + n * 9)) ** 0.25
    t = veins[..., None]
    return base * t + vein * (1 - t), n


def wood(size, seed, light, dark):
    n = noise(size, seed)
    y, x = np.mgrid[0:size, 0:size] / size
    rings = (np.sin((y * 18 + n * 5) * math.pi) + 1) / 2
    t = (rings ** 2)[..., None]
    return light * (1 - t) + dark * t, n


def flat_colour(size, seed, colour, amount):
    n = noise(size, seed)
    return colour * (1 - amount + amount * n[..., None]), n


def normal_map(height, strength=4.0):
    dx = np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)
    dy = np.roll(height, -1, axis=0) - np.roll(height, 1, axis=0)
    n = np.stack([-dx * strength, -dy * strength, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return (n + 1) / 2 * 255


def save_dds(stage, name, rgb, alpha=None):
    pixels = np.clip(rgb, 0, 255).astype(np.uint8)
    if alpha is None:
        alpha = np.full(pixels.shape[:2], 255, np.uint8)
    image = Image.fromarray(np.dstack([pixels, np.clip(alpha, 0, 255).astype(np.uint8)]), "RGBA")
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "t.png")
        image.save(png)
        subprocess.run(["convert", png, "-define", "dds:compression=none", "-define", "dds:mipmaps=0",
                        os.path.join(stage, name)], check=True)


def decal_atlas(stage, name, font_path, ink):
    """The 512 x 512 atlas: eight label and turn-light strips of 3/32 of the
    width, and the four highlight cells down the last quarter."""
    size = 512
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(font_path, 30)
    strip = size * 3 // 32
    cell = size // 8

    def label(column, texts, rotate):
        layer = Image.new("RGBA", (strip, size), (0, 0, 0, 0))
        for k, text in enumerate(texts):
            tile = Image.new("RGBA", (cell, cell), (0, 0, 0, 0))
            tile_draw = ImageDraw.Draw(tile)
            box_ = tile_draw.textbbox((0, 0), text, font=font)
            tile_draw.text(((cell - box_[2] - box_[0]) / 2, (cell - box_[3] - box_[1]) / 2), text, font=font,
                           fill=ink)
            tile = tile.rotate(rotate)
            layer.alpha_composite(tile.crop(((cell - strip) // 2, 0, (cell + strip) // 2, cell)), (0, k * cell))
        image.alpha_composite(layer, (column * strip, 0))

    def light(column, at_bottom):
        centre_y = size - cell * 0.6 if at_bottom else cell * 0.6
        for r in range(18, 0, -1):
            t = r / 18
            colour = (255, int(200 + 55 * (1 - t)), int(60 + 150 * (1 - t)), int(255 * (1 - t * t)))
            cx = column * strip + strip / 2
            draw.ellipse((cx - r, centre_y - r, cx + r, centre_y + r), fill=colour)

    ranks = [str(8 - k) for k in range(8)]
    files = "abcdefgh"
    label(0, ranks, 0)
    label(1, list(files), -90)
    light(2, True)
    light(3, False)
    label(4, ranks[::-1], 0)
    label(5, list(files[::-1]), -90)
    light(6, False)
    light(7, True)
    for k, colour in enumerate(((250, 215, 60), (250, 200, 40), (90, 170, 255), (70, 150, 255))):
        x0, y0 = size * 3 // 4, k * cell * 2
        for inset in range(0, 22):
            alpha = int(230 * (1 - inset / 22) ** 1.5)
            draw.rectangle((x0 + inset, y0 + inset, x0 + 2 * cell - 1 - inset, y0 + 2 * cell - 1 - inset),
                           outline=colour + (alpha,))
    rgba = np.array(image).astype(float)
    save_dds(stage, name, rgba[..., :3], rgba[..., 3])


# ---------------------------------------------------------------------------
# Previews (140 x 140, as the chess-set dialog shows them)

PREVIEW = 140


def texture_image(rgb):
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")


def board_preview(light, dark, frame_rgb):
    """The board seen from above: its frame and its 64 squares."""
    image = texture_image(frame_rgb).resize((PREVIEW, PREVIEW))
    margin, square = 10, (PREVIEW - 20) // 8
    light_tile = texture_image(light).resize((square * 2, square * 2))
    dark_tile = texture_image(dark).resize((square * 2, square * 2))
    for row in range(8):
        for file in range(8):
            tile = light_tile if (row + file) % 2 == 0 else dark_tile
            cut = tile.crop(((file % 2) * square, (row % 2) * square, (file % 2 + 1) * square, (row % 2 + 1) * square))
            image.paste(cut, (margin + file * square, margin + row * square))
    ImageDraw.Draw(image).rectangle((margin - 1, margin - 1, margin + 8 * square, margin + 8 * square),
                                    outline=(40, 30, 20))
    return image


def silhouette(outline, colour, size):
    """A piece's side view filled with its colour, shaded as a turned body
    (lighter left of its axis, darker right), on transparency."""
    layer = Image.new("L", (size, size), 0)
    ImageDraw.Draw(layer).polygon([(size / 2 + x * size * 0.55, size * 0.95 - h * size * 0.6) for x, h in outline],
                                  fill=255)
    x = np.linspace(-1, 1, size)[None, :]
    shade = np.clip(1.15 - 0.55 * (x + 0.3) ** 2 - 0.25 * x, 0.35, 1.2)[..., None]
    rgb = np.clip(np.array(colour, float)[None, None, :] * shade, 0, 255) * np.ones((size, size, 1))
    piece = Image.fromarray(rgb.astype(np.uint8), "RGB").convert("RGBA")
    piece.putalpha(layer)
    return piece


def side_outline(profile):
    """The lathe profile as a closed side view: right side up, left side down."""
    right = [(r, h) for r, h in profile]
    return right + [(-r, h) for r, h in reversed(profile)]


def piece_preview(light, dark, white, black):
    image = Image.new("RGB", (PREVIEW, PREVIEW))
    half = PREVIEW // 2
    for i, (x, y) in enumerate(((0, 0), (half, 0), (0, half), (half, half))):
        tile = texture_image(light if i in (0, 3) else dark).resize((half, half))
        image.paste(tile, (x, y))
    king_profile = base_profile(0.35, 0.26) + [(0.16, 0.60), (0.12, 0.84), (0.22, 0.88), (0.21, 1.16), (0.0, 1.22)]
    cross = [(0.035, 1.2), (0.035, 1.31), (0.11, 1.31), (0.11, 1.38), (0.035, 1.38), (0.035, 1.46),
             (-0.035, 1.46), (-0.035, 1.38), (-0.11, 1.38), (-0.11, 1.31), (-0.035, 1.31), (-0.035, 1.2)]
    queen_profile = base_profile(0.34, 0.25) + [(0.15, 0.55), (0.11, 0.78), (0.21, 0.82), (0.13, 0.92),
                                                (0.22, 1.12), (0.07, 1.15), (0.0, 1.25)]
    rook_profile = base_profile(0.33, 0.24) + [(0.18, 0.40), (0.16, 0.62), (0.23, 0.70), (0.23, 0.95), (0.0, 0.95)]
    knight_outline = [(0.33, 0.0), (0.33, 0.05), (0.19, 0.34)] + [(-y, h) for y, h in KNIGHT_HEAD[1:-1]] + \
                     [(-0.19, 0.34), (-0.33, 0.05), (-0.33, 0.0)]
    pieces = ((side_outline(king_profile), black), (knight_outline, black), (side_outline(queen_profile), white),
              (side_outline(rook_profile), white))
    for (x, y), (outline, colour) in zip(((0, 0), (half, 0), (0, half), (half, half)), pieces):
        image.paste(silhouette(outline, colour, half), (x, y), silhouette(outline, colour, half))
    king_cross = silhouette(cross, black, half)
    image.paste(king_cross, (0, 0), king_cross)
    return image


def save_bmp(stage, name, image):
    image.convert("RGB").save(os.path.join(stage, name), format="BMP")


# ---------------------------------------------------------------------------
# Descriptions

GENERIC_LIGHTS = """[Ambient]
color=(0.30, 0.30, 0.32)
[Lights]
NumLights=2
[Light_1]
WorldLight=false
diffuse_color=(0.85, 0.82, 0.78)
specular_color=(0.9, 0.9, 0.9)
position=(-8, -14, -20)
range=100
[Light_2]
WorldLight=true
color=(0.35, 0.35, 0.42)
position=(10, 12, -12)
range=100
[ShadowCaster]
position=(-10, 2, -18)
color=(0, 0, 0, 0.35)
"""


def board_description(surface, frame_mesh, decals, features=(), quotes=False, do_not_flip=False):
    lines = ["[3D_Board]", "surface=%s" % surface, "surface_shininess=0.3", "gloss_map=false", "frame=%s" % frame_mesh,
             "frame_before_decals=true", "decals=%s" % decals, "frame_z=-0.025", "surface_z=-0.004",
             "text_z=-0.004", "arrows_z=-0.006"]
    lines.append("num_features=%d" % len(features))
    if do_not_flip:
        lines.append("do_not_flip=true")
    for i, (mesh, pos) in enumerate(features, 1):
        lines += ["feature_%d=%s" % (i, mesh), "feature_%d_pos=%s" % (i, pos)]
    if quotes:
        # The panel shows the surface's whole texture; the quotation's one or
        # two lines take its top, on the marble plaque beyond the frame
        # (quote_panel), the rest is clear.
        lines += ["quotes=true", "quotes_rect=(-4.8, 6.1, 4.8, -7.4)", "quotes_z=-0.03"]
    return "\n".join(lines) + "\n"


def pieces_description(prefix, white, black, lights, bitmap=None):
    lines = ["[3D_Pieces]"]
    for colour, look in (("white", white), ("black", black)):
        for key, value in look.items():
            lines.append("%s_%s=%s" % (colour, key, value))
        for kind in ("king", "queen", "bishop", "knight", "rook", "pawn"):
            lines.append("%s_%s=%s_%s.x" % (colour, kind, prefix, kind))
    lines += ["ghost_amount=0.6", "lights=%s" % lights]
    if bitmap:
        lines.append("bitmap=%s" % bitmap)
    return "\n".join(lines) + "\n"


def write(stage, name, text):
    with open(os.path.join(stage, name), "w", newline="\r\n") as out:
        out.write(text)


# The "fixed" sets by their main item: a board's textures (light, dark,
# frame) and the ink of its coordinates; a piece set's two looks (texture,
# shininess) and the board whose mid-tone their edges blend with.
FIXED_BOARDS = {"bf_noy.bmp": ("walnut_light", "walnut_dark", "walnut_frame", (240, 222, 190))}
FIXED_PIECES = {"pf_sta.bmp": (("ivory", 0.5), ("ebony", 0.6), "bf_noy.bmp")}


def write_fixed_sets(stage, sets_path, font_path, textures, models):
    rows = fixed_sets.read_rows(sets_path)
    boards = {}
    for row in rows["board"].values():
        light, dark, frame_name, ink = FIXED_BOARDS[row["main"]]
        frame_model = frame(dict(diffuse=(1, 1, 1, 1), power=40, specular=(0.5,) * 3, texture=frame_name))
        picture, camera = fixed_sets.board_picture(row, frame_model, textures[light][0], textures[dark][0],
                                                   textures[frame_name][0])
        save_bmp(stage, row["main"], picture)
        save_bmp(stage, row["preview"], fixed_sets.preview_of(picture))
        margins = fixed_sets.margin_pictures(row, camera, picture, font_path, ink)
        for name, key in zip(row["coordinates"].split(","), "fgrs"):
            save_bmp(stage, name, margins[key])
        for index, name in enumerate(row["lights"].split(",")):
            save_bmp(stage, name, margins[index])
        boards[row["main"]] = row
    for row in rows["pieces"].values():
        (white, white_shine), (black, black_shine), board_main = FIXED_PIECES[row["main"]]
        board_row = boards[board_main]
        light, dark = textures[FIXED_BOARDS[board_main][0]][0], textures[FIXED_BOARDS[board_main][1]][0]
        mid_tone = (light.mean(axis=(0, 1)) + dark.mean(axis=(0, 1))) / 2
        picture = fixed_sets.piece_picture(row, board_row, models,
                                           dict(texture=textures[white][0], shininess=white_shine),
                                           dict(texture=textures[black][0], shininess=black_shine), mid_tone)
        save_bmp(stage, row["main"], picture)
        save_bmp(stage, row["preview"], fixed_sets.piece_preview(picture, row, light, dark))


def main():
    stage, font_path, sets_path = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(stage, exist_ok=True)
    makers = {"king": king, "queen": queen, "bishop": bishop, "knight": knight, "rook": rook, "pawn": pawn}
    for kind, make in makers.items():
        write(stage, "q3d_%s.x" % kind, make().x_text())

    def look(texture):
        return dict(diffuse=(1, 1, 1, 1), power=40, specular=(0.5, 0.5, 0.5), texture=texture)

    boards = {
        "Medieval": ("stone_light.dds", "stone_dark.dds", "stone_frame.dds", "White Decals.dds"),
        "Marbre": ("marble_light.dds", "marble_dark.dds", "marble_frame.dds", "Black Decals.dds"),
        "Noyer3D": ("walnut_light.dds", "walnut_dark.dds", "walnut_frame.dds", "White Decals.dds"),
    }
    for name, (light, dark, frame_texture, decals) in boards.items():
        write(stage, "q3d_%s_surface.x" % name, board_surface(look(light), look(dark)).x_text())
        board_frame = frame(look(frame_texture))
        if name == "Marbre":
            # Drawn with the frame, before the quotation, which lies on it.
            board_frame.add(quote_panel())
        write(stage, "q3d_%s_frame.x" % name, board_frame.x_text())
    write(stage, "q3d_tower.x", tower().x_text())

    size = 256
    textures = {
        "marble_light": marble(size, 1, np.array([236, 232, 222.0]), np.array([170, 165, 160.0])),
        "marble_dark": marble(size, 2, np.array([70, 96, 88.0]), np.array([30, 40, 36.0])),
        "marble_frame": marble(size, 3, np.array([200, 190, 175.0]), np.array([120, 110, 100.0])),
        "walnut_light": wood(size, 4, np.array([222, 184, 135.0]), np.array([190, 145, 95.0])),
        "walnut_dark": wood(size, 5, np.array([120, 72, 40.0]), np.array([80, 45, 25.0])),
        "walnut_frame": wood(size, 6, np.array([96, 56, 30.0]), np.array([60, 34, 18.0])),
        "stone_light": flat_colour(size, 7, np.array([205, 196, 176.0]), 0.35),
        "stone_dark": flat_colour(size, 8, np.array([105, 98, 90.0]), 0.4),
        "stone_frame": flat_colour(size, 9, np.array([130, 118, 100.0]), 0.45),
        "ivory": flat_colour(size, 10, np.array([245, 236, 215.0]), 0.08),
        "ebony": flat_colour(size, 11, np.array([58, 46, 40.0]), 0.25),
        "silver": flat_colour(size, 12, np.array([200, 204, 212.0]), 0.12),
        "gold": flat_colour(size, 13, np.array([214, 166, 60.0]), 0.15),
        "smoke_light": flat_colour(size, 14, np.array([196, 210, 222.0]), 0.1),
        "smoke_dark": flat_colour(size, 15, np.array([52, 54, 64.0]), 0.15),
    }
    previews = {"bp3d_med.bmp": ("stone_light", "stone_dark", "stone_frame"),
                "bp3d_mar.bmp": ("marble_light", "marble_dark", "marble_frame"),
                "bp3d_noy.bmp": ("walnut_light", "walnut_dark", "walnut_frame")}
    for name, (light, dark, frame_name) in previews.items():
        save_bmp(stage, name, board_preview(textures[light][0], textures[dark][0], textures[frame_name][0]))
    piece_previews = {"pp3d_sta.bmp": ("walnut_light", "walnut_dark", (240, 230, 205), (62, 48, 40)),
                      "pp3d_ver.bmp": ("marble_light", "marble_dark", (200, 214, 226), (60, 62, 74)),
                      "pp3d_bac.bmp": ("stone_light", "stone_dark", (205, 208, 216), (214, 166, 60))}
    for name, (light, dark, white, black) in piece_previews.items():
        save_bmp(stage, name, piece_preview(textures[light][0], textures[dark][0], white, black))
    for name, (rgb, height) in textures.items():
        save_dds(stage, name + ".dds", rgb)
        if name.startswith("stone") or name.startswith("walnut"):
            save_dds(stage, "Normal_%s.dds" % name, normal_map(height))
    decal_atlas(stage, "Black Decals.dds", font_path, (20, 20, 20, 255))
    decal_atlas(stage, "White Decals.dds", font_path, (250, 250, 245, 255))

    write(stage, "Generic.Lights", GENERIC_LIGHTS)
    write(stage, "Medieval.Lights", GENERIC_LIGHTS.replace("(0.85, 0.82, 0.78)", "(0.95, 0.80, 0.62)"))
    write(stage, "Medieval.board", board_description("q3d_Medieval_surface.x", "q3d_Medieval_frame.x",
                                                     "White Decals.dds",
                                                     [("q3d_tower.x", "(-6.4, 6.4, 0)"), ("q3d_tower.x",
                                                                                           "(6.4, 6.4, 0)")]))
    write(stage, "Marbre.board", board_description("q3d_Marbre_surface.x", "q3d_Marbre_frame.x", "Black Decals.dds",
                                                   quotes=True, do_not_flip=True))
    write(stage, "Noyer3D.board", board_description("q3d_Noyer3D_surface.x", "q3d_Noyer3D_frame.x",
                                                    "White Decals.dds"))
    solid = "(1, 1, 1, 1)"
    write(stage, "Staunton.pieces", pieces_description(
        "q3d", {"texture": "ivory.dds", "diffuse": solid, "specular": "(0.6, 0.6, 0.6)", "power": "30"},
        {"texture": "ebony.dds", "diffuse": solid, "specular": "(0.7, 0.7, 0.7)", "power": "40"}, "Staunton.Lights"))
    write(stage, "Staunton.Lights", GENERIC_LIGHTS)
    write(stage, "VerreFume.pieces", pieces_description(
        "q3d", {"texture": "smoke_light.dds", "diffuse": "(1, 1, 1, 1)", "ambient": "(0.7, 0.75, 0.8)",
                "specular": "(1, 1, 1)", "power": "80"},
        {"texture": "smoke_dark.dds", "diffuse": "(1, 1, 1, 1)", "ambient": "(0.5, 0.5, 0.55)",
         "specular": "(1, 1, 1)", "power": "80"}, "VerreFume.Lights"))
    write(stage, "VerreFume.Lights", GENERIC_LIGHTS.replace("NumLights=2", "NumLights=3") +
          "[Light_3]\nWorldLight=false\ncolor=(0.3, 0.3, 0.35)\nposition=(0, 20, -6)\nrange=100\n")
    write(stage, "Backdoor.pieces", pieces_description(
        "q3d", {"texture": "silver.dds", "diffuse": "(1, 1, 1, 1)", "specular": "(1, 1, 1)", "power": "60"},
        {"texture": "gold.dds", "diffuse": "(1, 1, 1, 1)", "ambient": "(0.8, 0.7, 0.5)", "specular": "(1, 0.9, 0.6)",
         "power": "60"}, "Backdoor.Lights"))
    write(stage, "Backdoor.Lights", GENERIC_LIGHTS.replace("(0.30, 0.30, 0.32)", "(0.38, 0.34, 0.30)"))
    write_fixed_sets(stage, sets_path, font_path, textures, {kind: make() for kind, make in makers.items()})


if __name__ == "__main__":
    main()
