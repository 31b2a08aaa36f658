// Bitmap files read into packed DIBs, checked pixel by pixel against
// ImageMagick, which writes the fixtures and reads them back as the
// referee.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "CFile.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "dib.h"
#include "dib_file_reader.h"
#include "dib_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using dibtest::Dib;
using Rgb = std::array<int, 3>;

// Owns a fresh folder for one test and deletes it, with whatever the test wrote there, when it
// goes out of scope. Tests write through posix() paths and give the reader hfs() paths to the same
// files.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "dib-files-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer. On
    // failure path_ stays empty, and the destructor then runs no rm at all.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  // A copy would hold the same path, and the first of the two to be destroyed would delete the
  // folder under the other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string posix(const std::string& name) const { return path_ + "/" + name; }
  // The folder as the file calls name it (an HFS path ending with ":").
  std::string hfsFolder() const {
    // CFile takes the POSIX path and hands it back in HFS form. hfs() appends a bare file name to
    // the result, so it depends on the trailing ":".
    return CFile(CString(path_.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle)
        .GetFullPath(kCFURLHFSPathStyle)
        .GetUTF8();
  }
  std::string hfs(const std::string& name) const { return hfsFolder() + name; }

 private:
  std::string path_;
};

Bytes readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, so callers check the size or contents
  // before they index into it.
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  // Truncating matters when a name is written twice, as bare.dib is: no tail of a longer earlier
  // file may remain.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t little32(const Bytes& bytes, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more moved up
  // 24 bits does not fit a signed int. The caller makes sure that at + 3 lies inside the vector.
  // Bytes 36 04 00 00 (hex) give 0x436, which is 1078.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void putLittle32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  // Lowest byte first, whatever the byte order of the machine. The four bytes must already exist,
  // since nothing is appended. Negative heights come in cast to unsigned: -2 is stored as FE FF FF
  // FF.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putLittle16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// Collects what the command prints on standard output. fgets hands over at most 511 characters at
// a time, and appending joins the pieces of longer lines again. A pipe that does not open gives an
// empty string, and the exit status is not reported, so callers judge by the output.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  ::pclose(pipe);
  return output;
}

using Pixels = std::vector<std::vector<Rgb>>;  // rows from the top

// ImageMagick's reading of the files, all in one run: the colour of each
// pixel of each file.
std::vector<Pixels> referencePixels(const std::vector<std::string>& paths) {
  std::string command = "convert";
  for (const std::string& path : paths) command += " '" + path + "'";
  // The txt: format prints a heading line for each image and then a line for each pixel. Depth 8
  // puts the channels in 0 to 255, and messages on standard error are dropped so that they do not
  // mix with the pixels.
  std::istringstream lines(run(command + " -depth 8 txt:- 2>/dev/null"));
  std::vector<Pixels> files;
  std::string line;
  while (std::getline(lines, line)) {
    int width, height, x, y, r, g, b;
    if (std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d", &width, &height) == 2) {
      // A heading starts the next file. Its pixels begin as -1, which no real channel can equal,
      // so a pixel that ImageMagick does not list fails the comparison instead of passing as
      // black.
      files.emplace_back(height, std::vector<Rgb>(width, Rgb{-1, -1, -1}));
    } else if (!files.empty() && std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) == 5 &&
               y < static_cast<int>(files.back().size()) && x < static_cast<int>(files.back()[y].size())) {
      // The pattern stops after the third channel without asking for a closing bracket, so lines
      // with an alpha value match as well and the alpha is ignored.
      files.back()[y][x] = Rgb{r, g, b};
    }
  }
  return files;
}

// The colour-table index of a pixel of a DIB of at most 8 bits, counting
// rows from the top and the pixels of a byte from its high bits.
unsigned int indexAt(BITMAPINFOHEADER* dib, int x, int y) {
  const unsigned int bits = dib->biBitCount;
  // Rows are stored from the bottom up: in a picture 5 high, y = 0 is stored row 4.
  const std::uint8_t* row = dibPixelBase(dib) + (dib->biHeight - 1 - y) * dibRowStride(bits, dib->biWidth);
  const unsigned int bit = static_cast<unsigned int>(x) * bits;
  // The shift brings the pixel down to the low bits and the mask drops its neighbours to the left.
  // With 4 bits and x = 3, bit is 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is
  // the index.
  return row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
}

