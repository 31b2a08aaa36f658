"""The "fixed" perspective chess sets, drawn from the 3D sets' meshes.

A fixed set is shown by the 2D board: a board picture seen at a tilt, and a
piece picture holding seventeen views of every piece, one for each 2 x 2
block of the screen and one for use off the board. The set's row in
sets.txt gives the view (rotation, tilt, distance), the board size S, the
board centre inside the picture, the offsets of the coordinate and turn-light
pictures and the piece cells; everything here is drawn to fit them.

The squares are placed by the board's own integer perspective model (the
one its hit test uses), so every square of the picture lies exactly where
the board looks for it. The frame and the pieces are rendered from the 3D
meshes by a small z-buffer rasteriser through the same camera in floating
point, four times supersampled.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

KEY = np.array([255, 0, 255], dtype=float)
SUPERSAMPLE = 4
# Light from the upper left, in front of the board; in camera space (x right,
# y down the screen, z away from the viewer).
TOWARD_LIGHT = np.array([-0.45, -0.65, -0.6])
TOWARD_LIGHT /= np.linalg.norm(TOWARD_LIGHT)
AMBIENT = 0.38


# ---------------------------------------------------------------------------
# The board's integer perspective model (fixed point, scale 32767)

def _table(function):
    return [int(math.floor(function(math.radians(d)) * 32767 + 0.5)) for d in range(360)]


SINTBL = _table(math.sin)
COSTBL = _table(math.cos)
# The products that end in exactly one half are stored as the board has them.
for _index, _value in ((30, 16383), (150, 16384), (210, -16383), (330, -16384)):
    SINTBL[_index] = _value
for _index, _value in ((60, 16384), (120, -16383), (240, -16384), (300, 16383)):
    COSTBL[_index] = _value


def tdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def angle_index(angle):
    return abs(int(math.fmod(angle, 360)))


def z3d_rotate(x, y, z, angle):
    c, s = COSTBL[angle_index(angle)], SINTBL[angle_index(angle)]
    return tdiv(x * c, 32767) + tdiv(-y * s, 32767), tdiv(x * s, 32767) + tdiv(y * c, 32767), z


def x3d_rotate(x, y, z, angle):
    c, s = COSTBL[angle_index(angle)], SINTBL[angle_index(angle)]
    return x, tdiv(y * c, 32767) + tdiv(z * s, 32767), tdiv(-y * s, 32767) + tdiv(z * c, 32767)


def project(x, y, z, d):
    q = 32767 + tdiv(-32767 * z, d)
    return tdiv(x * 32767, q), tdiv(y * 32767, q)


def transform_board_point(a, b, centre, view, size):
    """The window offset from the board centre of grid point (a, b), or of
    the centre of the square whose top-left grid point it is: (x, y, z)."""
    rotation, tilt, distance = view
    c = 1 if centre else 0
    x = tdiv((c + 2 * b) * 2 * size - 16 * size, 16)
    y = tdiv((c + 2 * a) * 2 * size - 16 * size, 16)
    z = 0
    d = tdiv(distance * size, 100)
    x, y, z = z3d_rotate(x, y, z, rotation)
    x, y, z = x3d_rotate(x, y, z, tilt)
    z -= d
    px, py = project(x, y, z, d)
    return px, py, z


class Camera:
    """The same model in floating point, for points of the 3D meshes (one unit
    a square, the squares from -4 to 4, up is -z) seen from white's side."""

    def __init__(self, view, size):
        rotation, tilt, distance = view
        self.scale = size / 4.0  # model units a square
        self.d = distance * size / 100.0
        r, t = math.radians(rotation), math.radians(tilt)
        self.rz = np.array([[math.cos(r), math.sin(r), 0], [-math.sin(r), math.cos(r), 0], [0, 0, 1]])
        self.rx = np.array([[1, 0, 0], [0, math.cos(t), -math.sin(t)], [0, math.sin(t), math.cos(t)]])

    def to_model(self, points):
        """Mesh points to the model's axes: x right, y down the screen, z up
        towards the viewer."""
        p = np.asarray(points, dtype=float)
        return np.stack([p[..., 0], -p[..., 1], -p[..., 2]], axis=-1) * self.scale

    def eye_space(self, points):
        """Turned and tilted model points, moved to the board's distance."""
        q = self.to_model(points) @ self.rz @ self.rx
        q[..., 2] -= self.d
        return q

    def screen(self, points):
        """(x, y) offsets from the board centre and the depth (larger is
        farther) of mesh points."""
        q = self.eye_space(points)
        factor = self.d / (self.d - q[..., 2])
        return q[..., 0] * factor, q[..., 1] * factor, -q[..., 2]

    def normals(self, normals):
        n = np.asarray(normals, dtype=float)
        n = np.stack([n[..., 0], -n[..., 1], -n[..., 2]], axis=-1) @ self.rz @ self.rx
        # To camera space: x right, y down, z away (the model's z points at
        # the viewer).
        return np.stack([n[..., 0], n[..., 1], -n[..., 2]], axis=-1)


