// make_skin: draws the images of the control skin from its readable
// description (skin.txt) into Windows bitmap files, with the skin's palette
// "PAL", and writes the resource script that compiles them into the GUI
// resource module. The print module's certificate backgrounds are drawn
// the same way from their own description (print_module.txt).
//
//   make_skin SKIN_TXT OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/<NAME>.bmp for every image, OUTPUT_FOLDER/pal.bmp
// and OUTPUT_FOLDER/skin.rc. Exits with 1 and a message naming the line for
// a description it cannot draw.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iostream>
#include <map>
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

// ---- Drawing ------------------------------------------------------------

void Bevel(Image& image, Colour light, Colour dark) {
  for (int x = 0; x < image.width; ++x) {
    image.Set(x, 0, light);
    image.Set(x, image.height - 1, dark);
  }
  for (int y = 0; y < image.height; ++y) {
    image.Set(0, y, light);
    image.Set(image.width - 1, y, dark);
  }
}

void Frame(Image& image, Colour edge) { Bevel(image, edge, edge); }

void CheckMark(Image& image, Colour ink) {
  const int w = image.width;
  const int h = image.height;
  for (int step = 0; step < w / 4; ++step) image.Set(w / 4 + step, h / 2 + step, ink);
  for (int step = 0; step <= w / 2; ++step) image.Set(w / 2 + step - 1, h - h / 4 - 1 - step, ink);
}

void Bar(Image& image, Colour ink, bool vertical) {
  for (int offset = 2; offset < (vertical ? image.height : image.width) - 2; ++offset) {
    if (vertical) {
      image.Set(image.width / 2, offset, ink);
    } else {
      image.Set(offset, image.height / 2, ink);
    }
  }
}

// A disc of the colour inside a circle of the image's size shrunk by the
// inset.
void Disc(Image& image, int inset, Colour colour) {
  const double cx = (image.width - 1) / 2.0;
  const double cy = (image.height - 1) / 2.0;
  const double radius = std::min(image.width, image.height) / 2.0 - inset;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) image.Set(x, y, colour);
    }
  }
}

// A triangle pointing in the direction, centred in the image.
void Triangle(Image& image, const std::string& direction, Colour ink) {
  const bool vertical = direction == "up" || direction == "down";
  const int along = vertical ? image.height : image.width;
  const int across = vertical ? image.width : image.height;
  const int size = std::min(along, across) / 3;
  const int start = (along - size) / 2;
  for (int row = 0; row < size; ++row) {
    const bool pointsForward = direction == "down" || direction == "right";
    const int halfWidth = pointsForward ? size - 1 - row : row;
    for (int offset = -halfWidth; offset <= halfWidth; ++offset) {
      const int a = start + row;
      const int b = across / 2 + offset;
      if (vertical) {
        image.Set(b, a, ink);
      } else {
        image.Set(a, b, ink);
      }
    }
  }
}

// ---- The description ----------------------------------------------------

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

std::vector<Colour> ReadColours(const Skin& skin, std::istringstream& words, std::size_t count) {
  std::vector<Colour> colours;
  std::string name;
  while (colours.size() < count && words >> name) colours.push_back(Named(skin, name));
  if (colours.size() != count) throw SkinError("the shape needs " + std::to_string(count) + " colours");
  if (words >> name) throw SkinError("more words than the shape takes: " + name);
  return colours;
}

// A frame of the given thickness inside the rectangle.
void Outline(Image& image, int left, int top, int right, int bottom, int thickness, Colour ink) {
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
  Outline(image, 0, 0, width, height, edge, c[1]);
  Outline(image, 2 * edge, 2 * edge, width - 2 * edge, height - 2 * edge, 1, c[1]);
  int box[4];
  while (words >> box[0]) {
    if (!(words >> box[1] >> box[2] >> box[3])) throw SkinError("a box is LEFT TOP RIGHT BOTTOM");
    if (box[0] < 0 || box[1] < 0 || box[2] > width || box[3] > height || box[0] >= box[2] || box[1] >= box[3]) {
      throw SkinError("a box lies inside the image");
    }
    Outline(image, box[0], box[1], box[2], box[3], 1, c[2]);
  }
  if (!words.eof()) throw SkinError("a box is four numbers");
  return image;
}

