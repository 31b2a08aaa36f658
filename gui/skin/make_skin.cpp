// make_skin: draws the images of the control skin from their readable
// vector description (skin.txt) with cairo: anti-aliased edges, gentle
// gradients and rounded corners, written as Windows bitmap files with the
// skin's palette "PAL", and writes the resource script that compiles them
// into the GUI resource module. The print module's certificate backgrounds
// are drawn the same way from their own description (print_module.txt).
//
//   make_skin SKIN_TXT OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/<NAME>.bmp for every image, OUTPUT_FOLDER/pal.bmp
// and OUTPUT_FOLDER/skin.rc. Exits with 1 and a message naming the line for
// a description it cannot draw.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RegularFiles.h"

namespace {

using Colour = std::uint32_t;  // 0xRRGGBB

constexpr int kPaletteSize = 256;
constexpr int kFirstSkinIndex = 10;  // entries 0-9 and 246-255 are the system's
constexpr int kLastSkinIndex = 245;
constexpr int kLargestSide = 1024;
// Entries kept for the grey ramp at the end of the skin's part of the
// palette, after the named colours and their blends.
constexpr int kGreyRampEntries = 32;

// The system colours at both ends of the palette.
const Colour kLowSystemColours[kFirstSkinIndex] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                   0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
const Colour kHighSystemColours[kPaletteSize - kLastSkinIndex - 1] = {
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // rows from the top

  Image(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  void Set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = colour;
  }
  Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct SkinError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int Channel(Colour colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }

// The colour a fraction t of the way from a to b.
Colour Mix(Colour a, Colour b, double t) {
  Colour mixed = 0;
  for (int shift : {16, 8, 0}) {
    const double value = Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t;
    mixed |= static_cast<Colour>(std::lround(value)) << shift;
  }
  return mixed;
}

// ---- Vector drawing -------------------------------------------------------

// A cairo image surface the size of the image, cleared to a colour.
class Canvas {
 public:
  Canvas(int width, int height, Colour back)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy) {
    Paint(back);
    cairo_paint(cr_.get());
  }
  cairo_t* cr() const { return cr_.get(); }
  void Paint(Colour colour) const {
    cairo_set_source_rgb(cr(), Channel(colour, 16) / 255.0, Channel(colour, 8) / 255.0, Channel(colour, 0) / 255.0);
  }
  Image ToImage() const {
    cairo_surface_flush(surface_.get());
    const int width = cairo_image_surface_get_width(surface_.get());
    const int height = cairo_image_surface_get_height(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < width; ++x) image.Set(x, y, row[x] & 0xFFFFFF);
    }
    return image;
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
};

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  radius = std::min({radius, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Fills the current path with a linear gradient from `from` to `to`
// between the two points, keeping the path.
void FillGradient(const Canvas& canvas, double x0, double y0, double x1, double y1, Colour from, Colour to) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (const auto& [offset, colour] : {std::pair{0.0, from}, std::pair{1.0, to}}) {
    cairo_pattern_add_color_stop_rgb(gradient, offset, Channel(colour, 16) / 255.0, Channel(colour, 8) / 255.0,
                                     Channel(colour, 0) / 255.0);
  }
  cairo_set_source(canvas.cr(), gradient);
  cairo_fill_preserve(canvas.cr());
  cairo_pattern_destroy(gradient);
}

// A rounded shape with a gradient face and a one-pixel edge, the corners
// outside it in the background colour. The shape's box may reach past the
// image: pieces of a longer control are drawn as parts of one shape.
struct Face {
  Colour top, bottom, edge;
};

void DrawRoundedFace(const Canvas& canvas, double x, double y, double w, double h, double radius, const Face& face,
                     bool acrossIsVertical) {
  cairo_t* cr = canvas.cr();
  RoundedRectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  if (acrossIsVertical) {
    FillGradient(canvas, 0, y, 0, y + h, face.top, face.bottom);
  } else {
    FillGradient(canvas, x, 0, x + w, 0, face.top, face.bottom);
  }
  canvas.Paint(face.edge);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// ---- Glyphs ---------------------------------------------------------------

// The glyphs a user knows from other programs, drawn in the ink inside a
// square of side `side` centred on (cx, cy).
void Triangle(cairo_t* cr, double cx, double cy, double side, const std::string& direction) {
  const double half = side * 0.26;
  const double depth = side * 0.15;
  const double points[4][6] = {{-half, depth, half, depth, 0, -depth},   // up
                               {-half, -depth, half, -depth, 0, depth},  // down
                               {depth, -half, depth, half, -depth, 0},   // left
                               {-depth, -half, -depth, half, depth, 0}};  // right
  const int which = direction == "up" ? 0 : direction == "down" ? 1 : direction == "left" ? 2 : 3;
  const double* p = points[which];
  cairo_move_to(cr, cx + p[0], cy + p[1]);
  cairo_line_to(cr, cx + p[2], cy + p[3]);
  cairo_line_to(cr, cx + p[4], cy + p[5]);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A line snapped to the pixel grid so that thin strokes stay sharp.
void StraightLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  const double offset = std::fmod(width, 2.0) == 1.0 ? 0.5 : 0.0;
  if (y0 == y1) {
    y0 = y1 = std::floor(y0) + offset;
  } else {
    x0 = x1 = std::floor(x0) + offset;
  }
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void Outline(cairo_t* cr, double left, double top, double right, double bottom, double titleBar) {
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, left, top, right - left, titleBar);
  cairo_fill(cr);
}

void HelpMark(cairo_t* cr, double cx, double cy, double side) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, side * 0.8);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, "?", &extents);
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, "?");
}