// The DIB's pixel as red, green and blue of 8 bits (5 bits for 16-bit DIBs).
Rgb colourOf(BITMAPINFOHEADER* dib, int x, int y) {
  if (dib->biBitCount <= 8) {
    const RGBQUAD& entry = dibColorTable(dib)[indexAt(dib, x, y)];
    return Rgb{entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
  }
  // pixelAt has no case for 1 or 4 bits, which is why indexed DIBs are dealt with above. For 32
  // bits the default case below leaves out the top byte, so alpha is not compared.
  const std::uint32_t value = dibtest::pixelAt(dib, x, y);
  switch (dib->biBitCount) {
    case 16: return Rgb{int(value >> 10 & 31), int(value >> 5 & 31), int(value & 31)};
    default: return Rgb{int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)};
  }
}

// The ASSERT macros return from this function only, at the first pixel that differs. The caller
// carries on with its other checks and with the next file.
void expectPixels(BITMAPINFOHEADER* dib, const Pixels& reference) {
  ASSERT_EQ(static_cast<int>(reference.size()), dib->biHeight);
  for (int y = 0; y < dib->biHeight; ++y) {
    for (int x = 0; x < dib->biWidth; ++x) {
      Rgb expected = reference[y][x];
      // 5-bit channels widened to 8 bits keep their top 5 bits.
      if (dib->biBitCount == 16) {
        // For example, a 5-bit 19 widens to 156, and 156 >> 3 is 19 again.
        for (int& channel : expected) channel >>= 3;
      }
      ASSERT_EQ(colourOf(dib, x, y), expected) << "pixel " << x << "," << y;
    }
  }
}

// Seven pixels take 7, 14 and 21 bytes at 8, 16 and 24 bits, padded to 8, 16 and 24, so a reader
// that ignored the padding would show slanted rows. Width and height differ so that swapping them
// shows too.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

// A picture of 35 random colours as an XPM file, which ImageMagick reads as
// a palette image: its 8-bit files then need no colour reduction.
void writeRandomPicture(const std::string& path) {
  // The fixed seed gives the same colours on every run, so a failure can be repeated.
  std::mt19937 random(62);
  std::ostringstream xpm;
  xpm << "/* XPM */\nstatic char *picture[] = {\n\"" << kWidth << " " << kHeight << " " << kWidth * kHeight
      << " 1\",\n";
  // One character per pixel, as the heading's last number promises. Indexes 0 to 25 are A to Z and
  // 26 to 34 are a to i; the scheme would run out after 52.
  const auto symbol = [](int i) { return static_cast<char>(i < 26 ? 'A' + i : 'a' + i - 26); };
  char colour[8];
  for (int i = 0; i < kWidth * kHeight; ++i) {
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(random() & 0xFFFFFF));
    xpm << "\"" << symbol(i) << " c #" << colour << "\",\n";
  }
  for (int y = 0; y < kHeight; ++y) {
    xpm << "\"";
    // Pixel (x, y) uses colour y * 7 + x, so the second row starts with number 7, the letter H,
    // and no symbol is used twice.
    for (int x = 0; x < kWidth; ++x) xpm << symbol(y * kWidth + x);
    xpm << "\",\n";
  }
  xpm << "};\n";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before convert is started on it.
  std::ofstream(path) << xpm.str();
}

// One fixture: how convert is to write it and what the DIB read from it should report. The name
// has no extension; users add ".bmp".
struct MadeFile {
  std::string name;
  // The output format must come last, after the last space, because SetUp splits the string there.
  std::string options;  // convert's options and output format
  int bitCount;
  // Compared with the DIB that is read, not with the field in the file.
  DWORD compression;
};

// The order matters: tests take entries 0 and 2 by index as the 8-bit and 24-bit files with
// 40-byte headers, so new entries belong at the end.
const std::vector<MadeFile> kMadeFiles = {
    {"bmp3-8", "-compress none BMP3:", 8, BI_RGB},
    {"v5-8", "-compress none BMP:", 8, BI_RGB},
    {"bmp3-24", "-type TrueColor BMP3:", 24, BI_RGB},
    {"v5-24", "-type TrueColor BMP:", 24, BI_RGB},
    {"v5-16", "-type TrueColor -define bmp:subtype=RGB555 BMP:", 16, BI_BITFIELDS},
    {"bmp3-32", "-alpha on -define bmp3:alpha=true BMP3:", 32, BI_RGB},
    {"v5-32", "-alpha on -type TrueColorAlpha BMP:", 32, BI_BITFIELDS},
    {"bmp3-4", "-colors 16 -compress none BMP3:", 4, BI_RGB},
    {"bmp3-1", "-monochrome -compress none BMP3:", 1, BI_RGB},
    {"core-1", "-monochrome BMP2:", 1, BI_RGB},
    {"core-4", "-colors 16 BMP2:", 4, BI_RGB},
    {"core-8", "BMP2:", 8, BI_RGB},
    {"core-24", "-type TrueColor BMP2:", 24, BI_RGB},
};

