// cursor_tool: draws the game's cursors, animated cursors and icon from the
// readable table of frame/data/cursors/cursors.txt.
//
//   cursor_tool build TABLE OUTPUT_FOLDER
//
// Each line of the table names one file and how to draw it:
//   cur FILE SHAPE [BADGE]          a 32 x 32 cursor (".cur")
//   ani FILE JIFFIES SHAPE [BADGE]  an animated cursor (RIFF "ACON"), its
//                                   frames the shape's animation, each shown
//                                   JIFFIES sixtieths of a second
//   ico FILE SHAPE                  the program's icon, 32 x 32 and 16 x 16
// Shapes: arrow, open, closed, point, cross, busy, move, size, turnlr,
// turnud, tilt, icon. A badge is one capital letter or digit, drawn in a
// small box at the lower right (the set-up tools' pieces).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Held as red, green, blue, alpha; ImageBytes swaps red and blue when writing.
struct Colour {
  std::uint8_t r, g, b, a;
};
// Alpha 0 is what ImageBytes tests to mark a pixel as transparent in the mask.
constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kInk{16, 24, 28, 255};
constexpr Colour kPaper{255, 255, 255, 255};
constexpr Colour kAccent{61, 127, 196, 255};
constexpr Colour kFace{226, 248, 248, 255};
constexpr Colour kEdge{82, 101, 108, 255};

struct Point {
  double x, y;
};

// A square grid of pixels stored row by row, with y growing downwards. Painting replaces a pixel
// outright without blending, so the order of the drawing calls decides what stays visible. Set
// drops points outside the grid, but At does not check, so its callers must stay inside.
class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size), kClear) {}
  int Size() const { return size_; }
  Colour At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * size_ + x)]; }
  void Set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < size_ && y < size_) pixels_[static_cast<std::size_t>(y * size_ + x)] = colour;
  }
  // Fills the polygon (even-odd rule, sampled at pixel centres).
  void Fill(const std::vector<Point>& polygon, Colour colour) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        if (Inside(polygon, x + 0.5, y + 0.5)) Set(x, y, colour);
      }
    }
  }
  // The polygon filled with one colour inside a one-pixel edge of another.
  void Shape(const std::vector<Point>& polygon, Colour fill, Colour edge) {
    // Paints the whole polygon in the edge colour, then a smaller copy over it whose corners have
    // moved 1.3 pixels towards the average corner. For the square from 19 to 29, the corner at 19
    // moves to about 19.92: the pixel centre 19.5 stays edge and 20.5 is filled.
    Fill(polygon, edge);
    std::vector<Point> inner;
    Point centre{0, 0};
    for (const Point& p : polygon) centre = Point{centre.x + p.x / polygon.size(), centre.y + p.y / polygon.size()};
    for (const Point& p : polygon) {
      const double dx = centre.x - p.x, dy = centre.y - p.y, length = std::hypot(dx, dy);
      // A corner lying on the centre has no direction to move in and stays put, which avoids a
      // division by zero.
      inner.push_back(length > 0 ? Point{p.x + 1.3 * dx / length, p.y + 1.3 * dy / length} : p);
    }
    Fill(inner, fill);
  }
  // Right and bottom are outside the result: 19 to 29 covers pixels 19 to 28.
  void Rect(int left, int top, int right, int bottom, Colour fill, Colour edge) {
    Shape({{double(left), double(top)}, {double(right), double(top)}, {double(right), double(bottom)},
           {double(left), double(bottom)}},
          fill, edge);
  }
  void Disc(double cx, double cy, double radius, Colour colour) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) Set(x, y, colour);
      }
    }
  }
  // Paints the pixels whose centres lie within half the width of the segment, which also rounds
  // the ends.
  void Line(Point from, Point to, Colour colour, double width) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        if (DistanceToSegment(Point{x + 0.5, y + 0.5}, from, to) <= width / 2) Set(x, y, colour);
      }
    }
  }

 private:
  static bool Inside(const std::vector<Point>& polygon, double x, double y) {
    bool inside = false;
    // Here j trails i and starts at the last corner, so the closing edge is tested too.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const Point& a = polygon[i];
      const Point& b = polygon[j];
      // Counts the edges crossed by a ray going right from the point; an odd number means inside.
      // The first test skips horizontal edges, so the division never meets a zero, and counts a
      // corner shared by a rising pair of edges only once.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
  }
  static double DistanceToSegment(Point p, Point a, Point b) {
    // This length is squared, which is what the projection below divides by.
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    // Clamping t keeps the nearest point on the segment; a segment of no length uses its start.
    // From (2,16) to (30,16), the pixel centre (0.5,16.5) gives a negative t, hence 0 and a
    // distance of about 1.58, just outside a line of width 3.
    const double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
  }

  int size_;
  std::vector<Colour> pixels_;
};