void Glyph(const Canvas& canvas, const std::string& glyph, double width, double height, Colour ink) {
  cairo_t* cr = canvas.cr();
  canvas.Paint(ink);
  const double side = std::min(width, height);
  const double cx = width / 2;
  const double cy = height / 2;
  const double stroke = std::max(1.0, std::round(side / 8));
  // The pixel at the centre and the reach of the straight glyphs from it,
  // so that a plus in an odd-sized box is symmetric.
  const int middleX = (static_cast<int>(width) - 1) / 2;
  const int middleY = (static_cast<int>(height) - 1) / 2;
  const int reach = std::max(2, static_cast<int>(std::lround(side * 0.28)));
  const int left = middleX - reach;
  const int right = middleX + reach;
  const int top = middleY - reach;
  const int bottom = middleY + reach;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (glyph == "none") return;
  if (glyph == "up" || glyph == "down" || glyph == "left" || glyph == "right") {
    Triangle(cr, cx, cy, side, glyph);
  } else if (glyph == "plus" || glyph == "minus" || glyph == "dash") {
    StraightLine(cr, left, middleY, right + 1, middleY, stroke);
    if (glyph == "plus") StraightLine(cr, middleX, top, middleX, bottom + 1, stroke);
  } else if (glyph == "cross") {
    const double arm = side * 0.24;
    cairo_set_line_width(cr, side / 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    cairo_stroke(cr);
  } else if (glyph == "maximise") {
    Outline(cr, left, top, right + 1, bottom + 1, 2);
  } else if (glyph == "minimise") {
    cairo_rectangle(cr, left, bottom - 2, right + 1 - left, 2);
    cairo_fill(cr);
  } else if (glyph == "restore") {
    // The window behind shows its title bar and right edge above and
    // beside the window in front.
    const int step = std::max(2, (right - left) / 3);
    cairo_rectangle(cr, left + step, top, right + 1 - left - step, 2);
    cairo_fill(cr);
    StraightLine(cr, right, top, right, bottom + 1 - step, 1);
    Outline(cr, left, top + step, right + 1 - step, bottom + 1, 2);
  } else if (glyph == "help") {
    HelpMark(cr, cx, cy, side);
  } else if (glyph == "menu") {
    for (int line = -1; line <= 1; ++line) {
      StraightLine(cr, left + 1, middleY + line * 3, right, middleY + line * 3, 1);
    }
  } else if (glyph == "check") {
    cairo_set_line_width(cr, std::max(1.6, side / 7));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - side * 0.28, cy + side * 0.02);
    cairo_line_to(cr, cx - side * 0.08, cy + side * 0.22);
    cairo_line_to(cr, cx + side * 0.28, cy - side * 0.22);
    cairo_stroke(cr);
  } else if (glyph == "dot") {
    cairo_arc(cr, cx, cy, side * 0.2, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    throw SkinError("unknown glyph " + glyph);
  }
}

// ---- The description ------------------------------------------------------

struct Skin {
  std::map<std::string, Colour> colours;
  std::vector<Colour> palette;  // 256 entries
  std::vector<std::pair<int, std::string>> images;  // id, file name
};

Colour ParseHex(const std::string& text) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw SkinError("a colour is six hexadecimal digits RRGGBB: " + text);
  }
  return static_cast<Colour>(std::stoul(text, nullptr, 16));
}