// Every made file written by one run of ImageMagick.
class DibReadFile : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    writeRandomPicture(folder_.posix("picture.xpm"));
    // With this setting, options given inside one pair of brackets end there. Without it a -type
    // or -colors meant for one file would carry over to the files after it.
    std::string command = "convert -respect-parentheses '" + folder_.posix("picture.xpm") + "'";
    for (const MadeFile& made : kMadeFiles) {
      // Each bracket clones the picture, applies the options, writes the file and deletes the
      // clone, so image 0 stays untouched for the next. "-type TrueColor BMP3:" becomes "-type
      // TrueColor -write BMP3:" and the path. For "BMP2:", which has no space, rfind gives npos;
      // npos + 1 wraps to 0, so the options are empty and the whole string is the format.
      command += " \\( -clone 0 " + made.options.substr(0, made.options.rfind(' ') + 1) + "-write " +
                 made.options.substr(made.options.rfind(' ') + 1) + "'" + folder_.posix(made.name + ".bmp") +
                 "' +delete \\)";
    }
    // The null: output throws away the picture left over. A fatal failure here keeps the test body
    // from running on fixtures that were not written.
    ASSERT_EQ(std::system((command + " null: >/dev/null 2>&1").c_str()), 0);
  }

  Bytes bytesOf(const std::string& name) const { return readBytes(folder_.posix(name)); }
  void write(const std::string& name, const Bytes& bytes) const { writeBytes(folder_.posix(name), bytes); }

  // Reads each file and checks it against ImageMagick's reading of it.
  void readAndCheck(const std::vector<std::string>& names, const std::vector<int>& bitCounts) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(folder_.posix(name));
    const std::vector<Pixels> references = referencePixels(paths);
    // References are matched to names by position. A file that ImageMagick cannot read adds no
    // entry, so the count must agree before any index is used.
    ASSERT_EQ(references.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      Dib dib(dibReadFile(folder_.hfs(names[i]).c_str()));
      ASSERT_NE(dib, nullptr);
      // The DIB has a 40-byte header whichever form the file had, including the 12-byte core
      // header.
      EXPECT_EQ(dib->biSize, 40u);
      EXPECT_EQ(dib->biWidth, kWidth);
      EXPECT_EQ(dib->biHeight, kHeight);
      EXPECT_EQ(dib->biBitCount, bitCounts[i]);
      EXPECT_EQ(dib->biSizeImage, dibRowStride(bitCounts[i], kWidth) * kHeight);
      EXPECT_EQ(dib->biClrUsed, dibColorCount(bitCounts[i]));
      expectPixels(dib.get(), references[i]);
      // Names that are not in the table, such as the top-down and short-16 files, match nothing
      // here and go without a compression check.
      for (const MadeFile& made : kMadeFiles) {
        if (made.name + ".bmp" == names[i]) {
          EXPECT_EQ(dib->biCompression, made.compression);
        }
      }
    }
  }

  TempFolder folder_;
};

TEST_F(DibReadFile, FilesImageMagickWrites) {
  std::vector<std::string> names;
  std::vector<int> bitCounts;
  for (const MadeFile& made : kMadeFiles) {
    names.push_back(made.name + ".bmp");
    bitCounts.push_back(made.bitCount);
    const Bytes bytes = bytesOf(names.back());
    ASSERT_GE(bytes.size(), 30u);
    // The bit count lies 10 bytes into a 12-byte core header, 14 into others.
    const std::size_t bitCountAt = bytes[14] == 12 ? 24 : 28;
    // Checks the fixture before the reader: if convert chose another depth, the failure points
    // here and not at dibReadFile.
    ASSERT_EQ(bytes[bitCountAt], made.bitCount) << names.back() << " is written with the bit count asked for";
  }
  readAndCheck(names, bitCounts);
}