// A 5 x 7 pixel font of the badge characters ("#" inked, "." clear).
struct Glyph {
  char character;
  // Top row first. Badge reads five characters from each string without checking, so a new glyph
  // must fill all seven rows.
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
};

void Badge(Canvas& canvas, char character) {
  const Glyph* glyph = nullptr;
  for (const Glyph& candidate : kGlyphs) {
    if (candidate.character == character) glyph = &candidate;
  }
  // A character without a glyph leaves the picture unchanged and raises no error.
  if (glyph == nullptr) return;
  // The box covers pixels 19 to 28 with its edge; the glyph takes columns 22 to 26 and rows 21 to
  // 27, so it stays inside the edge.
  canvas.Rect(19, 19, 29, 29, kPaper, kEdge);
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 5; ++column) {
      if (glyph->rows[row][column] == '#') canvas.Set(22 + column, 21 + row, kInk);
    }
  }
}

// The tip at (1,1) is also the hot spot that Draw sets; move both together.
const std::vector<Point> kArrow = {{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}};

void DrawArrow(Canvas& canvas) { canvas.Shape(kArrow, kPaper, kInk); }

// A hand seen from its back: the palm, four fingers (spread when open,
// folded when closed) and the thumb.
void DrawHand(Canvas& canvas, bool open) {
  const int fingerTop = open ? 4 : 11;
  for (int finger = 0; finger < 4; ++finger) {
    const int left = 8 + finger * 4;
    // The two outer fingers start two pixels lower than the inner ones.
    canvas.Rect(left, fingerTop + (finger == 0 || finger == 3 ? 2 : 0), left + 4, 18, kPaper, kInk);
  }
  // Drawn after the fingers to cover their lower ends. It starts at row 14, so closed inner
  // fingers, which start at 11, show only as three-pixel knuckles.
  canvas.Shape({{7, 14}, {24, 14}, {24, 22}, {21, 28}, {11, 28}, {7, 22}}, kPaper, kInk);
  if (open) canvas.Shape({{7, 20}, {2, 13}, {4, 11}, {9, 16}}, kPaper, kInk);
}

void DrawPointingHand(Canvas& canvas) {
  canvas.Rect(9, 1, 14, 16, kPaper, kInk);
  // The first folded finger starts at column 13, the last column of the stretched one, so no gap
  // shows between them.
  for (int finger = 0; finger < 3; ++finger) canvas.Rect(13 + finger * 4, 10, 17 + finger * 4, 17, kPaper, kInk);
  canvas.Shape({{5, 15}, {25, 15}, {25, 23}, {22, 29}, {10, 29}, {5, 21}}, kPaper, kInk);
}

void DrawCross(Canvas& canvas) {
  // The wider, longer light lines go first and leave a rim round the dark ones, so the cross shows
  // on any background. With the lines centred on 16, between two pixel centres, width 1 inks
  // columns 15 and 16, and width 3 lights 14 to 17.
  canvas.Line({16, 2}, {16, 30}, kPaper, 3);
  canvas.Line({2, 16}, {30, 16}, kPaper, 3);
  canvas.Line({16, 3}, {16, 29}, kInk, 1);
  canvas.Line({3, 16}, {29, 16}, kInk, 1);
}

