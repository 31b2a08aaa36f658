// Real print jobs of the print module, from the game's print client through
// the print dialog, driven as a user drives it, to a PDF file or to a
// printer through the recording `lp`; the pages are read back with
// poppler's pdfinfo and pdftoppm at 300 dots per inch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CFString.h"
#include "CTextUtilities.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinText.h"
#include "game_text_test_support.h"
#include "print_dialog_driver.h"
#include "print_client.h"
#include "print_module_test_support.h"
#include "text_move_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDots = 300;
constexpr int kMargin = 300;  // one inch
constexpr unsigned kInk = 100;

// One page of a PDF at 300 dots per inch, in grey levels or colours.
struct Page {
  int width = 0, height = 0;
  int channels = 1;
  std::string pixels;
  unsigned Grey(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
    unsigned sum = 0;
    for (int c = 0; c < channels; ++c) sum += static_cast<unsigned char>(pixels[at + c]);
    return sum / channels;
  }
  std::uint32_t Colour(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[at])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[at + 1])) << 8 |
           static_cast<unsigned char>(pixels[at + 2]);
  }
  bool Ink(int x, int y) const { return Grey(x, y) < kInk; }
};

// A band of rows with ink, and where its ink starts and ends.
struct Band {
  int top = 0, bottom = 0;  // rows, bottom exclusive
  int left = 0, right = 0;
};