Colour Named(const Skin& skin, const std::string& name) {
  const auto found = skin.colours.find(name);
  if (found == skin.colours.end()) throw SkinError("unknown colour " + name);
  return found->second;
}

std::string Word(std::istringstream& words, const char* what) {
  std::string word;
  if (!(words >> word)) throw SkinError(std::string("the shape needs ") + what);
  return word;
}

std::vector<Colour> ReadColours(const Skin& skin, std::istringstream& words, std::size_t count) {
  std::vector<Colour> colours;
  std::string name;
  while (colours.size() < count && words >> name) colours.push_back(Named(skin, name));
  if (colours.size() != count) throw SkinError("the shape needs " + std::to_string(count) + " colours");
  if (words >> name) throw SkinError("more words than the shape takes: " + name);
  return colours;
}

// A frame of the given thickness inside the rectangle.
void Frame(Image& image, int left, int top, int right, int bottom, int thickness, Colour ink) {
  for (int t = 0; t < thickness; ++t) {
    for (int x = left + t; x < right - t; ++x) {
      image.Set(x, top + t, ink);
      image.Set(x, bottom - 1 - t, ink);
    }
    for (int y = top + t; y < bottom - t; ++y) {
      image.Set(left + t, y, ink);
      image.Set(right - 1 - t, y, ink);
    }
  }
}

// A sheet in FACE with a double EDGE border and thin INK boxes at the
// rectangles that follow the colours (LEFT TOP RIGHT BOTTOM each).
Image Panels(const Skin& skin, int width, int height, std::istringstream& words) {
  std::vector<Colour> c;
  std::string word;
  for (int i = 0; i < 3 && words >> word; ++i) c.push_back(Named(skin, word));
  if (c.size() != 3) throw SkinError("the shape needs 3 colours");
  Image image(width, height, c[0]);
  const int edge = std::max(1, std::min(width, height) / 60);
  Frame(image, 0, 0, width, height, edge, c[1]);
  Frame(image, 2 * edge, 2 * edge, width - 2 * edge, height - 2 * edge, 1, c[1]);
  int box[4];
  while (words >> box[0]) {
    if (!(words >> box[1] >> box[2] >> box[3])) throw SkinError("a box is LEFT TOP RIGHT BOTTOM");
    if (box[0] < 0 || box[1] < 0 || box[2] > width || box[3] > height || box[0] >= box[2] || box[1] >= box[3]) {
      throw SkinError("a box lies inside the image");
    }
    Frame(image, box[0], box[1], box[2], box[3], 1, c[2]);
  }
  if (!words.eof()) throw SkinError("a box is four numbers");
  return image;
}

// A light first row or column and a dark last one on the face: the sharp
// one-pixel lines of sunken borders and separators.
Image Band(bool rows, int width, int height, const std::vector<Colour>& c) {
  Image image(width, height, c[0]);
  for (int i = 0; i < (rows ? width : height); ++i) {
    image.Set(rows ? i : 0, rows ? 0 : i, c[1]);
    image.Set(rows ? i : width - 1, rows ? height - 1 : i, c[2]);
  }
  return image;
}

// An etched line across the middle: a dark row above a light one.
Image Rule(int width, int height, const std::vector<Colour>& c) {
  Image image(width, height, c[0]);
  for (int x = 0; x < width; ++x) {
    image.Set(x, height / 2 - 1, c[1]);
    image.Set(x, height / 2, c[2]);
  }
  return image;
}