// Eight dots round a circle, the brightest one step further each frame.
void DrawBusy(Canvas& canvas, int frame, int frames) {
  for (int dot = 0; dot < 8; ++dot) {
    const double angle = 2 * kPi * dot / 8;
    // Adding 8 keeps the remainder from going negative. In frame 2 of 8, dot 2 has age 0 and shade
    // 60, dot 1 has age 1 and shade 86, and dot 3 has age 7 and shade 242, the brightest; the next
    // frame moves all this on by one dot.
    const int age = (frame * 8 / frames - dot + 8) % 8;
    const std::uint8_t shade = static_cast<std::uint8_t>(std::min(255, 60 + age * 26));
    const Colour colour{shade, static_cast<std::uint8_t>(std::min(255, shade + 40)), 230, 255};
    // The larger ink disc goes first, leaving a rim about one pixel wide round the coloured one.
    canvas.Disc(16 + 10 * std::cos(angle), 16 + 10 * std::sin(angle), 3.6, kInk);
    canvas.Disc(16 + 10 * std::cos(angle), 16 + 10 * std::sin(angle), 2.6, colour);
  }
}

// A small arrow head at the point, towards the direction (radians).
void Head(Canvas& canvas, Point tip, double direction) {
  // The two back corners lie 5 pixels behind the tip, 0.6 radians to either side of the direction.
  // A tip at (30,6) with direction 0 gets corners near (25.9,8.8) and (25.9,3.2).
  const Point left{tip.x - 5 * std::cos(direction - 0.6), tip.y - 5 * std::sin(direction - 0.6)};
  const Point right{tip.x - 5 * std::cos(direction + 0.6), tip.y - 5 * std::sin(direction + 0.6)};
  canvas.Shape({tip, left, right}, kAccent, kInk);
}

// The board tools: the pointing hand with the tool's arrows beside it,
// moving out and back over the frames.
void DrawTool(Canvas& canvas, const std::string& shape, int frame, int frames) {
  DrawPointingHand(canvas);
  // Half a sine wave: 0 at frame 0, 2 at frame 4 of 8 and about 0.77 at frame 7, so the loop
  // returns to its start without a jump. A still cursor, frame 0 of 1, gets 0.
  const double step = 2.0 * std::sin(kPi * frame / frames);
  if (shape == "move") {
    for (int side = 0; side < 4; ++side) {
      const double angle = kPi / 2 * side;
      Head(canvas, {24 + (4 + step) * std::cos(angle), 7 + (4 + step) * std::sin(angle)}, angle);
    }
  } else if (shape == "size") {
    // As y grows downwards, -kPi / 4 points up and to the right; the two heads move apart as step
    // grows.
    Head(canvas, {29 + step, 2 - step}, -kPi / 4);
    Head(canvas, {19 - step, 12 + step}, 3 * kPi / 4);
  } else if (shape == "turnlr") {
    Head(canvas, {30, 6 + step}, 0);
    Head(canvas, {17, 6 - step}, kPi);
  } else if (shape == "turnud") {
    Head(canvas, {24 + step, 1}, -kPi / 2);
    Head(canvas, {24 - step, 12}, kPi / 2);
  } else {  // tilt: the board's perspective
    // Only the top edge moves, shrinking from 10 pixels to 6 while the bottom stays 14 wide, which
    // makes the board seem to lean back.
    canvas.Shape({{19 + step, 2}, {29 - step, 2}, {31, 11}, {17, 11}}, kFace, kInk);
  }
}