std::vector<Band> InkBands(const Page& page) {
  std::vector<Band> bands;
  bool inBand = false;
  for (int y = 0; y < page.height; ++y) {
    int left = page.width, right = -1;
    for (int x = 0; x < page.width; ++x) {
      if (!page.Ink(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (right < 0) {
      inBand = false;
      continue;
    }
    if (!inBand) bands.push_back(Band{y, y, left, right});
    inBand = true;
    Band& band = bands.back();
    band.bottom = y + 1;
    band.left = std::min(band.left, left);
    band.right = std::max(band.right, right);
  }
  return bands;
}

// The columns where runs of ink begin after a blank gap of at least the
// width, within the band.
std::vector<int> RunStarts(const Page& page, const Band& band, int gap) {
  std::vector<int> starts;
  int blank = gap;
  for (int x = 0; x < page.width; ++x) {
    bool ink = false;
    for (int y = band.top; y < band.bottom && !ink; ++y) ink = page.Ink(x, y);
    if (ink && blank >= gap) starts.push_back(x);
    blank = ink ? 0 : blank + 1;
  }
  return starts;
}

// The words of a text, in order: what a reader sees whatever the spacing.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The fonts of a PDF as pdffonts lists them: the name, and whether the
// file embeds it.
struct PdfFont {
  std::string name;
  bool embedded = false;
};

std::vector<PdfFont> Fonts(const std::string& listing) {
  std::vector<PdfFont> fonts;
  std::istringstream lines(listing);
  std::string line;
  for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
  }
  while (std::getline(lines, line)) {
    const std::vector<std::string> columns = Words(line);
    // name, type (one or more words), encoding, emb, sub, uni, object, id
    if (columns.size() < 8) continue;
    fonts.push_back(PdfFont{columns.front(), columns[columns.size() - 5] == "yes"});
  }
  return fonts;
}

// The number of images pdfimages lists (two header lines, one line each).
int ImageCount(const std::string& listing) {
  return std::max(0, static_cast<int>(std::count(listing.begin(), listing.end(), '\n')) - 2);
}

// Services whose string resources name the move list's title and the
// document.
class PrintServices : public gametest::TestServices {
 public:
  std::string stringResource(int id) override {
    if (id == kMoveListTitleString) return "Quorvin Chess";
    if (id == kPrintDocumentNameString) return "Quorvin";
    return TestServices::stringResource(id);
  }
};

class PrintJobTest : public printtest::PrintDialogTest {
 protected:
  void SetUp() override {
    PrintDialogTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(folder_.string()), true));
    fs::copy_file(QUORVIN_PRINT_MODULE, folder_ / kPrintModuleName);
    std::ofstream(folder_ / "QuorvinFR.dll") << "MZ";
    application_ = LoadLibraryA("QuorvinFR.dll");
    ASSERT_NE(application_, nullptr);
    Wyndle::SetAppModule(application_);
    printtest::RegisterPrintModule();
    ASSERT_NE(LoadPrintDLL(), nullptr);
    ASSERT_EQ(LoadPrintPalette(nullptr), 1);
    gMacScale = 0;
  }
  void TearDown() override {
    UnLoadPrintDLL();
    Wyndle::SetAppModule(nullptr);
    FreeLibrary(application_);
    CMacFilePath::ResetTables();
    PrintDialogTest::TearDown();
  }

  // Runs the job while the script saves it as a PDF at the path.
  void PrintToPdf(const std::string& name, const std::function<void()>& job) {
    RunModal(
        [name](WindowRef dialog) {
          ChooseItem(dialog, kPMDialogDestinationPopup, 1);  // no printers: "Save as PDF" only
          TypeInto(dialog, kPMDialogFileField, "~/Documents/" + name);
          ClickControl(dialog, kPMDialogOKButton);
        },
        [&] {
          job();
          return OSStatus{0};
        });
  }
  fs::path Pdf(const std::string& name) const { return folder_ / "Documents" / name; }
  static int PageCount(const fs::path& pdf) {
    const std::string info = Run({"pdfinfo", pdf.string()});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  }
  // The page at 300 dots per inch, in grey or in colour.
  static Page Read(const fs::path& pdf, int number, bool colour = false) {
    std::vector<std::string> command{"pdftoppm", "-r", "300", "-f", std::to_string(number), "-l",
                                     std::to_string(number)};
    if (!colour) command.emplace_back("-gray");
    command.push_back(pdf.string());
    const std::string image = Run(command);
    Page page;
    page.channels = colour ? 3 : 1;
    int maximum = 0, consumed = 0;
    char kind[3] = {};
    if (std::sscanf(image.c_str(), "%2s %d %d %d%n", kind, &page.width, &page.height, &maximum, &consumed) == 4) {
      page.pixels = image.substr(static_cast<std::size_t>(consumed) + 1);
    }
    EXPECT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width) * page.height * page.channels);
    return page;
  }
  // The metrics of the product font at the size on a printer page.
  static TEXTMETRICA PrinterMetrics(int size) {
    const HDC dc = CreateDCA("PRINTER", nullptr, nullptr, nullptr);
    LOGFONTA logical{};
    logical.lfHeight = -(size * kDots / 96);
    logical.lfWeight = 400;
    std::snprintf(logical.lfFaceName, sizeof logical.lfFaceName, "Quorvin");
    const HFONT font = CreateFontIndirectA(&logical);
    const HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    DeleteObject(font);
    DeleteDC(dc);
    return metrics;
  }
  // A game of knight moves there and back, a comment on every tenth move
  // after the first ten.
  tag_GAME* KnightGame(int moves) {
    tag_GAME* game = games_.keep(gametext::gameFromFen(""));
    const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < 2 * moves; ++ply) {
      EXPECT_TRUE(gametext::play(game, {cycle[ply % 4]}));
      if (ply > 20 && ply % 20 == 0) MVaddAnno(gameMoveGetLast(game), "A quiet move that keeps the balance.", 0);
    }
    return game;
  }

  // The page set-up dialog chooses the paper (1 A4, 2 US Letter).
  void ChoosePaper(int item) {
    RunModal(
        [item](WindowRef dialog) {
          ChooseItem(dialog, kPMDialogPaperPopup, item);
          ClickControl(dialog, kPMDialogOKButton);
        },
        [] { return SetupPrinter(nullptr) ? OSStatus{0} : OSStatus{-1}; });
  }

  PrintServices services_;
  ScopedGameServices installed_{services_};
  gametext::OwnedGames games_;
  HMODULE application_ = nullptr;
};