// A corner of a frame: FILL with the EDGE line along its two outer sides.
Image Corner(const std::string& where, int width, int height, const std::vector<Colour>& c) {
  if (where != "tl" && where != "tr" && where != "bl" && where != "br") throw SkinError("a corner is tl, tr, bl or br");
  Image image(width, height, c[0]);
  const int row = where[0] == 't' ? 0 : height - 1;
  const int column = where[1] == 'l' ? 0 : width - 1;
  for (int x = 0; x < width; ++x) image.Set(x, row, c[1]);
  for (int y = 0; y < height; ++y) image.Set(column, y, c[1]);
  return image;
}

// One piece of a rounded control laid from pieces along an axis: AXIS h
// lays them left to right, v top to bottom; PART first, middle, last or
// whole says which part of the shape the piece shows.
Image Piece(const Skin& skin, int width, int height, std::istringstream& words) {
  const std::string axis = Word(words, "an axis h or v");
  const std::string part = Word(words, "a part first, middle, last or whole");
  const double radius = std::stod(Word(words, "a corner radius"));
  if (axis != "h" && axis != "v") throw SkinError("the axis is h or v");
  if (part != "first" && part != "middle" && part != "last" && part != "whole") {
    throw SkinError("the part is first, middle, last or whole");
  }
  const std::vector<Colour> c = ReadColours(skin, words, 4);  // top, bottom, edge, back
  const Canvas canvas(width, height, c[3]);
  const bool horizontal = axis == "h";
  const double along = horizontal ? width : height;
  const double before = part == "first" || part == "whole" ? 0 : radius + 2;
  const double after = part == "last" || part == "whole" ? 0 : radius + 2;
  const double start = -before;
  const double length = along + before + after;
  if (horizontal) {
    DrawRoundedFace(canvas, start, 0, length, height, radius, {c[0], c[1], c[2]}, true);
  } else {
    DrawRoundedFace(canvas, 0, start, width, length, radius, {c[0], c[1], c[2]}, false);
  }
  return canvas.ToImage();
}

// A rounded button with a gradient face and a glyph:
// GLYPH TOP BOTTOM EDGE BACK INK.
Image Button(const Skin& skin, int width, int height, std::istringstream& words) {
  const std::string glyph = Word(words, "a glyph");
  const std::vector<Colour> c = ReadColours(skin, words, 5);
  const Canvas canvas(width, height, c[3]);
  const double radius = std::clamp(std::min(width, height) / 5.0, 1.5, 4.0);
  DrawRoundedFace(canvas, 0, 0, width, height, radius, {c[0], c[1], c[2]}, true);
  cairo_new_path(canvas.cr());
  Glyph(canvas, glyph, width, height, c[4]);
  return canvas.ToImage();
}

// A check box (box) or radio button (ring) with its mark:
// TOP BOTTOM EDGE BACK MARK INK.
Image Toggle(const Skin& skin, bool round, int width, int height, std::istringstream& words) {
  std::vector<Colour> c;
  for (int i = 0; i < 4; ++i) c.push_back(Named(skin, Word(words, "4 colours")));
  const std::string mark = Word(words, "a mark");
  c.push_back(ReadColours(skin, words, 1)[0]);
  const Canvas canvas(width, height, c[3]);
  cairo_t* cr = canvas.cr();
  if (round) {
    cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 2.0 - 0.5, 0, 2 * M_PI);
    FillGradient(canvas, 0, 0, 0, height, c[0], c[1]);
    canvas.Paint(c[2]);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  } else {
    DrawRoundedFace(canvas, 0, 0, width, height, 2.5, {c[0], c[1], c[2]}, true);
  }
  cairo_new_path(cr);
  Glyph(canvas, mark, width, height, c[4]);
  return canvas.ToImage();
}