# ---------------------------------------------------------------------------
# Rasteriser

class Target:
    """A supersampled picture: colour, depth and coverage."""

    def __init__(self, width, height):
        self.width, self.height = width * SUPERSAMPLE, height * SUPERSAMPLE
        self.colour = np.zeros((self.height, self.width, 3))
        self.depth = np.full((self.height, self.width), np.inf)
        self.covered = np.zeros((self.height, self.width), dtype=bool)

    def triangles(self, xy, depth, normals, uvs, faces, face_textures, textures, shininess):
        """Draws lit, textured triangles; xy in picture pixels, normals in
        camera space."""
        s = SUPERSAMPLE
        sx, sy = xy[:, 0] * s - 0.5, xy[:, 1] * s - 0.5
        for face, texture_index in zip(faces, face_textures):
            a, b, c = face
            x0, x1, x2 = sx[a], sx[b], sx[c]
            y0, y1, y2 = sy[a], sy[b], sy[c]
            area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
            if abs(area) < 1e-12:
                continue
            left, right = max(int(math.ceil(min(x0, x1, x2))), 0), min(int(math.floor(max(x0, x1, x2))),
                                                                       self.width - 1)
            top, bottom = max(int(math.ceil(min(y0, y1, y2))), 0), min(int(math.floor(max(y0, y1, y2))),
                                                                       self.height - 1)
            if left > right or top > bottom:
                continue
            py, px = np.mgrid[top:bottom + 1, left:right + 1].astype(float)
            w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
            w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
            w2 = 1 - w0 - w1
            inside = (w0 >= 0) & (w1 >= 0) & (w2 >= 0)
            if not inside.any():
                continue
            z = w0 * depth[a] + w1 * depth[b] + w2 * depth[c]
            window = (slice(top, bottom + 1), slice(left, right + 1))
            nearer = inside & (z < self.depth[window])
            if not nearer.any():
                continue
            w = np.stack([w0[nearer], w1[nearer], w2[nearer]], axis=-1)
            normal = w @ normals[[a, b, c]]
            uv = w @ uvs[[a, b, c]]
            self.depth[window][nearer] = z[nearer]
            self.covered[window][nearer] = True
            self.colour[window][nearer] = shade(normal, sample(textures[texture_index], uv), shininess)

    def resolved(self, background=None):
        """The picture at its size: colour and coverage (0 to 1). Pixels
        partly covered take the average of their covered samples, blended
        with the background colour when one is given."""
        s = SUPERSAMPLE
        h, w = self.height // s, self.width // s
        covered = self.covered.reshape(h, s, w, s).astype(float)
        count = covered.sum(axis=(1, 3))
        summed = (self.colour * self.covered[..., None]).reshape(h, s, w, s, 3).sum(axis=(1, 3))
        colour = summed / np.maximum(count, 1)[..., None]
        coverage = count / (s * s)
        if background is not None:
            colour = colour * coverage[..., None] + np.asarray(background, float) * (1 - coverage[..., None])
        return colour, coverage


def sample(texture, uv):
    h, w = texture.shape[:2]
    u = np.mod(uv[:, 0], 1.0) * (w - 1)
    v = np.mod(uv[:, 1], 1.0) * (h - 1)
    return texture[v.astype(int), u.astype(int)]