TEST_F(PrintJobTest, AMoveListPrintsItsTitleCentredAndItsMovesAtTheTabStops) {
  tag_GAME* game = KnightGame(40);
  ChoosePaper(2);
  PrintToPdf("moves.pdf", [&] { PrintMoveList(nullptr, game); });
  const fs::path pdf = Pdf("moves.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PageSize(pdf), "612 x 792");
  // The title, the tags, 40 move lines and two comment lines at 11 points
  // fill one page and start a second.
  EXPECT_EQ(PageCount(pdf), 2);
  const Page page = Read(pdf, 1);
  const std::vector<Band> bands = InkBands(page);
  ASSERT_GT(bands.size(), 40u);
  // The title, centred between the margins.
  EXPECT_NEAR((bands[0].left + bands[0].right) / 2.0, page.width / 2.0, 30);
  for (const Band& band : bands) {
    EXPECT_GE(band.left, kMargin - 2) << "row " << band.top;
    EXPECT_LE(band.right, page.width - kMargin) << "row " << band.top;
    EXPECT_GE(band.top, kMargin - 2);
    EXPECT_LE(band.bottom, page.height - kMargin);
    EXPECT_LT(band.bottom - band.top, 60) << "one band per line at row " << band.top;
  }
  // The first move line: the number at the margin, White's move at five
  // average widths and Black's at twenty.
  const TEXTMETRICA metrics = PrinterMetrics(11);
  const int average = metrics.tmAveCharWidth;
  ASSERT_GT(average, 0);
  const Band* firstMove = nullptr;
  for (const Band& band : bands) {
    const std::vector<int> starts = RunStarts(page, band, average);
    if (starts.size() == 3 && std::abs(starts[0] - kMargin) < 10) {
      firstMove = &band;
      EXPECT_NEAR(starts[1], kMargin + 5 * average, 8) << "row " << band.top;
      EXPECT_NEAR(starts[2], kMargin + 20 * average, 8) << "row " << band.top;
      break;
    }
  }
  EXPECT_NE(firstMove, nullptr) << "no line of a number and two moves";
}

// The text of Windows Latin 1 bytes in UTF-8.
std::string Utf8OfWindowsLatin1(const std::string& bytes) {
  CFStringRef text = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(bytes.data()),
                                             static_cast<CFIndex>(bytes.size()), kCFStringEncodingWindowsLatin1, false);
  const CFRange all{0, CFStringGetLength(text)};
  CFIndex size = 0;
  CFStringGetBytes(text, all, kCFStringEncodingUTF8, '?', false, nullptr, 0, &size);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  CFStringGetBytes(text, all, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8*>(utf8.data()), size, nullptr);
  CFRelease(text);
  return utf8;
}

// The chess font added from the current folder, and 8-bit text read as
// Windows Latin 1, for as long as it lives.
struct ChessFont {
  ChessFont() : added(AddFontResourceA("qvxk.ttf") == 1), savedEncoding(CTextUtilities::GetDefaultTextEncoding()) {
    CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  }
  ~ChessFont() {
    CTextUtilities::SetDefaultTextEncoding(savedEncoding);
    if (added) RemoveFontResourceA("qvxk.ttf");
  }
  ChessFont(const ChessFont&) = delete;
  ChessFont& operator=(const ChessFont&) = delete;
  bool added;
  unsigned long savedEncoding;
};