Image Draw(const Skin& skin, const std::string& shape, int width, int height, std::istringstream& words) {
  if (shape == "fill") return Image(width, height, ReadColours(skin, words, 1)[0]);
  if (shape == "panels") return Panels(skin, width, height, words);
  if (shape == "hband" || shape == "vband") return Band(shape == "hband", width, height, ReadColours(skin, words, 3));
  if (shape == "rule") return Rule(width, height, ReadColours(skin, words, 3));
  if (shape == "corner") {
    const std::string where = Word(words, "a corner tl, tr, bl or br");
    return Corner(where, width, height, ReadColours(skin, words, 2));
  }
  if (shape == "vgrad" || shape == "hgrad") {
    const std::vector<Colour> c = ReadColours(skin, words, 2);
    const Canvas canvas(width, height, c[0]);
    cairo_rectangle(canvas.cr(), 0, 0, width, height);
    if (shape == "vgrad") {
      FillGradient(canvas, 0, 0, 0, height, c[0], c[1]);
    } else {
      FillGradient(canvas, 0, 0, width, 0, c[0], c[1]);
    }
    return canvas.ToImage();
  }
  if (shape == "piece") return Piece(skin, width, height, words);
  if (shape == "button") return Button(skin, width, height, words);
  if (shape == "box" || shape == "ring") return Toggle(skin, shape == "ring", width, height, words);
  if (shape == "mark") {
    const std::string glyph = Word(words, "a glyph");
    const std::vector<Colour> c = ReadColours(skin, words, 2);  // back, ink
    const Canvas canvas(width, height, c[0]);
    Glyph(canvas, glyph, width, height, c[1]);
    return canvas.ToImage();
  }
  throw SkinError("unknown shape " + shape);
}

// The palette: the system colours at both ends; from entry 10 the skin's
// named colours, then the colour half-way between each two of them (where
// anti-aliased edges and gradients fall), then a grey ramp.
std::vector<Colour> MakePalette(const std::vector<Colour>& skinColours) {
  std::vector<Colour> palette(kPaletteSize, 0);
  for (int i = 0; i < kFirstSkinIndex; ++i) palette[i] = kLowSystemColours[i];
  for (int i = kLastSkinIndex + 1; i < kPaletteSize; ++i) palette[i] = kHighSystemColours[i - kLastSkinIndex - 1];
  std::vector<Colour> derived;
  auto add = [&derived](Colour colour) {
    if (std::find(derived.begin(), derived.end(), colour) == derived.end()) derived.push_back(colour);
  };
  for (Colour colour : skinColours) add(colour);
  constexpr std::size_t kBlendRoom = kLastSkinIndex - kFirstSkinIndex + 1 - kGreyRampEntries;
  for (std::size_t a = 0; a < skinColours.size(); ++a) {
    for (std::size_t b = a + 1; b < skinColours.size() && derived.size() < kBlendRoom; ++b) {
      add(Mix(skinColours[a], skinColours[b], 0.5));
    }
  }
  for (int step = 0; step < kGreyRampEntries; ++step) {
    const Colour grey = static_cast<Colour>(std::lround(step * 255.0 / (kGreyRampEntries - 1)));
    add(grey << 16 | grey << 8 | grey);
  }
  int index = kFirstSkinIndex;
  for (Colour colour : derived) {
    if (index > kLastSkinIndex) break;
    palette[index++] = colour;
  }
  return palette;
}

