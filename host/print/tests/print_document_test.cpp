// Printing pages: the PDF that reaches a file or `lp`, read back with
// poppler-utils, and the errors of printing out of order or to a place
// that cannot take the file.
#include <sstream>

#include "print_test_support.h"

namespace printtest {
namespace {

// Runs print jobs through the session calls and checks what comes out: a PDF file, the arguments
// of the fake `lp`, or an error code. The fixture's MakeSession supplies the session, format and
// settings that the calls share. A job goes from destination to document, page, drawing, end of
// page and end of document, mostly through PrintPage. The PDF is then read back as text, page size
// and pixels. Raster rows count down from the top while context coordinates run up from the
// bottom, so the checks subtract y from the page height. Colours are 0xRRGGBB, as Raster::At packs
// them.
constexpr std::uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

TEST_F(PrintTest, PageReachesAPdfFileWithItsTextAndShape) {
  MakeSession();
  // A name no shell could take as it is.
  const fs::path pdf = folder_ / "-n 'quoted' $(id) `x`; ü\nline.pdf";
  // The readers get the full path, which starts with the folder, so the name's leading "-n" cannot
  // be taken for an option.
  ASSERT_EQ(SetFileDestination(pdf), noErr);
  ASSERT_EQ(PrintPage("Hello printer"), noErr);
  EXPECT_NE(PdfText(pdf).find("Hello printer"), std::string::npos);
  EXPECT_EQ(PageSize(pdf), "595 x 842");
  const Raster page = Rasterise(pdf);
  // The rows below are worked out from a height of 842, so another height stops the test before
  // any pixel is looked up.
  ASSERT_EQ(page.height, 842);
  // y runs up from the bottom of the page: the square lies 100 to 200
  // points above the bottom edge.
  EXPECT_EQ(page.At(150, 842 - 150), kRed);
  // The square spans 100 to 200 both ways: x = 250 is right of it, and y = 250 on the next line is
  // above it.
  EXPECT_EQ(page.At(250, 842 - 150), kWhite);
  EXPECT_EQ(page.At(150, 842 - 250), kWhite);
  // The exact list also shows that no temporary file stays beside the PDF. The order is by byte:
  // "-", then "D", then "b".
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"-n 'quoted' $(id) `x`; ü\nline.pdf", "Documents", "bin"}));
}

TEST_F(PrintTest, LandscapeTurnsThePageAndScaleShrinksTheDrawing) {
  MakeSession();
  ASSERT_EQ(PMSetOrientation(format_, kPMLandscape, false), noErr);
  ASSERT_EQ(PMSetScale(format_, 50), noErr);
  ASSERT_EQ(PMSetPaperIndex(format_, 1), noErr);  // US Letter
  PMRect page{};
  ASSERT_EQ(PMGetAdjustedPageRect(format_, &page), noErr);
  // At 50 percent a drawing unit is half a point, so the turned Letter page of 792 by 612 points
  // measures 1584 by 1224 units.
  EXPECT_EQ(page.right, 792 * 2);
  EXPECT_EQ(page.bottom, 612 * 2);
  const fs::path pdf = folder_ / "Documents" / "landscape.pdf";
  ASSERT_EQ(SetFileDestination(pdf), noErr);
  ASSERT_EQ(PrintPage("Turned"), noErr);
  // The scale changes the drawing only; the sheet keeps its size in points.
  EXPECT_EQ(PageSize(pdf), "792 x 612");
  const Raster raster = Rasterise(pdf);
  EXPECT_EQ(raster.At(75, 612 - 75), kRed);    // the square at half size: 50 to 100 points
  EXPECT_EQ(raster.At(125, 612 - 75), kWhite);
}