// The move list is text in the PDF, in embedded fonts and without
// pictures: read back, it gives the title and the game's move list word for
// word, and a game of a hundred moves stays a small file.
TEST_F(PrintJobTest, AMoveListPrintsAsTextThatReadsBackAsItsMoves) {
  tag_GAME* game = KnightGame(100);
  ChoosePaper(2);
  PrintToPdf("hundred.pdf", [&] { PrintMoveList(nullptr, game); });
  const fs::path pdf = Pdf("hundred.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  std::string moves;
  ASSERT_TRUE(GenerateASCIIMoveList(game, moves, 1, 0, services_.askAnnotationType()));
  std::vector<std::string> expected = Words("Quorvin Chess");
  for (const std::string& word : Words(moves)) expected.push_back(word);
  EXPECT_EQ(Words(Run({"pdftotext", "-layout", pdf.string(), "-"})), expected);
  const std::vector<PdfFont> fonts = Fonts(Run({"pdffonts", pdf.string()}));
  ASSERT_FALSE(fonts.empty()) << "no font: the text was drawn as pixels";
  for (const PdfFont& font : fonts) EXPECT_TRUE(font.embedded) << font.name;
  EXPECT_EQ(ImageCount(Run({"pdfimages", "-list", pdf.string()})), 0);
  EXPECT_LT(fs::file_size(pdf), 50u * 1024u);
}

// The diagram is drawn in the chess font "Quorvin", embedded in the PDF,
// as eight lines of eight glyphs: the font added as the GUI set-up adds
// it, and 8-bit text read as Windows Latin 1, as the game reads it.
TEST_F(PrintJobTest, APositionPrintsInTheChessFontAsEightLinesOfEightGlyphs) {
  fs::copy_file(QUORVIN_CHESS_FONT, folder_ / "qvxk.ttf");
  const ChessFont font;
  ASSERT_TRUE(font.added);
  tag_GAME* game = games_.keep(gametext::gameFromFen(""));
  PrintToPdf("position.pdf", [&] { PrintBoardPosition(nullptr, game); });
  ASSERT_EQ(PageCount(Pdf("position.pdf")), 1);
  const std::vector<PdfFont> fonts = Fonts(Run({"pdffonts", Pdf("position.pdf").string()}));
  ASSERT_EQ(fonts.size(), 1u);
  ASSERT_NE(fonts[0].name.find("Quorvin"), std::string::npos) << fonts[0].name << " is not the chess font";
  EXPECT_TRUE(fonts[0].embedded);
  // The text layer holds the diagram's codes, a line a rank, as the font
  // names them (their Windows Latin 1 characters).
  std::vector<std::string> expected;
  std::istringstream job(DiagramJobText(game->board));
  for (std::string line; std::getline(job, line);) {
    if (line.size() == 8 && static_cast<unsigned char>(line[0]) >= 0x80) expected.push_back(Utf8OfWindowsLatin1(line));
  }
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(Words(Run({"pdftotext", "-layout", Pdf("position.pdf").string(), "-"})), expected);
  // The cells tile a square board from the margins' corner.
  const Page page = Read(Pdf("position.pdf"), 1);
  const TEXTMETRICA metrics = PrinterMetrics(24);
  ASSERT_GT(metrics.tmAveCharWidth, 0);
  const std::vector<Band> bands = InkBands(page);
  ASSERT_FALSE(bands.empty());
  Band board = bands.front();
  for (const Band& band : bands) {
    board.bottom = band.bottom;
    board.left = std::min(board.left, band.left);
    board.right = std::max(board.right, band.right);
  }
  EXPECT_NEAR(board.left, kMargin, 20);
  EXPECT_NEAR(board.top, kMargin, 40);
  const int side = board.right - board.left;
  EXPECT_NEAR(board.bottom - board.top, side, side / 30) << "a square board";
  EXPECT_GT(side, 6 * metrics.tmAveCharWidth);
  EXPECT_LT(side, 8 * metrics.tmMaxCharWidth);
}

// The first line ends without a line break, so the second line, after a
// line-break command, starts a line of its own.
TEST_F(PrintJobTest, StreamedLinesPrintToThePrinterThroughLp) {
  SetPrinters({"Office"}, "Office");
  RunModal(
      [](WindowRef dialog) {
        ChooseItem(dialog, kPMDialogDestinationPopup, 1);  // the printer
        ClickControl(dialog, kPMDialogOKButton);
      },
      [] {
        outstring(nullptr, "START");
        outstring(nullptr, "Tournament of Paris\n");
        outstring(nullptr, ".n l\nRound 1: Anna - Ben 1-0\n");
        outstring(nullptr, "DONE");
        return OSStatus{0};
      });
  const std::vector<std::string> arguments = LpArguments();
  ASSERT_FALSE(arguments.empty()) << "lp was not run";
  EXPECT_NE(std::find(arguments.begin(), arguments.end(), "Office"), arguments.end());
  const fs::path copy = folder_ / "lp-copy.pdf";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(PageCount(copy), 1);
  const std::vector<Band> bands = InkBands(Read(copy, 1));
  ASSERT_EQ(bands.size(), 2u) << "two lines";
  EXPECT_GT(bands[1].right - bands[1].left, bands[0].right - bands[0].left) << "the longer line second";
}

// The game's page function draws a page on the job's DC; answering 0 it
// ends the document after one page. Without a function nothing is printed
// and no dialog shows, yet the export answers 1.
int gPagesAsked = 0;
int WINAPI DrawOnePage(HDC dc) {
  ++gPagesAsked;
  Rectangle(dc, 600, 600, 1200, 900);
  return 0;
}

TEST_F(PrintJobTest, APageFunctionThatAnswersZeroPrintsOnePage) {
  EXPECT_EQ(StartPrint("Quorvin", nullptr, kPrintPageFunction), 1);
  EXPECT_TRUE(fs::is_empty(folder_ / "Documents"));
  gPagesAsked = 0;
  PrintToPdf("page.pdf", [] { EXPECT_EQ(StartPrint("Quorvin", &DrawOnePage, kPrintPageFunction), 1); });
  EXPECT_EQ(gPagesAsked, 1);
  ASSERT_EQ(PageCount(Pdf("page.pdf")), 1);
  const std::vector<Band> bands = InkBands(Read(Pdf("page.pdf"), 1));
  ASSERT_FALSE(bands.empty());
  EXPECT_NEAR(bands.front().top, 600, 3);
  EXPECT_NEAR(bands.back().bottom, 900, 3);
  EXPECT_NEAR(bands.front().left, 600, 3);
}

TEST_F(PrintJobTest, ACancelledDialogPrintsNothing) {
  SetPrinters({"Office"}, "Office");
  RunModal([](WindowRef dialog) { ClickControl(dialog, kPMDialogCancelButton); },
           [] {
             outstring(nullptr, "START");
             outstring(nullptr, "nothing to see");
             outstring(nullptr, "DONE");
             return OSStatus{0};
           });
  EXPECT_TRUE(LpArguments().empty());
  EXPECT_FALSE(fs::exists(folder_ / "lp-copy.pdf"));
  EXPECT_TRUE(fs::is_empty(folder_ / "Documents"));
}

// The certificate's texts in black: all of them inside the boxes of the
// background, and some in each box.
void ExpectTextsInBoxes(const Page& page, const RECT& area, const std::vector<RECT>& boxesInPicture) {
  const double perPixel = (area.right - area.left) / 960.0;
  std::vector<RECT> boxes;
  for (const RECT& box : boxesInPicture) {
    boxes.push_back(RECT{area.left + static_cast<int>(box.left * perPixel) - 6,
                         area.top + static_cast<int>(box.top * perPixel) - 6,
                         area.left + static_cast<int>(box.right * perPixel) + 6,
                         area.top + static_cast<int>(box.bottom * perPixel) + 6});
  }
  std::vector<int> inBox(boxes.size(), 0);
  int outside = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.Grey(x, y) >= 40) continue;
      bool found = false;
      for (std::size_t i = 0; i < boxes.size() && !found; ++i) {
        found = x >= boxes[i].left && x < boxes[i].right && y >= boxes[i].top && y < boxes[i].bottom;
        if (found) ++inBox[i];
      }
      if (!found) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(inBox[i], 50) << "box " << i;
}