// ---- Bitmap files --------------------------------------------------------

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The skin's palette entry nearest to the colour: the named colours land
// on themselves, anti-aliased edges on their blends.
std::uint8_t PaletteIndex(const std::vector<Colour>& palette, Colour colour) {
  int best = kFirstSkinIndex;
  int bestDistance = -1;
  for (int index = kFirstSkinIndex; index <= kLastSkinIndex; ++index) {
    int distance = 0;
    for (int shift : {16, 8, 0}) {
      const int step = Channel(palette[index], shift) - Channel(colour, shift);
      distance += step * step;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// A Windows bitmap file: file header, 40-byte information header, the
// palette for 8 bits, rows bottom-up padded to 4 bytes (blue, green, red).
std::string BitmapFile(const Image& image, int depth, const std::vector<Colour>& palette) {
  const std::uint32_t stride = ((static_cast<std::uint32_t>(depth) * image.width + 31) / 32) * 4;
  const std::uint32_t tableSize = depth == 8 ? kPaletteSize * 4 : 0;
  const std::uint32_t pixelOffset = 14 + 40 + tableSize;
  const std::uint32_t imageSize = stride * image.height;
  std::string out;
  out += "BM";
  Put32(out, pixelOffset + imageSize);
  Put32(out, 0);
  Put32(out, pixelOffset);
  for (std::uint32_t field : {40u, static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)}) {
    Put32(out, field);
  }
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(depth));
  for (std::uint32_t field : {0u, imageSize, 2835u, 2835u, depth == 8 ? 256u : 0u, 0u}) Put32(out, field);
  if (depth == 8) {
    for (Colour colour : palette) Put32(out, colour);  // blue, green, red, 0
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) {
      const Colour colour = image.At(x, y);
      if (depth == 8) {
        row.push_back(static_cast<char>(PaletteIndex(palette, colour)));
      } else {
        row.push_back(static_cast<char>(colour & 0xFF));
        row.push_back(static_cast<char>(colour >> 8 & 0xFF));
        row.push_back(static_cast<char>(colour >> 16 & 0xFF));
      }
    }
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

// Writes through a temporary file in the same folder renamed over the old.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  if (saveFileAtomically(path.c_str(), bytes.data(), bytes.size()) != FileSave::kSaved)
    throw SkinError("cannot write " + path.string());
}

// A palette picture: 16 x 16 pixels, each the index of its place.
std::string PaletteFile(const std::vector<Colour>& palette) {
  std::string out = BitmapFile(Image(16, 16, palette[kFirstSkinIndex]), 8, palette);
  // Every entry of the palette, not only the skin's, appears in the picture.
  const std::size_t pixels = out.size() - 16 * 16;
  for (int index = 0; index < kPaletteSize; ++index) {
    const int row = 15 - index / 16;  // bottom-up rows
    out[pixels + static_cast<std::size_t>(row) * 16 + index % 16] = static_cast<char>(index);
  }
  return out;
}

void ReadImageLine(Skin& skin, std::istringstream& words, const std::string& first,
                   std::vector<std::pair<std::string, std::string>>& pending) {
  int width = 0;
  int height = 0;
  int depth = 0;
  std::string name;
  std::string shape;
  if (!(words >> name >> width >> height >> depth >> shape)) throw SkinError("an image line is ID NAME W H DEPTH SHAPE ...");
  if (first.size() > 5 || first.find_first_not_of("0123456789") != std::string::npos) {
    throw SkinError("a line starts with colour, # or an image id: " + first);
  }
  const int id = std::stoi(first);
  if (id < 1 || id > 0xFFFF) throw SkinError("an image id lies in 1-65535");
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) throw SkinError("an image side lies in 1-1024");
  if (depth != 8 && depth != 24) throw SkinError("the depth is 8 or 24");
  for (const auto& [known, file] : skin.images) {
    if (known == id) throw SkinError("the id " + first + " is given twice");
  }
  const Image image = Draw(skin, shape, width, height, words);
  const std::string file = name + ".bmp";
  skin.images.emplace_back(id, file);
  pending.emplace_back(file, BitmapFile(image, depth, skin.palette));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_skin SKIN_TXT OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_skin: cannot read " << argv[1] << "\n";
    return 1;
  }
  Skin skin;
  std::vector<Colour> skinColours;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      std::istringstream words(line);
      std::string first;
      if (!(words >> first) || first[0] == '#') continue;
      if (first == "colour") {
        std::string name;
        std::string hex;
        if (!(words >> name >> hex)) throw SkinError("a colour line is: colour NAME RRGGBB");
        if (!skin.images.empty()) throw SkinError("colours come before the images");
        if (skinColours.size() > kLastSkinIndex - kFirstSkinIndex) throw SkinError("too many colours");
        skin.colours[name] = ParseHex(hex);
        skinColours.push_back(skin.colours[name]);
        continue;
      }
      if (skin.palette.empty()) skin.palette = MakePalette(skinColours);
      ReadImageLine(skin, words, first, files);
    }
    if (skin.palette.empty()) skin.palette = MakePalette(skinColours);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteFile(folder / name, bytes);
    WriteFile(folder / "pal.bmp", PaletteFile(skin.palette));
    std::string script = "// The control skin, written by make_skin from skin.txt.\n";
    script += "PAL BITMAP \"pal.bmp\"\n";
    for (const auto& [id, file] : skin.images) script += std::to_string(id) + " BITMAP \"" + file + "\"\n";
    WriteFile(folder / "skin.rc", script);
  } catch (const std::exception& error) {
    std::cerr << argv[1] << ":" << number << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