def shade(normal, albedo, shininess):
    n = normal / np.maximum(np.linalg.norm(normal, axis=-1, keepdims=True), 1e-9)
    diffuse = np.clip(n @ TOWARD_LIGHT, 0, 1)
    halfway = TOWARD_LIGHT + np.array([0, 0, -1.0])
    halfway /= np.linalg.norm(halfway)
    specular = np.clip(n @ halfway, 0, 1) ** 40 * shininess
    return albedo * (AMBIENT + (1 - AMBIENT) * diffuse)[:, None] + 255 * specular[:, None]


def draw_model(target, camera, model, offset, textures, shininess, at=(0.0, 0.0, 0.0)):
    """Draws a 3D model (board_tools' Model) standing at the mesh point at,
    its picture placed so the board centre falls on offset."""
    positions = np.array(model.positions, dtype=float) + np.array(at)
    x, y, depth = camera.screen(positions)
    xy = np.stack([x + offset[0] + 0.5, y + offset[1] + 0.5], axis=-1)
    normals = camera.normals(np.array(model.normals, dtype=float))
    faces = np.array(model.faces)
    materials = model.face_materials if model.materials else [0] * len(model.faces)
    target.triangles(xy, depth, normals, np.array(model.uvs, dtype=float), faces, materials, textures, shininess)


def quad_fill(target, corners, texture, uv_corners, brightness):
    """Fills a four-cornered polygon of the picture (pixel corners, in
    order) with a texture mapped by the homography of its corners."""
    s = SUPERSAMPLE
    src = np.array(uv_corners, dtype=float)
    dst = (np.array(corners, dtype=float) + 0.5) * s
    # Homography from picture samples to texture coordinates.
    rows = []
    for (x, y), (u, v) in zip(dst, src):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y, -u])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y, -v])
    _, _, vt = np.linalg.svd(np.array(rows))
    hmat = vt[-1].reshape(3, 3)
    left, right = int(math.floor(dst[:, 0].min())), int(math.ceil(dst[:, 0].max()))
    top, bottom = int(math.floor(dst[:, 1].min())), int(math.ceil(dst[:, 1].max()))
    py, px = np.mgrid[top:bottom + 1, left:right + 1].astype(float)
    px_c, py_c = px + 0.5, py + 0.5
    inside = np.ones(px.shape, dtype=bool)
    for k in range(4):
        (ax, ay), (bx, by) = dst[k], dst[(k + 1) % 4]
        cross = (bx - ax) * (py_c - ay) - (by - ay) * (px_c - ax)
        inside &= cross >= 0
    if not inside.any():
        inside_flipped = np.ones(px.shape, dtype=bool)
        for k in range(4):
            (ax, ay), (bx, by) = dst[k], dst[(k + 1) % 4]
            inside_flipped &= (bx - ax) * (py_c - ay) - (by - ay) * (px_c - ax) <= 0
        inside = inside_flipped
    points = np.stack([px_c[inside], py_c[inside], np.ones(inside.sum())], axis=-1) @ hmat.T
    uv = points[:, :2] / points[:, 2:3]
    rows_, cols = py[inside].astype(int), px[inside].astype(int)
    keep = (rows_ >= 0) & (rows_ < target.height) & (cols >= 0) & (cols < target.width)
    colour = sample(texture, uv[keep]) * brightness
    target.colour[rows_[keep], cols[keep]] = colour
    target.covered[rows_[keep], cols[keep]] = True
    target.depth[rows_[keep], cols[keep]] = 0


# ---------------------------------------------------------------------------
# The set's pictures

def keyed_picture(colour, coverage):
    """A 24-bit picture with the key colour where less than half is covered."""
    out = colour.copy()
    out[coverage < 0.5] = KEY
    return Image.fromarray(np.clip(out, 0, 255).astype(np.uint8), "RGB")