TEST_F(DibReadFile, FilesWithoutTheFileHeaderReadAsWithIt) {
  for (const MadeFile& made : {kMadeFiles[0], kMadeFiles[2]}) {
    SCOPED_TRACE(made.name);
    const Bytes bytes = bytesOf(made.name + ".bmp");
    // Offset 10 holds where the pixels start: 14 + 40 + 1024 = 1078 for 8 bits and 54 for 24. Once
    // the file header is cut off nothing gives that position, so the pixels must directly follow a
    // full table.
    ASSERT_EQ(little32(bytes, 10), 14u + 40 + (made.bitCount == 8 ? 1024 : 0)) << "the table is whole";
    const Dib withHeader(dibReadFile(folder_.hfs(made.name + ".bmp").c_str()));
    ASSERT_NE(withHeader, nullptr);
    write("bare.dib", Bytes(bytes.begin() + 14, bytes.end()));
    const Dib bare(dibReadFile(folder_.hfs("bare.dib").c_str()));
    ASSERT_NE(bare, nullptr);
    // Header, table and pixels lie in one block, so a single comparison over their sizes covers
    // the whole DIB.
    const std::size_t size = dibHeaderAndTableSize(made.bitCount) + withHeader->biSizeImage;
    EXPECT_EQ(std::memcmp(bare.get(), withHeader.get(), size), 0);
  }
}

TEST_F(DibReadFile, TopDownFilesAndShortSixteenBitHeaders) {
  // The 8- and 24-bit files turned top-down.
  for (const MadeFile& made : {kMadeFiles[0], kMadeFiles[2]}) {
    const Bytes bytes = bytesOf(made.name + ".bmp");
    const std::size_t pixels = little32(bytes, 10);
    const std::size_t stride = dibRowStride(made.bitCount, kWidth);
    // Headers and table are kept as they are; only the rows after them change order.
    Bytes flipped(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pixels));
    for (int row = kHeight - 1; row >= 0; --row) {
      const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(pixels + row * stride);
      flipped.insert(flipped.end(), start, start + static_cast<std::ptrdiff_t>(stride));
    }
    // A negative height says that the first row in the file is the top one. With the rows reversed
    // as well, the picture is the same as before.
    putLittle32(flipped, 22, static_cast<std::uint32_t>(-kHeight));
    write("top-down-" + made.name + ".bmp", flipped);
  }
  // The 16-bit file with its header made 40 bytes: once with the masks
  // behind it, once as plain BI_RGB words.
  const Bytes v5 = bytesOf("v5-16.bmp");
  const Bytes pixels(v5.begin() + little32(v5, 10), v5.end());
  const std::array<std::uint32_t, 3> masks = {0x7C00, 0x03E0, 0x001F};
  for (const DWORD compression : {BI_BITFIELDS, BI_RGB}) {
    // The 14-byte file header and the first 40 bytes of the longer header, whose fields sit where
    // a 40-byte header has them. Only the size and compression need to be set anew.
    Bytes file(v5.begin(), v5.begin() + 54);
    putLittle32(file, 14, 40);
    putLittle32(file, 30, compression);
    if (compression == BI_BITFIELDS) {
      // Makes room for three 4-byte masks, bytes 54 to 65, so the pixels then start at 66. The
      // BI_RGB file keeps its pixels at 54.
      file.resize(66);
      for (int i = 0; i < 3; ++i) putLittle32(file, 54 + 4 * i, masks[i]);
    }
    // The length at this moment is the pixel offset, so it is stored before the pixels are added,
    // and the total at offset 2 after them.
    putLittle32(file, 10, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), pixels.begin(), pixels.end());
    putLittle32(file, 2, static_cast<std::uint32_t>(file.size()));
    write("short-16-" + std::to_string(compression) + ".bmp", file);
  }
  readAndCheck({"top-down-bmp3-8.bmp", "top-down-bmp3-24.bmp", "short-16-3.bmp", "short-16-0.bmp"}, {8, 24, 16, 16});
}