TEST_F(PrintJobTest, TheAdultCertificateIsLandscapeWithItsBackgroundAndTexts) {
  ChoosePaper(2);
  PrintToPdf("adult.pdf", [] { PrintCertificate(nullptr, "Anna Schmidt", 0, 0); });
  const fs::path pdf = Pdf("adult.pdf");
  ASSERT_EQ(PageCount(pdf), 1);
  EXPECT_EQ(PageSize(pdf), "792 x 612");
  const Page page = Read(pdf, 1, true);
  // The background fitted into the margins: 2674 x 1950 from (300, 300).
  const RECT area{300, 300, 2974, 2250};
  EXPECT_EQ(page.Colour(1500, 500) & 0xF0F0F0, 0xF0E0D0u) << "the parchment";
  EXPECT_EQ(page.Colour(150, 150), 0xFFFFFFu) << "the margin";
  EXPECT_EQ(page.Colour(3100, 1200), 0xFFFFFFu) << "right of the fitted picture";
  ExpectTextsInBoxes(page, area, {RECT{160, 366, 900, 416}, RECT{160, 468, 600, 500}});
  // The background is the one picture; the texts stay text.
  EXPECT_EQ(ImageCount(Run({"pdfimages", "-list", pdf.string()})), 1);
  EXPECT_NE(Run({"pdftotext", pdf.string(), "-"}).find("Anna Schmidt"), std::string::npos);
}

TEST_F(PrintJobTest, TheKidsCertificateShowsNameScoreAndDate) {
  ChoosePaper(2);
  PrintToPdf("kids.pdf", [] { PrintCertificate(nullptr, "Tom", 1, 42); });
  const fs::path pdf = Pdf("kids.pdf");
  ASSERT_EQ(PageCount(pdf), 1);
  EXPECT_EQ(PageSize(pdf), "792 x 612");
  const Page page = Read(pdf, 1, true);
  EXPECT_EQ(page.Colour(1500, 500) & 0xF0F0F0, 0xF0F0B0u) << "the kids' sunshine";
  ExpectTextsInBoxes(page, RECT{300, 300, 2974, 2250},
                     {RECT{150, 210, 750, 280}, RECT{150, 308, 750, 378}, RECT{175, 448, 650, 500}});
  // A move list printed next is upright again.
  PrintToPdf("after.pdf", [] {
    outstring(nullptr, "START");
    outstring(nullptr, "upright");
    outstring(nullptr, "DONE");
  });
  EXPECT_EQ(PageSize(Pdf("after.pdf")), "612 x 792");
}

}  // namespace