def board_picture(row, frame_model, light, dark, frame_texture):
    """The board picture, its squares placed by the integer model."""
    view, size = row["view"], row["square"]
    cx, cy = row["centre"]
    camera = Camera(view, size)
    corners = np.array([[-4.9, -4.9, 0.12], [4.9, -4.9, 0.12], [4.9, 4.9, 0.12], [-4.9, 4.9, 0.12],
                        [-4.9, -4.9, -0.02], [4.9, -4.9, -0.02], [4.9, 4.9, -0.02], [-4.9, 4.9, -0.02]])
    x, y, _ = camera.screen(corners)
    width = int(math.ceil(x.max() + cx)) + 8
    height = int(math.ceil(y.max() + cy)) + 8
    if x.min() + cx < 4 or y.min() + cy < 4:
        raise ValueError("the board centre %s leaves no room for the frame" % ((cx, cy),))
    target = Target(width, height)
    draw_model(target, camera, frame_model, (cx, cy), [frame_texture], 0.25)
    grid = {}
    for a in range(9):
        for b in range(9):
            px, py, _ = transform_board_point(a, b, False, view, size)
            grid[a, b] = (px + cx, py + cy)
    for a in range(8):
        for b in range(8):
            light_square = (a + b) % 2 == 0
            texture = light if light_square else dark
            u0, v0 = (b % 4) / 4, (a % 4) / 4
            quad_fill(target, [grid[a, b], grid[a, b + 1], grid[a + 1, b + 1], grid[a + 1, b]], texture,
                      [(u0, v0), (u0 + 0.25, v0), (u0 + 0.25, v0 + 0.25), (u0, v0 + 0.25)],
                      AMBIENT + (1 - AMBIENT) * max(0.0, float(TOWARD_LIGHT @ camera.normals(np.array([0, 0, -1.0])))))
    colour, coverage = target.resolved()
    return keyed_picture(colour, coverage), camera


def label_picture(row, camera, picture, box, labels, font_path, ink):
    """A coordinate picture: the labels at their mesh points, cut to box
    (left, top, right, bottom in the board picture), keyed around."""
    cx, cy = row["centre"]
    left, top, right, bottom = box
    frame = np.asarray(picture.crop(box), dtype=float)
    mask = Image.new("L", (right - left, bottom - top), 0)
    draw = ImageDraw.Draw(mask)
    for text, point in labels:
        x, y, depth = camera.screen(np.array([point]))
        scale = camera.d / (camera.d + depth[0]) * camera.scale
        font = ImageFont.truetype(font_path, max(9, int(scale * 0.32)))
        draw.text((x[0] + cx - left, y[0] + cy - top), text, fill=255, font=font, anchor="mm")
    alpha = np.asarray(mask, dtype=float)[..., None] / 255
    colour = alpha * np.array(ink, float) + (1 - alpha) * frame
    colour[alpha[..., 0] < 1 / 8] = KEY
    return Image.fromarray(np.clip(colour, 0, 255).astype(np.uint8), "RGB")


def lamp_picture(row, camera, picture, box, point, lit_colour):
    """A turn light: a lamp lying on the frame at the mesh point."""
    cx, cy = row["centre"]
    left, top, right, bottom = box
    frame = np.asarray(picture.crop(box), dtype=float)
    s = SUPERSAMPLE
    ring = Image.new("L", ((right - left) * s, (bottom - top) * s), 0)
    face = Image.new("L", ring.size, 0)
    # The lamp's rim and face: circles on the frame, drawn through the camera.
    for radius, layer in ((0.27, ring), (0.21, face)):
        angles = np.linspace(0, 2 * math.pi, 48, endpoint=False)
        circle = np.stack([point[0] + radius * np.cos(angles), point[1] + radius * np.sin(angles),
                           np.full(angles.shape, point[2])], axis=-1)
        x, y, _ = camera.screen(circle)
        ImageDraw.Draw(layer).polygon([((px + cx - left) * s, (py + cy - top) * s) for px, py in zip(x, y)], fill=255)
    ring = np.asarray(ring.resize((right - left, bottom - top), Image.LANCZOS), float)[..., None] / 255
    face = np.asarray(face.resize((right - left, bottom - top), Image.LANCZOS), float)[..., None] / 255
    rim = np.array([40, 30, 20.0])
    colour = ring * rim + (1 - ring) * frame
    colour = face * np.array(lit_colour, float) + (1 - face) * colour
    colour[ring[..., 0] < 1 / 8] = KEY
    return Image.fromarray(np.clip(colour, 0, 255).astype(np.uint8), "RGB")