// A 24-bit 3 × 2 file written here: file header, 40-byte information header,
// two rows of 12 bytes (blue, green, red, padding).
Bytes smallFile() {
  // The vector starts zeroed, so fields not set below are 0, among them the compression (BI_RGB)
  // and the number of colours used.
  Bytes bytes(54 + 24);
  bytes[0] = 'B';
  bytes[1] = 'M';
  putLittle32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  putLittle32(bytes, 10, 54);
  putLittle32(bytes, 14, 40);
  putLittle32(bytes, 18, 3);
  putLittle32(bytes, 22, 2);
  putLittle16(bytes, 26, 1);
  putLittle16(bytes, 28, 24);
  putLittle32(bytes, 34, 24);
  // Each pixel byte holds its own file offset, 54 to 77, so a test can tell from a value which
  // byte of the file it came from.
  for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// The small file made 16-bit BI_BITFIELDS with the red and green masks given
// (blue 0x001F) behind its 40-byte header, and its two rows after them.
void makeSixteenBitsWithMasks(Bytes& bytes, std::uint32_t red, std::uint32_t green) {
  putLittle16(bytes, 28, 16);
  putLittle32(bytes, 30, BI_BITFIELDS);
  // The masks overwrite the first 12 pixel bytes, 54 to 65, which is why the pixel offset moves to
  // 66.
  putLittle32(bytes, 54, red);
  putLittle32(bytes, 58, green);
  putLittle32(bytes, 62, 0x001F);
  putLittle32(bytes, 10, 66);
  // Three 16-bit pixels take 6 bytes, padded to 8, so two rows need 16.
  bytes.resize(66 + 16);
}

// One change to the small file and whether the result should still be read. The case's name also
// becomes the name of the test, so it must be unique and made of letters, digits or underscores.
struct HeaderCase {
  std::string name;
  std::function<void(Bytes&)> change;
  bool reads;
  // GoogleTest prints parameters through this function, so a failure shows the case's name.
  friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

class DibReadHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(DibReadHeader, OnlyHeadersItCanHoldAreRead) {
  TempFolder folder;
  Bytes bytes = smallFile();
  GetParam().change(bytes);
  writeBytes(folder.posix("case.bmp"), bytes);
  Dib dib(dibReadFile(folder.hfs("case.bmp").c_str()));
  // Only acceptance is tested here; the pixels are compared in other tests.
  EXPECT_EQ(dib != nullptr, GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DibReadHeader,
    testing::Values(
        HeaderCase{"AsWritten", [](Bytes&) {}, true},
        HeaderCase{"ImageSizeZero", [](Bytes& b) { putLittle32(b, 34, 0); }, true},
        HeaderCase{"ImageSizeHuge", [](Bytes& b) { putLittle32(b, 34, 0xFFFFFFF0); }, true},
        HeaderCase{"TopDown", [](Bytes& b) { putLittle32(b, 22, static_cast<std::uint32_t>(-2)); }, true},
        HeaderCase{"HeaderOf39Bytes", [](Bytes& b) { putLittle32(b, 14, 39); }, false},
        HeaderCase{"HeaderBeyondTheFile", [](Bytes& b) { putLittle32(b, 14, 4000); }, false},
        HeaderCase{"WidthZero", [](Bytes& b) { putLittle32(b, 18, 0); }, false},
        HeaderCase{"WidthNegative", [](Bytes& b) { putLittle32(b, 18, static_cast<std::uint32_t>(-3)); }, false},
        HeaderCase{"HeightZero", [](Bytes& b) { putLittle32(b, 22, 0); }, false},
        HeaderCase{"WidthBeyondTheLimit", [](Bytes& b) { putLittle32(b, 18, 32768); }, false},
        HeaderCase{"HeightBeyondTheLimit", [](Bytes& b) { putLittle32(b, 22, static_cast<std::uint32_t>(-32768)); },
                   false},
        HeaderCase{"LowestHeight", [](Bytes& b) { putLittle32(b, 22, 0x80000000u); }, false},
        HeaderCase{"TooManyPixels",
                   [](Bytes& b) {
                     // Each side is well below the 32768 of the limit cases, yet together they
                     // make 67,108,864 pixels, or 192 MiB at three bytes each.
                     putLittle32(b, 18, 8192);
                     putLittle32(b, 22, 8192);
                   },
                   false},
        HeaderCase{"FifteenBits", [](Bytes& b) { putLittle16(b, 28, 15); }, false},
        HeaderCase{"RunLengthCoded", [](Bytes& b) { putLittle32(b, 30, 1); }, false},
        HeaderCase{"MasksOnTwentyFourBits", [](Bytes& b) { putLittle32(b, 30, BI_BITFIELDS); }, false},
        HeaderCase{"MasksFiveSixFive", [](Bytes& b) { makeSixteenBitsWithMasks(b, 0xF800, 0x07E0); }, false},
        HeaderCase{"MasksFiveFiveFive", [](Bytes& b) { makeSixteenBitsWithMasks(b, 0x7C00, 0x03E0); }, true},
        HeaderCase{"PixelsShortByOne", [](Bytes& b) { b.pop_back(); }, false},
        HeaderCase{"PixelOffsetPastTheEnd", [](Bytes& b) { putLittle32(b, 10, 0x7FFFFFFF); }, false},
        HeaderCase{"ThirteenBytes", [](Bytes& b) { b.resize(13); }, false},
        HeaderCase{"Empty", [](Bytes& b) { b.clear(); }, false},
        HeaderCase{"NoFileHeaderButTooShort", [](Bytes& b) { b.erase(b.begin(), b.begin() + 40); }, false}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// An indexed 5 × 3 file of the bit count (1, 4 or 8) written here: file
// header, a 40-byte information header or a 12-byte core header, the whole
// table (4- or 3-byte entries), then the rows, pixel (x, y) from the bottom
// holding index (x + 2y) mod colours, high bits first.
constexpr int kIndexedWidth = 5;
constexpr int kIndexedHeight = 3;

// RGBQUAD lists blue, green, red, reserved. Entry 3 is blue 3, green 252, red 0x59. The three
// channels differ in every entry, so swapped channels are noticed.
RGBQUAD indexedEntry(unsigned int index) {
  return RGBQUAD{static_cast<BYTE>(index), static_cast<BYTE>(255 - index), static_cast<BYTE>(index ^ 0x5A), 0};
}

// With 16 colours the bottom row reads 0 1 2 3 4 and the next 2 3 4 5 6, so rows out of order are
// noticed. With two colours the row term drops out and the rows read 0 1 0 1 0.
unsigned int indexedPixel(int x, int yFromBottom, unsigned int colours) {
  return static_cast<unsigned int>(x + 2 * yFromBottom) % colours;
}

Bytes indexedFile(unsigned int bits, bool core) {
  const unsigned int colours = 1u << bits;
  const std::size_t headerSize = core ? 12 : 40;
  const std::size_t entrySize = core ? 3 : 4;
  // Five pixels take 5 bits, 20 bits or 5 bytes, padded to 4, 4 or 8 bytes. At 1 and 4 bits the
  // last byte used is only partly filled.
  const std::size_t stride = dibRowStride(bits, kIndexedWidth);
  // For a 4-bit core file this is 14 + 12 + 3 * 16 = 74.
  const std::size_t pixelOffset = 14 + headerSize + entrySize * colours;
  Bytes bytes(pixelOffset + stride * kIndexedHeight);
  bytes[0] = 'B';
  bytes[1] = 'M';
  putLittle32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  putLittle32(bytes, 10, static_cast<std::uint32_t>(pixelOffset));
  putLittle32(bytes, 14, static_cast<std::uint32_t>(headerSize));
  // The core header keeps width and height in 16 bits each, so the fields after them sit earlier
  // than in the 40-byte header.
  if (core) {
    putLittle16(bytes, 18, kIndexedWidth);
    putLittle16(bytes, 20, kIndexedHeight);
    putLittle16(bytes, 22, 1);
    putLittle16(bytes, 24, static_cast<std::uint16_t>(bits));
  } else {
    putLittle32(bytes, 18, kIndexedWidth);
    putLittle32(bytes, 22, kIndexedHeight);
    putLittle16(bytes, 26, 1);
    putLittle16(bytes, 28, static_cast<std::uint16_t>(bits));
  }
  for (unsigned int i = 0; i < colours; ++i) {
    const RGBQUAD entry = indexedEntry(i);
    // Four-byte entries keep their last byte at the vector's initial 0; core entries have no such
    // byte.
    std::uint8_t* at = bytes.data() + 14 + headerSize + entrySize * i;
    at[0] = entry.rgbBlue;
    at[1] = entry.rgbGreen;
    at[2] = entry.rgbRed;
  }
  for (int y = 0; y < kIndexedHeight; ++y) {
    for (int x = 0; x < kIndexedWidth; ++x) {
      const unsigned int bit = static_cast<unsigned int>(x) * bits;
      // Pixels that share a byte are combined with |=, which relies on the zeroed vector. At 4
      // bits the second row from the bottom begins with indexes 2 and 3, giving the byte 0x23.
      bytes[pixelOffset + y * stride + bit / 8] |=
          static_cast<std::uint8_t>(indexedPixel(x, y, colours) << (8 - bits - bit % 8));
    }
  }
  return bytes;
}

struct IndexedCase {
  std::string name;
  unsigned int bits;
  bool core;
  // May be null, which leaves the file as indexedFile() made it.
  std::function<void(Bytes&)> change;
  bool reads;
  friend void PrintTo(const IndexedCase& c, std::ostream* out) { *out << c.name; }
};

class DibReadIndexed : public testing::TestWithParam<IndexedCase> {};

TEST_P(DibReadIndexed, TablesAndPixelsOfEveryIndexedForm) {
  const IndexedCase& c = GetParam();
  Bytes bytes = indexedFile(c.bits, c.core);
  if (c.change) c.change(bytes);
  // The file is passed as bytes in memory, so these cases need neither a folder nor ImageMagick.
  BitmapFileBytes file(bytes.data(), bytes.size());
  Dib dib(dibReadBitmap(file));
  ASSERT_EQ(dib != nullptr, c.reads);
  // A refused file gives a null DIB, so there is nothing further to look at.
  if (!c.reads) return;
  const unsigned int colours = 1u << c.bits;
  EXPECT_EQ(dib->biSize, 40u);
  EXPECT_EQ(dib->biWidth, kIndexedWidth);
  EXPECT_EQ(dib->biHeight, kIndexedHeight);
  EXPECT_EQ(dib->biPlanes, 1);
  EXPECT_EQ(dib->biBitCount, c.bits);
  EXPECT_EQ(dib->biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(dib->biClrUsed, colours);
  EXPECT_EQ(dib->biSizeImage, dibRowStride(c.bits, kIndexedWidth) * kIndexedHeight);
  EXPECT_EQ(dibHeaderAndTableSize(c.bits), 40 + 4 * colours) << "the pixels follow the whole table";
  for (unsigned int i = 0; i < colours; ++i) {
    const RGBQUAD& entry = dibColorTable(dib.get())[i];
    const RGBQUAD expected = indexedEntry(i);
    // The outer brackets keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    ASSERT_EQ((Rgb{entry.rgbRed, entry.rgbGreen, entry.rgbBlue}),
              (Rgb{expected.rgbRed, expected.rgbGreen, expected.rgbBlue}))
        << "entry " << i;
    // Core files store no fourth byte, so the reader has to supply this zero when it widens their
    // entries.
    ASSERT_EQ(entry.rgbReserved, 0) << "entry " << i;
  }
  for (int y = 0; y < kIndexedHeight; ++y) {
    for (int x = 0; x < kIndexedWidth; ++x) {
      // indexAt counts rows from the top and indexedPixel from the bottom, so y = 0 is compared
      // with row 2.
      ASSERT_EQ(indexAt(dib.get(), x, y), indexedPixel(x, kIndexedHeight - 1 - y, colours)) << x << "," << y;
    }
  }
}

// Cuts the file to the size.
std::function<void(Bytes&)> cutTo(std::size_t size) {
  // The size is captured by value because the returned function is run long after this call has
  // ended. It must be below the file's length, or resize would lengthen the file.
  return [size](Bytes& b) { b.resize(size); };
}

// The table cuts end inside the table: 30 of 64 bytes for the 4-bit file and 400 of 768 for the
// 8-bit core file. The header cut leaves 8 of the core header's 12 bytes.
INSTANTIATE_TEST_SUITE_P(
    Forms, DibReadIndexed,
    testing::Values(
        IndexedCase{"OneBit", 1, false, nullptr, true}, IndexedCase{"FourBits", 4, false, nullptr, true},
        IndexedCase{"EightBits", 8, false, nullptr, true}, IndexedCase{"CoreOneBit", 1, true, nullptr, true},
        IndexedCase{"CoreFourBits", 4, true, nullptr, true}, IndexedCase{"CoreEightBits", 8, true, nullptr, true},
        IndexedCase{"FourBitsWithoutFileHeader", 4, false,
                    [](Bytes& b) {
                      b.erase(b.begin(), b.begin() + 14);
                    },
                    true},
        IndexedCase{"CoreWithoutFileHeader", 4, true,
                    [](Bytes& b) {
                      // The data now begins with the header size, 12, so the core form has to be
                      // recognised from that.
                      b.erase(b.begin(), b.begin() + 14);
                    },
                    true},
        IndexedCase{"FourBitsPixelsShortByOne", 4, false, [](Bytes& b) { b.pop_back(); }, false},
        IndexedCase{"CorePixelsShortByOne", 4, true, [](Bytes& b) { b.pop_back(); }, false},
        IndexedCase{"FourBitsTableCut", 4, false, cutTo(14 + 40 + 30), false},
        IndexedCase{"CoreTableCut", 8, true, cutTo(14 + 12 + 400), false},
        IndexedCase{"CoreHeaderCut", 4, true, cutTo(14 + 8), false},
        IndexedCase{"CoreSixteenBits", 8, true, [](Bytes& b) { putLittle16(b, 24, 16); }, false},
        IndexedCase{"CoreTwoBits", 8, true, [](Bytes& b) { putLittle16(b, 24, 2); }, false},
        IndexedCase{"FourBitsRunLengthCoded", 4, false, [](Bytes& b) { putLittle32(b, 30, 2); }, false}),
    [](const testing::TestParamInfo<IndexedCase>& info) { return info.param.name; });

TEST(DibReadFileErrors, MissingFilesAndPaths) {
  TempFolder folder;
  EXPECT_EQ(dibReadFile(nullptr), nullptr);
  EXPECT_EQ(dibReadFile(""), nullptr);
  EXPECT_EQ(dibReadFile(folder.hfs("missing.bmp").c_str()), nullptr);
  EXPECT_EQ(dibReadFile(folder.hfsFolder().c_str()), nullptr) << "a folder is no file";
}

TEST(DibReadFileBytes, TriplesBecomeRedGreenBlueAndTheTopRowComesFirst) {
  TempFolder folder;
  writeBytes(folder.posix("small.bmp"), smallFile());
  Dib dib(dibReadFile(folder.hfs("small.bmp").c_str()));
  ASSERT_NE(dib, nullptr);
  // The file's first row (bytes 54..) is the bottom row; its first pixel's
  // bytes 54, 55, 56 are blue, green, red.
  EXPECT_EQ(dibtest::pixelAt(dib.get(), 0, 1), 56u << 16 | 55u << 8 | 54u);
  // The top row starts 12 bytes after the bottom one, and its third pixel 6 bytes further: 54 + 12
  // + 6 = 72 for blue, then 73 for green and 74 for red.
  EXPECT_EQ(dibtest::pixelAt(dib.get(), 2, 0), 74u << 16 | 73u << 8 | 72u);
}

TEST(DibReadFilePaths, WindowsPathsAreTranslatedAsFileCallsTranslateThem) {
  TempFolder folder;
  writeBytes(folder.posix("small.bmp"), smallFile());
  std::string current = folder.hfsFolder();
  current.pop_back();  // the folder without its trailing ":"
  CMacFilePath::SetLibraryConvertsPaths(true);
  // The name read below is relative, so its folder has to be the current one before the read.
  ASSERT_TRUE(CMacFilePath::SetCurrentDir(CString(current.c_str(), -1, kCFStringEncodingUTF8), true));
  Dib dib(dibReadFile(".\\small.bmp"));
  CMacFilePath::ResetTables();
  EXPECT_NE(dib, nullptr);
}

// The game names files in its own 8-bit text encoding (Windows Latin-1 in
// the program): an accented name reads the file whose name on disk has that
// accent, as the game's other file calls find it.
TEST(DibReadFilePaths, AccentedNamesAreTakenInTheGamesTextEncoding) {
  TempFolder folder;
  // C3 A9 is the accented e in UTF-8, as the POSIX call wants it. The name read below has the same
  // letter as the single byte E9 of Windows Latin-1.
  writeBytes(folder.posix("Carreau de m\xC3\xA9tal.bmp"), smallFile());
  const unsigned long saved = CTextUtilities::GetDefaultTextEncoding();
  CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  Dib dib(dibReadFile(folder.hfs("Carreau de m\xE9tal.bmp").c_str()));
  // The default encoding is shared by the whole program, so it is put back right after the read,
  // before the check, and later tests find it as it was.
  CTextUtilities::SetDefaultTextEncoding(saved);
  EXPECT_NE(dib, nullptr);
}

}  // namespace