// What is drawn through the page's port reaches the page as an image of
// its inked part, under what is drawn through the context afterwards; text
// in a scaled context is drawn at the scaled size, as text.
TEST_F(PrintTest, PortPixelsLieUnderLaterContextDrawingAndTextFollowsTheScale) {
  MakeSession();
  const fs::path pdf = folder_ / "layers.pdf";
  ASSERT_EQ(SetFileDestination(pdf), noErr);
  ASSERT_EQ(PMSessionBeginCGDocument(session_, settings_, format_), noErr);
  ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
  CGrafPtr port = nullptr;
  ASSERT_EQ(PMSessionGetQuickDrawPort(session_, &port), noErr);
  CGrafPtr saved = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&saved, &savedDevice);
  // The current port is shared state: it is saved above and put back after the painting, so that
  // later QuickDraw calls do not land on the page.
  SetGWorld(port, nullptr);
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  // A Rect lists top, left, bottom, right: this band is 200 wide and 100 high.
  const Rect band{100, 100, 200, 300};  // points from the top-left corner
  PaintRect(&band);
  SetGWorld(saved, savedDevice);
  CGContextRef context = nullptr;
  ASSERT_EQ(PMSessionGetCGGraphicsContext(session_, &context), noErr);
  CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  // In the context's upward y this is 642 to 742, the same rows as the band. It covers x 200 to
  // 400, so the two overlap from 200 to 300.
  CGContextFillRect(context, CGRectMake(200, 842 - 200, 200, 100));
  CGContextSaveGState(context);
  CGContextScaleCTM(context, 0.5, 0.5);
  CGContextSelectFont(context, "Liberation Sans", 48, kCGEncodingMacRoman);
  CGContextSetRGBFillColor(context, 0, 0, 0, 1);
  // Under the half scale the text starts at point (72, 100), and the font size of 48 becomes 24.
  CGContextShowTextAtPoint(context, 144, 200, "Half", 4);
  CGContextRestoreGState(context);
  ASSERT_EQ(PMSessionEndPage(session_), noErr);
  ASSERT_EQ(PMSessionEndDocument(session_), noErr);

  const Raster page = Rasterise(pdf);
  // Row 150 crosses both shapes: x = 150 meets only the band, 250 the overlap, and 350 only the
  // context's rectangle.
  EXPECT_EQ(page.At(150, 150), 0x0000FFu);
  EXPECT_EQ(page.At(250, 150), kRed) << "the context's drawing lies over the port's";
  EXPECT_EQ(page.At(350, 150), kRed);
  EXPECT_EQ(page.At(50, 50), kWhite);
  // One image, of the blue band only.
  std::istringstream images(Run({"pdfimages", "-list", pdf.string()}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(images, line);) lines.push_back(line);
  // `pdfimages -list` prints two heading lines and then a line for each image, so three lines mean
  // one image, described by lines[2].
  ASSERT_EQ(lines.size(), 3u);
  std::istringstream first(lines[2]);
  std::string pageNumber, number, type;
  int width = 0, height = 0;
  first >> pageNumber >> number >> type >> width >> height;
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  // The word at 24 points: its box about as high as the font's line.
  const std::string boxes = Run({"pdftotext", "-bbox", pdf.string(), "-"});
  const std::size_t word = boxes.find(">Half<");
  ASSERT_NE(word, std::string::npos) << boxes;
  // Searching backwards from the text finds the tag that encloses it, so the box read below
  // belongs to this word and not to an earlier one.
  const std::size_t tag = boxes.rfind("<word", word);
  double yMin = 0, yMax = 0;
  const char* box = boxes.c_str() + boxes.find("yMin=", tag);
  // `%*f` reads past xMax without storing or counting it, which leaves two conversions.
  ASSERT_EQ(std::sscanf(box, "yMin=\"%lf\" xMax=\"%*f\" yMax=\"%lf\"", &yMin, &yMax), 2);
  // 27.6 is 1.15 times 24. Text left at 48 points would give about 55 and fail.
  EXPECT_NEAR(yMax - yMin, 27.6, 3);
}

TEST_F(PrintTest, DocumentGoesToTheDefaultPrinterThroughLp) {
  // The default is the second name, so taking the first printer of the list would not pass. The
  // printers are set before the session is made.
  SetPrinters({"office", "lab-2"}, "lab-2");
  MakeSession();
  PMDestinationType type = 0;
  ASSERT_EQ(PMSessionGetDestinationType(session_, settings_, &type), noErr);
  EXPECT_EQ(type, kPMDestinationPrinter);
  ASSERT_EQ(PMSetCopies(settings_, 2, false), noErr);
  ASSERT_EQ(PrintPage("To the printer"), noErr);
  const std::vector<std::string> arguments = LpArguments();
  ASSERT_EQ(arguments.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 4),
            (std::vector<std::string>{"-d", "lab-2", "-n", "2"}));
  EXPECT_EQ(arguments[4].front(), '/');
  EXPECT_FALSE(fs::exists(arguments[4]));  // the temporary file is gone
  // The fake `lp` copied the document while it ran, so the text can be checked although the
  // original is gone.
  EXPECT_NE(PdfText(folder_ / "lp-copy.pdf").find("To the printer"), std::string::npos);
}