def box_of(row, camera, corners, margin=4):
    """The picture's rectangle around a rectangle of the frame's top given by
    two opposite corners (mesh x, y, z)."""
    cx, cy = row["centre"]
    (x0, y0, z), (x1, y1, _) = corners
    points = [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]
    x, y, _ = camera.screen(np.array(points))
    return (int(math.floor(x.min() + cx)) - margin, int(math.floor(y.min() + cy)) - margin,
            int(math.ceil(x.max() + cx)) + margin, int(math.ceil(y.max() + cy)) + margin)


def margin_pictures(row, camera, picture, font_path, ink):
    """Files and ranks for both sides, the four turn lights; each with its
    place (offset from the picture's corner) as the set's row gives it."""
    near, left_edge, right_edge, top_height = -4.45, -4.45, 4.45, -0.02
    files = [("abcdefgh"[k], (k - 3.5, near, top_height)) for k in range(8)]
    ranks = [("87654321"[k], (left_edge, 3.5 - k, top_height)) for k in range(8)]
    files_box = box_of(row, camera, [(-4.0, -4.9, top_height), (4.0, -4.0, top_height)], 0)
    ranks_box = box_of(row, camera, [(-4.9, -4.0, top_height), (-4.0, 4.0, top_height)], 0)
    expected = [files_box[0], files_box[1], ranks_box[0], ranks_box[1]]
    if list(row["coordinate_offsets"]) != expected:
        raise ValueError("coordinate_offsets should be %s" % ",".join(map(str, expected)))
    pictures = {
        "f": label_picture(row, camera, picture, files_box, files, font_path, ink),
        "g": label_picture(row, camera, picture, files_box,
                           [(text, point) for (text, _), (_, point) in zip(files[::-1], files)], font_path, ink),
        "r": label_picture(row, camera, picture, ranks_box, ranks, font_path, ink),
        "s": label_picture(row, camera, picture, ranks_box,
                           [(text, point) for (text, _), (_, point) in zip(ranks[::-1], ranks)], font_path, ink),
    }
    lights_box = box_of(row, camera, [(4.0, -4.9, top_height), (4.9, 4.0, top_height)], 0)
    if list(row["light_offset"]) != list(lights_box[:2]):
        raise ValueError("light_offset should be %d,%d" % lights_box[:2])
    for index in range(4):
        black_to_move, black_below = index & 1, index >> 1
        at_bottom = black_to_move == black_below
        point = (right_edge, -3.5 if at_bottom else 3.5, top_height)
        lamp = (250, 250, 240) if not black_to_move else (20, 18, 16)
        pictures[index] = lamp_picture(row, camera, picture, lights_box, point, lamp)
    return pictures


SLOTS = {"pawn": 0, "rook": 1, "knight": 2, "bishop": 3, "queen": 4, "king": 5}
KNIGHT_TURN = math.radians(-70)  # the knights look to the left, a little towards the viewer


def turned(model, angle):
    c, s = math.cos(angle), math.sin(angle)
    out = type(model)()
    out.positions = [(x * c - y * s, x * s + y * c, z) for x, y, z in model.positions]
    out.normals = [(x * c - y * s, x * s + y * c, z) for x, y, z in model.normals]
    out.uvs, out.faces = list(model.uvs), list(model.faces)
    out.face_materials, out.materials = list(model.face_materials), list(model.materials)
    return out


def view_place(variant):
    """Where a view's piece stands, in mesh coordinates: the centre of its 2 x
    2 block of the screen (seen from white's side), or of the board for
    view 0."""
    if variant == 0:
        return (0.0, 0.0, 0.0)
    block_row, block_file = (variant - 1) // 4, (variant - 1) % 4
    return (2 * block_file + 1 - 4.0, 4.0 - (2 * block_row + 1), 0.0)