// The program's icon: a rounded tile with a queen's crown.
void DrawIcon(Canvas& canvas) {
  // The coordinates are laid out for 32 pixels and halved for the small icon. Shape's inset of 1.3
  // pixels is not scaled, so outlines look relatively thicker at 16.
  const double scale = canvas.Size() / 32.0;
  auto at = [scale](double x, double y) { return Point{x * scale, y * scale}; };
  canvas.Shape({at(3, 1), at(29, 1), at(31, 3), at(31, 29), at(29, 31), at(3, 31), at(1, 29), at(1, 3)}, kFace, kEdge);
  canvas.Shape({at(7, 24), at(6, 11), at(11, 18), at(16, 8), at(21, 18), at(26, 11), at(25, 24)}, kAccent, kInk);
  canvas.Shape({at(7, 25), at(25, 25), at(25, 28), at(7, 28)}, kAccent, kInk);
  // One disc sits just above each of the crown's three points, the middle one higher.
  for (double x : {6.0, 16.0, 26.0}) canvas.Disc((x + 0.0) * scale, (x == 16.0 ? 7.0 : 10.0) * scale, 1.8 * scale, kInk);
}

// The hot spot is in canvas pixels, counted from the top left.
struct Drawing {
  Canvas canvas;
  int hotX, hotY;
};

// Draws one 32 x 32 frame and picks the hot spot that belongs to the shape. An unknown or empty
// shape throws; so does "icon", which Build draws by another path. The frame count must not be 0,
// since the animated shapes divide by it.
Drawing Draw(const std::string& shape, const std::string& badge, int frame, int frames) {
  Drawing drawing{Canvas(32), 0, 0};
  Canvas& canvas = drawing.canvas;
  if (shape == "arrow") {
    DrawArrow(canvas);
    drawing.hotX = drawing.hotY = 1;
  } else if (shape == "open" || shape == "closed") {
    DrawHand(canvas, shape == "open");
    drawing.hotX = drawing.hotY = 16;
  } else if (shape == "point") {
    DrawPointingHand(canvas);
    drawing.hotX = 11;
    drawing.hotY = 1;
  } else if (shape == "cross") {
    DrawCross(canvas);
    drawing.hotX = drawing.hotY = 16;
  } else if (shape == "busy") {
    DrawBusy(canvas, frame, frames);
    drawing.hotX = drawing.hotY = 16;
  } else if (shape == "move" || shape == "size" || shape == "turnlr" || shape == "turnud" || shape == "tilt") {
    DrawTool(canvas, shape, frame, frames);
    drawing.hotX = 11;
    drawing.hotY = 1;
  } else {
    throw std::runtime_error("unknown shape " + shape);
  }
  // The badge goes on last, over the shape, and only its first character counts.
  if (!badge.empty()) Badge(canvas, badge[0]);
  return drawing;
}