TEST_F(PrintTest, FailingLpIsReported) {
  SetPrinters({"office"}, "");
  SetLpExitStatus(1);
  MakeSession();
  // PrintPage returns the status of ending the document, and the arguments checked below show that
  // `lp` did run.
  EXPECT_EQ(PrintPage("Lost"), kPMGeneralError);
  EXPECT_EQ(PMSessionError(session_), kPMGeneralError);
  EXPECT_EQ(LpArguments()[1], "office");  // the only printer is the default
  // The temporary document goes away after a failure too.
  EXPECT_FALSE(fs::exists(LpArguments().back()));
}

TEST_F(PrintTest, WithoutPrintersTheDefaultIsAPdfInDocuments) {
  // SetUp has already installed an `lpstat` that lists no printers.
  MakeSession();
  PMDestinationType type = 0;
  ASSERT_EQ(PMSessionGetDestinationType(session_, settings_, &type), noErr);
  EXPECT_EQ(type, kPMDestinationFile);
  CFURLRef location = nullptr;
  ASSERT_EQ(PMSessionCopyDestinationLocation(session_, settings_, &location), noErr);
  char path[1024];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(location, true, reinterpret_cast<UInt8*>(path), sizeof path));
  // A Copy call hands its reference to the caller, who releases it.
  CFRelease(location);
  EXPECT_EQ(fs::path(path), folder_ / "Documents" / "Untitled.pdf");
  // The refused change leaves the file destination in force: the page printed next still lands in
  // Untitled.pdf.
  EXPECT_EQ(PMSessionSetDestination(session_, settings_, kPMDestinationPrinter, nullptr, nullptr), kPMNoDefaultPrinter);
  ASSERT_EQ(PrintPage("Default"), noErr);
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(PrintTest, UnfinishedOrFailedDocumentsLeaveTheOldFileAlone) {
  MakeSession();
  const fs::path pdf = folder_ / "kept.pdf";
  // The unnamed stream closes at the end of the statement, so "old" is on disk before printing
  // begins.
  std::ofstream(pdf) << "old";
  ASSERT_EQ(SetFileDestination(pdf), noErr);
  ASSERT_EQ(PMSessionBeginCGDocument(session_, settings_, format_), noErr);
  ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
  // Documents, bin, kept.pdf and the file being written make four.
  EXPECT_EQ(FilesIn(folder_).size(), 4u);  // the new document beside the old one
  ReleaseSession();                        // abandons the document
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"Documents", "bin", "kept.pdf"}));
  std::ifstream in(pdf);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

TEST_F(PrintTest, UnwritablePlacesGiveTheFileSystemsError) {
  MakeSession();
  // Setting the destination does not look for the folder; the error comes when the document
  // begins.
  ASSERT_EQ(SetFileDestination(folder_ / "missing" / "x.pdf"), noErr);
  EXPECT_EQ(PMSessionBeginCGDocument(session_, settings_, format_), dirNFErr);
  EXPECT_EQ(PMSessionError(session_), dirNFErr);
  // A folder in the file's place: the document is written, the rename fails.
  fs::create_directories(folder_ / "taken.pdf" / "inside");
  ASSERT_EQ(SetFileDestination(folder_ / "taken.pdf"), noErr);
  // The folder is not empty, so a rename cannot replace it. Which error results is left open.
  EXPECT_NE(PrintPage("Nowhere"), noErr);
  // The written document is removed after the failed rename, and the folder keeps its place.
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"Documents", "bin", "taken.pdf"}));
}