def piece_picture(row, board_row, models, white, black, background):
    """The piece picture of a perspective set: for each side a band of six
    rows (pawn, rook, knight, bishop, queen, king) of seventeen views."""
    w, h = row["cell"]
    camera = Camera(board_row["view"], board_row["square"])
    band = 6 * h + 12
    picture = np.zeros((2 * band + 1, 17 * (w + 1) + 1, 3))
    picture[:, :] = KEY
    for kind, slot in SLOTS.items():
        model = models[kind]
        if kind == "knight":
            model = turned(model, KNIGHT_TURN)
        for variant in range(17):
            place = view_place(variant)
            bx, by, _ = camera.screen(np.array([place]))
            # The piece stands a quarter of the cell's width above the cell's bottom.
            offset = (w / 2 - bx[0], h - w / 4 - by[0])
            for colour, look in ((0, white), (1, black)):
                target = Target(w, h)
                draw_model(target, camera, model, offset, [look["texture"]], look["shininess"], at=place)
                rgb, coverage = target.resolved(background)
                if coverage[0].any() or coverage[-1].any() or coverage[:, 0].any() or coverage[:, -1].any():
                    raise ValueError("the %s's view %d does not fit a cell of %d x %d" % (kind, variant, w, h))
                cell = np.where((coverage >= 1 / 8)[..., None], rgb, KEY)
                x, y = variant * (w + 1) + 1, (h + 2) * slot + colour * band + 1
                picture[y:y + h, x:x + w] = cell
    return Image.fromarray(np.clip(picture, 0, 255).astype(np.uint8), "RGB")


def preview_of(picture, size=140, background=(58, 64, 72)):
    image = Image.new("RGB", picture.size, background)
    rgb = np.asarray(picture)
    mask = Image.fromarray(((rgb != KEY.astype(np.uint8)).any(axis=-1) * 255).astype(np.uint8), "L")
    image.paste(picture, (0, 0), mask)
    image.thumbnail((size, size), Image.LANCZOS)
    out = Image.new("RGB", (size, size), background)
    out.paste(image, ((size - image.width) // 2, (size - image.height) // 2))
    return out


def piece_preview(picture, row, light, dark):
    """Four pieces (their views off the board) on four squares."""
    w, h = row["cell"]
    size, half = 140, 70
    image = Image.new("RGB", (size, size))
    for i, (x, y) in enumerate(((0, 0), (half, 0), (0, half), (half, half))):
        tile = Image.fromarray(np.clip(light if i in (0, 3) else dark, 0, 255).astype(np.uint8)).resize((half, half))
        image.paste(tile, (x, y))
    rgb = np.asarray(picture)
    band = 6 * h + 12
    for (x, y), (colour, slot) in zip(((0, 0), (half, 0), (0, half), (half, half)), ((1, 5), (1, 2), (0, 4), (0, 1))):
        top = (h + 2) * slot + colour * band + 1
        cell = Image.fromarray(rgb[top:top + h, 1:1 + w].copy())
        mask = Image.fromarray(((rgb[top:top + h, 1:1 + w] != KEY.astype(np.uint8)).any(axis=-1) * 255)
                               .astype(np.uint8), "L")
        scale = half / h
        cell = cell.resize((max(1, int(w * scale)), half), Image.LANCZOS)
        mask = mask.resize(cell.size, Image.LANCZOS)
        image.paste(cell, (x + (half - cell.width) // 2, y), mask)
    return image


def read_rows(sets_path):
    """The "fixed" rows of sets.txt: {"board": {...}, "pieces": {...}} by name."""
    rows = {"board": {}, "pieces": {}}
    with open(sets_path, encoding="utf-8") as source:
        for line in source:
            if line.startswith("#") or not line.strip():
                continue
            kind, *fields = line.rstrip("\n").split("\t")
            values = dict(field.split("=", 1) for field in fields)
            if values.get("class") != "fixed":
                continue
            for key in ("view", "centre", "square", "coordinate_offsets", "light_offset", "cell"):
                if key in values:
                    numbers = [int(v) for v in values[key].split(",")]
                    values[key] = numbers[0] if key == "square" else numbers
            rows[kind][values["name"]] = values
    return rows