// ---- Writing -------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Low byte first, whatever the host's byte order: 0x1234 is written as 34 12. Higher bits are
// dropped.
void Put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
// Copies exactly four characters and no terminator, so the tag must have at least four.
void PutTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The image of one directory entry: a 40-byte header with twice the height,
// 32-bit rows bottom-up, then the 1-bit transparency mask.
Bytes ImageBytes(const Canvas& canvas) {
  const int size = canvas.Size();
  // Mask rows are padded to whole groups of 4 bytes: 32 pixels need 4 bytes, and 16 pixels need 2
  // but also take 4.
  const int maskRow = ((size + 31) / 32) * 4;
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  // Size of the colours and the mask together, without the header: 4096 + 128 = 4224 at 32 pixels.
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Colour c = canvas.At(x, y);
      // The file format wants blue first, with alpha last.
      out.insert(out.end(), {c.b, c.g, c.r, c.a});
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(maskRow), 0);
    for (int x = 0; x < size; ++x) {
      // A set bit means transparent, and the leftmost pixel is the highest bit: x = 10 sets 0x20
      // in byte 1.
      if (canvas.At(x, y).a == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// An icon directory file (type 1 icon, 2 cursor) of the images.
Bytes DirectoryFile(int type, const std::vector<const Canvas*>& images, int hotX, int hotY) {
  Bytes out;
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(type));
  Put16(out, static_cast<unsigned>(images.size()));
  std::vector<Bytes> data;
  for (const Canvas* image : images) data.push_back(ImageBytes(*image));
  // The images follow the 6-byte header and the 16-byte entries. With two images the first starts
  // at 38 and, being 40 + 4224 = 4264 bytes long, puts the second at 4302.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i]->Size();
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(0);
    out.push_back(0);
    // These two fields depend on the type: the hot spot for a cursor, the colour planes and bits
    // per pixel for an icon.
    Put16(out, type == 2 ? static_cast<unsigned>(hotX) : 1);
    Put16(out, type == 2 ? static_cast<unsigned>(hotY) : 32);
    Put32(out, static_cast<std::uint32_t>(data[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(data[i].size());
  }
  for (const Bytes& image : data) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// The stored size leaves out the padding byte that keeps the next chunk at an even offset: a
// 5-byte body records 5 but takes 8 + 5 + 1 = 14 bytes.
void PutChunk(Bytes& out, const char* tag, const Bytes& body) {
  PutTag(out, tag);
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) out.push_back(0);
}

constexpr int kAnimationFrames = 8;
constexpr std::uint32_t kAnimationIsIcons = 1;

Bytes AnimatedFile(const std::string& shape, const std::string& badge, std::uint32_t jiffies) {
  Bytes header;
  // The header's own size, nine 32-bit fields; it must change if a field is added or removed.
  Put32(header, 36);
  Put32(header, kAnimationFrames);
  Put32(header, kAnimationFrames);
  // Width, height, bit count and planes stay 0, because each frame is a complete cursor file with
  // its own.
  for (int i = 0; i < 4; ++i) Put32(header, 0);
  Put32(header, jiffies);
  Put32(header, kAnimationIsIcons);
  Bytes frames;
  // The list type is part of the LIST body and so counts towards its size, as "ACON" does within
  // RIFF.
  PutTag(frames, "fram");
  for (int frame = 0; frame < kAnimationFrames; ++frame) {
    const Drawing drawing = Draw(shape, badge, frame, kAnimationFrames);
    PutChunk(frames, "icon", DirectoryFile(2, {&drawing.canvas}, drawing.hotX, drawing.hotY));
  }
  Bytes body;
  PutTag(body, "ACON");
  PutChunk(body, "anih", header);
  PutChunk(body, "LIST", frames);
  Bytes out;
  PutChunk(out, "RIFF", body);
  return out;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One test after writing catches a failed open as well, since the stream stays in its failed
  // state.
  if (!file) throw std::runtime_error("cannot write " + path);
}

// Handles the table line by line and stops with an exception at the first bad one; files written
// before it remain. The output folder is not created here.
void Build(const std::string& table, const std::string& folder) {
  std::ifstream input(table);
  if (!input) throw std::runtime_error("cannot read " + table);
  std::string line;
  while (std::getline(input, line)) {
    std::istringstream fields(line);
    std::string kind, name;
    // Skips blank lines and those whose first word begins with "#".
    if (!(fields >> kind) || kind[0] == '#') continue;
    fields >> name;
    const std::string path = folder + "/" + name;
    if (kind == "cur") {
      std::string shape, badge;
      // A missing badge leaves the string empty, which Draw takes as no badge.
      fields >> shape >> badge;
      const Drawing drawing = Draw(shape, badge, 0, 1);
      Write(path, DirectoryFile(2, {&drawing.canvas}, drawing.hotX, drawing.hotY));
    } else if (kind == "ani") {
      std::uint32_t jiffies = 0;
      std::string shape, badge;
      // If JIFFIES is not a number, the reads after it fail too, so the shape stays empty and Draw
      // throws.
      fields >> jiffies >> shape >> badge;
      Write(path, AnimatedFile(shape, badge, jiffies));
    } else if (kind == "ico") {
      // The shape column is not read for an icon. Both sizes are drawn afresh rather than scaled
      // down from one picture.
      Canvas large(32), small(16);
      DrawIcon(large);
      DrawIcon(small);
      Write(path, DirectoryFile(1, {&large, &small}, 0, 0));
    } else {
      throw std::runtime_error("unknown line: " + line);
    }
  }
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when the build throws, after printing the reason, and 0 on
// success.
int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "build") {
    std::fprintf(stderr, "usage: cursor_tool build TABLE OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    Build(argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cursor_tool: %s\n", error.what());
    return 1;
  }
  return 0;
}