Image Draw(const Skin& skin, const std::string& shape, int width, int height, std::istringstream& words) {
  if (shape == "fill") return Image(width, height, ReadColours(skin, words, 1)[0]);
  if (shape == "panels") return Panels(skin, width, height, words);
  if (shape == "checker") {
    const std::vector<Colour> c = ReadColours(skin, words, 2);
    Image image(width, height, c[0]);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if ((x / 2 + y / 2) % 2 != 0) image.Set(x, y, c[1]);
      }
    }
    return image;
  }
  if (shape == "bevel" || shape == "hband" || shape == "vband") {
    const std::vector<Colour> c = ReadColours(skin, words, 3);
    Image image(width, height, c[0]);
    if (shape == "bevel") {
      Bevel(image, c[1], c[2]);
    } else {
      const bool rows = shape == "hband";
      for (int i = 0; i < (rows ? width : height); ++i) {
        image.Set(rows ? i : 0, rows ? 0 : i, c[1]);
        image.Set(rows ? i : width - 1, rows ? height - 1 : i, c[2]);
      }
    }
    return image;
  }
  if (shape == "box" || shape == "ring") {
    const std::vector<Colour> c = ReadColours(skin, words, 2);
    Image image(width, height, c[0]);
    if (shape == "box") {
      Frame(image, c[1]);
    } else {
      Disc(image, 0, c[1]);
      Disc(image, 1, c[0]);
    }
    return image;
  }
  const std::vector<Colour> c = ReadColours(skin, words, 3);
  Image image(width, height, c[0]);
  if (shape == "dot") {
    Disc(image, 0, c[1]);
    Disc(image, 1, c[0]);
    Disc(image, std::min(width, height) / 2 - 2, c[2]);
    return image;
  }
  Frame(image, c[1]);
  if (shape == "check") {
    CheckMark(image, c[2]);
  } else if (shape == "dash" || shape == "minus") {
    Bar(image, c[2], false);
  } else if (shape == "plus") {
    Bar(image, c[2], false);
    Bar(image, c[2], true);
  } else if (shape == "up" || shape == "down" || shape == "left" || shape == "right") {
    Triangle(image, shape, c[2]);
  } else {
    throw SkinError("unknown shape " + shape);
  }
  return image;
}

// The palette: the system colours at both ends, the skin's colours from
// entry 10, and a colour cube in the entries left.
std::vector<Colour> MakePalette(const std::vector<Colour>& skinColours) {
  std::vector<Colour> palette(kPaletteSize, 0);
  for (int i = 0; i < kFirstSkinIndex; ++i) palette[i] = kLowSystemColours[i];
  for (int i = kLastSkinIndex + 1; i < kPaletteSize; ++i) palette[i] = kHighSystemColours[i - kLastSkinIndex - 1];
  int index = kFirstSkinIndex;
  for (Colour colour : skinColours) palette[index++] = colour;
  for (int cube = 0; index <= kLastSkinIndex && cube < 216; ++cube) {
    const Colour r = cube / 36 * 0x33;
    const Colour g = cube / 6 % 6 * 0x33;
    const Colour b = cube % 6 * 0x33;
    palette[index++] = r << 16 | g << 8 | b;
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

std::uint8_t PaletteIndex(const std::vector<Colour>& palette, Colour colour) {
  for (int index = kFirstSkinIndex; index <= kLastSkinIndex; ++index) {
    if (palette[index] == colour) return static_cast<std::uint8_t>(index);
  }
  throw SkinError("an 8-bit image uses a colour outside the palette");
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