TEST_F(PrintTest, CallsOutOfOrderAreOutOfScope) {
  MakeSession();
  CGContextRef context = nullptr;
  // With no document begun, each of these four calls is refused.
  EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), kPMOutOfScope);
  EXPECT_EQ(PMSessionGetCGGraphicsContext(session_, &context), kPMOutOfScope);
  EXPECT_EQ(PMSessionEndPage(session_), kPMOutOfScope);
  EXPECT_EQ(PMSessionEndDocument(session_), kPMOutOfScope);
  ASSERT_EQ(SetFileDestination(folder_ / "order.pdf"), noErr);
  ASSERT_EQ(PMSessionBeginCGDocument(session_, settings_, format_), noErr);
  // The refusal does not disturb the open document, which goes on to take a page below.
  EXPECT_EQ(PMSessionBeginCGDocument(session_, settings_, format_), kPMOutOfScope);
  EXPECT_EQ(PMSessionGetCGGraphicsContext(session_, &context), kPMOutOfScope);  // no page yet
  CGrafPtr port = nullptr;
  EXPECT_EQ(PMSessionGetQuickDrawPort(session_, &port), kPMOutOfScope);
  ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
  EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), kPMOutOfScope);
  // The page's raster: one a page, at the format's 72 dots per inch.
  ASSERT_EQ(PMSessionGetQuickDrawPort(session_, &port), noErr);
  CGrafPtr again = nullptr;
  ASSERT_EQ(PMSessionGetQuickDrawPort(session_, &again), noErr);
  EXPECT_EQ(again, port);
  Rect bounds{};
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.right, 595);
  EXPECT_EQ(bounds.bottom, 842);
  // Ending the document ends its open page.
  EXPECT_EQ(PMSessionEndDocument(session_), noErr);
  EXPECT_EQ(PageSize(folder_ / "order.pdf"), "595 x 842");
}

TEST_F(PrintTest, FormatValuesAreCheckedAndValidated) {
  MakeSession();
  PMResolution resolution{};
  ASSERT_EQ(PMGetResolution(format_, &resolution), noErr);
  EXPECT_EQ(resolution.hRes, 72);
  EXPECT_EQ(resolution.vRes, 72);
  // The two values of `fine` differ, so a mix-up of the axes would show; `zero` has just one bad
  // axis, and that is enough for refusal.
  const PMResolution fine{300, 600}, zero{0, 300};
  EXPECT_EQ(PMSetResolution(format_, &fine), noErr);
  EXPECT_EQ(PMSetResolution(format_, &zero), kPMValueOutOfRange);
  ASSERT_EQ(PMGetResolution(format_, &resolution), noErr);
  // Still 600 and not 300: the refused call changed nothing, not even its valid axis.
  EXPECT_EQ(resolution.vRes, 600);
  EXPECT_EQ(PMSetOrientation(format_, 9, false), kPMValueOutOfRange);
  EXPECT_EQ(PMSetScale(format_, 0), kPMValueOutOfRange);
  EXPECT_EQ(PMSetPaperIndex(format_, kPMPaperCount), kPMValueOutOfRange);
  EXPECT_EQ(PMSetCopies(settings_, 0, false), kPMValueOutOfRange);
  // Starts as true so that the false expected below must have been written by the call.
  Boolean changed = true;
  ASSERT_EQ(PMSetScale(format_, 100), noErr);
  ASSERT_EQ(PMSessionValidatePageFormat(session_, format_, &changed), noErr);
  EXPECT_FALSE(changed);
  // Setting takes any scale tried here but 0; validation then brings 1000 down to 400 and reports
  // the change.
  ASSERT_EQ(PMSetScale(format_, 1000), noErr);
  ASSERT_EQ(PMSessionValidatePageFormat(session_, format_, &changed), noErr);
  EXPECT_TRUE(changed);
  double scale = 0;
  ASSERT_EQ(PMGetScale(format_, &scale), noErr);
  EXPECT_EQ(scale, 400);
}

TEST_F(PrintTest, ReleasedAndForeignObjectsAreRefused) {
  MakeSession();
  PMPageFormat other = nullptr;
  ASSERT_EQ(PMCreatePageFormat(&other), noErr);
  // Creation gives one reference and this adds a second, so only the second release ends the
  // object.
  ASSERT_EQ(PMRetain(other), noErr);
  EXPECT_EQ(PMRelease(other), noErr);
  EXPECT_EQ(PMSetScale(other, 50), noErr);  // one reference left
  EXPECT_EQ(PMRelease(other), noErr);
  EXPECT_EQ(PMSetScale(other, 50), kPMInvalidParameter);
  EXPECT_EQ(PMRelease(other), kPMInvalidParameter);
  // A readable address that is no printing object must give an error as well, even when cast to
  // the right type.
  int notAnObject = 0;
  EXPECT_EQ(PMRelease(&notAnObject), kPMInvalidParameter);
  EXPECT_EQ(PMSessionDefaultPageFormat(session_, reinterpret_cast<PMPageFormat>(&notAnObject)), kPMInvalidParameter);
  EXPECT_EQ(PMCreateSession(nullptr), kPMInvalidParameter);
}

}  // namespace
}  // namespace printtest
