// The 3D board's scene updates: layers rebuilt only when marked, what the
// user sees at the squares' projected centres (highlights, coordinates,
// square names, the blindfold), a display rectangle that moves, slides
// timed on an injected clock, and the quotation's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "CQuorvinGame.h"
#include "WinDeviceContexts.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"
#include "board3d_scene.h"
#include "window_manager.h"

namespace {

using board3dtest::Board3DScene;
using board3dtest::Frame;

// A board square's centre (or a point beside it) in window pixels.
POINT At(DisplayBoard_3D* renderer, unsigned char square, float dx = 0, float dy = 0) {
  // The low three bits of the square are its file and the high four its row counted from rank 8.
  // The offsets are in square widths, so dx 0.44 is a point just inside the right edge, which lies
  // at 0.5.
  return renderer->ProjectToWindow(Display3D::Vector3{static_cast<float>(square & 7) - 3.5f + dx,
                                                      static_cast<float>(7 - (square >> 4)) - 3.5f + dy, 0});
}

// The difference is that of the channel that differs most, from 0 to 255. The tests take less than
// 8 as unchanged and ask for more than 30, 40 or 60 as a visible change.
int Distance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

TEST(Board3DFrameTest, LayersAreRebuiltOnlyWhenMarked) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  scene.SetUpInitialPosition();
  scene.Draw();
  DisplayBoard_3D* renderer = scene.Renderer();
  // The counts are returned by value, so this copy stays as it was while later draws raise the
  // renderer's own counters.
  const DisplayBoard_3D::Rebuilds first = renderer->RebuildCounts();
  EXPECT_EQ(first.pieces, 1);
  EXPECT_EQ(first.decals, 1);
  // Nothing is marked between these draws, so none of the six counters may move.
  scene.Draw();
  scene.Draw();
  const DisplayBoard_3D::Rebuilds idle = renderer->RebuildCounts();
  EXPECT_EQ(idle.pieces, first.pieces);
  EXPECT_EQ(idle.shadows, first.shadows);
  EXPECT_EQ(idle.decals, first.decals);
  EXPECT_EQ(idle.text, first.text);
  EXPECT_EQ(idle.arrows, first.arrows);
  EXPECT_EQ(idle.quote, first.quote);
  // A move marks the pieces alone; a highlight the decals; a square text
  // the texts; a geometry change nothing.
  scene.Board().RemovePiece(0x64);
  // Removing and adding a piece are two changes, yet they cost a single rebuild, because marked
  // layers are only rebuilt at the next draw.
  scene.Board().AddPiece(0x15, 0x44);
  scene.Board().SetSquareHighlight(0x44, 8);
  scene.Board().DrawTextOnSquare(0x33, "x");
  renderer->SettingsChanged(0x8000);
  scene.Draw();
  const DisplayBoard_3D::Rebuilds after = renderer->RebuildCounts();
  EXPECT_EQ(after.pieces, idle.pieces + 1);
  EXPECT_EQ(after.decals, idle.decals + 1);
  EXPECT_EQ(after.text, idle.text + 1);
  EXPECT_EQ(after.shadows, idle.shadows);
  EXPECT_EQ(after.quote, idle.quote);
  // The quote is redrawn only when asked with a new one.
  renderer->SettingsChanged(0x1FFFFFF);
  scene.Draw();
  EXPECT_EQ(renderer->RebuildCounts().quote, after.quote + 1);
}

TEST(Board3DFrameTest, AMoveIsShownAtItsSquaresAfterTheUpdate) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  // Reflections and shadows are off so that neighbouring pieces cannot colour the two pixels
  // compared. They are set before Load, which ends by telling the renderer that its settings
  // changed.
  scene.Board().GetSettings()->piecesCanReflect3D = 0;
  scene.Board().GetSettings()->shadowType3D = 0;
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2000, 0, 0));
  scene.Draw();
  // The empty board is kept as the reference for what d7 must look like once its pawn has gone.
  const Frame empty = Board3DScene::ReadFrame();
  scene.SetUpInitialPosition();
  scene.Draw();
  DisplayBoard_3D* renderer = scene.Renderer();
  // The camera does not change during the test, so these points hold for every frame compared.
  const POINT d7 = At(renderer, 0x13);
  const POINT d5 = At(renderer, 0x33);
  const Frame before = Board3DScene::ReadFrame();
  scene.Board().RemovePiece(0x13);
  scene.Board().AddPiece(0x25, 0x33);
  scene.Draw();
  const Frame after = Board3DScene::ReadFrame();
  EXPECT_GT(Distance(before.At(d7.x, d7.y), after.At(d7.x, d7.y)), 40) << "the pawn has left d7";
  EXPECT_LT(Distance(empty.At(d7.x, d7.y), after.At(d7.x, d7.y)), 8) << "d7 is empty";
  EXPECT_GT(Distance(before.At(d5.x, d5.y), after.At(d5.x, d5.y)), 40) << "the pawn stands on d5";
  auto brightness = [](std::uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF); };
  // The sum of the three channels runs from 0 to 765. Being 120 darker than the bare square, 40 a
  // channel on average, shows that the piece is a black one and not merely some change.
  EXPECT_LT(brightness(after.At(d5.x, d5.y)) + 120, brightness(empty.At(d5.x, d5.y))) << "a black pawn, dark";
}

TEST(Board3DFrameTest, HighlightsCoordinatesAndSquareNames) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2000, 0, 0));
  DisplayBoard_3D* renderer = scene.Renderer();
  _BOARD_SETTINGS* settings = scene.Board().GetSettings();
  // Each call sets the coordinate mode, reports the settings as changed, draws and returns the
  // frame, so the three frames differ in that mode alone.
  auto draw = [&](int coordinates) {
    settings->boardCoordinates = coordinates;
    renderer->SettingsChanged(0xFFFFFF);
    scene.Draw();
    return Board3DScene::ReadFrame();
  };
  const Frame none = draw(0);
  const Frame labels = draw(1);
  const Frame names = draw(2);
  // Rank 1's label sits in the left margin beside a1, its name on a1.
  const POINT margin = renderer->ProjectToWindow(Display3D::Vector3{-4.375f, -3.5f, 0});
  int labelPixels = 0;
  int namePixels = 0;
  // The glyph's exact pixels are not known, so changed pixels are counted over a 13 x 13 patch,
  // and more than 5 of its 169 must differ strongly.
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      labelPixels += Distance(none.At(margin.x + dx, margin.y + dy), labels.At(margin.x + dx, margin.y + dy)) > 60;
      const POINT a1 = At(renderer, 0x70);
      namePixels += Distance(none.At(a1.x + dx, a1.y + dy), names.At(a1.x + dx, a1.y + dy)) > 60;
    }
  }
  EXPECT_GT(labelPixels, 5) << "the label 1 is drawn with coordinates 1";
  EXPECT_GT(namePixels, 5) << "a1 is named with coordinates 2";
  const POINT margin2 = renderer->ProjectToWindow(Display3D::Vector3{-4.375f, -3.5f, 0});
  // With mode 2 the margin must look as it does with mode 0, since the names stand on the squares
  // instead.
  EXPECT_LT(Distance(none.At(margin2.x, margin2.y), names.At(margin2.x, margin2.y)), 8) << "no margin labels with 2";

  // A highlight frames its square: the band inside the square's edge.
  draw(0);
  // This frame is taken without coordinates, so that differences from the next one come from the
  // highlights.
  const Frame plain = Board3DScene::ReadFrame();
  scene.Board().SetSquareHighlight(0x33, 2);  // d5, light
  scene.Board().SetSquareHighlight(0x34, 8);  // e5, dark, the last move's colour
  scene.Draw();
  const Frame lit = Board3DScene::ReadFrame();
  for (unsigned char square : {0x33, 0x34}) {
    // The band is sampled 0.06 of a square inside the edge and must change, while the centre must
    // not: the highlight is a frame, not a fill.
    const POINT band = At(renderer, square, 0.44f, 0);
    const POINT centre = At(renderer, square);
    EXPECT_GT(Distance(plain.At(band.x, band.y), lit.At(band.x, band.y)), 30) << int(square);
    EXPECT_LT(Distance(plain.At(centre.x, centre.y), lit.At(centre.x, centre.y)), 8) << int(square);
  }
}

// A tutorial may highlight every square: 64 highlights and the margin's
// three decals all show, the last square's too.
TEST(Board3DFrameTest, EverySquareHighlightedShowsEveryHighlight) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2000, 0, 0));
  DisplayBoard_3D* renderer = scene.Renderer();
  scene.Draw();
  const Frame plain = Board3DScene::ReadFrame();
  for (int square = 0; square < 128; ++square)
    if ((square & 0x88) == 0) scene.Board().SetSquareHighlight(static_cast<unsigned char>(square), 2 | 8);
  // All the highlights are set before this one draw, so the decals have to hold the full number at
  // once.
  scene.Draw();
  const Frame lit = Board3DScene::ReadFrame();
  // The squares sampled are the first, one in the middle and the last: a8, e4 and h1.
  for (unsigned char square : {0x00, 0x44, 0x77}) {
    const POINT band = At(renderer, square, 0.44f, 0);
    EXPECT_GT(Distance(plain.At(band.x, band.y), lit.At(band.x, band.y)), 30) << int(square);
  }
}

TEST(Board3DFrameTest, ABlindfoldedPlayerSeesNoPiecesButTheDecals) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2000, 0, 0));
  DisplayBoard_3D* renderer = scene.Renderer();
  scene.Board().GetSettings()->blindfold = 1;
  scene.Draw();
  // Three frames are compared: this one with no highlight, the next with a highlight but no
  // pieces, and the last with both. Pieces must make no difference between the last two.
  const Frame plain = Board3DScene::ReadFrame();
  scene.Board().SetSquareHighlight(0x44, 2);
  scene.Draw();
  const Frame empty = Board3DScene::ReadFrame();
  scene.SetUpInitialPosition();
  scene.Draw();
  const Frame blind = Board3DScene::ReadFrame();
  // Each of these squares, a8, e8, e2 and h1, holds a piece in the initial position, so a piece
  // drawn despite the blindfold would show here.
  for (unsigned char square : {0x00, 0x04, 0x64, 0x77}) {
    const POINT p = At(renderer, square);
    EXPECT_LT(Distance(empty.At(p.x, p.y), blind.At(p.x, p.y)), 8) << int(square);
  }
  const POINT band = At(renderer, 0x44, 0.44f, 0);
  EXPECT_GT(Distance(plain.At(band.x, band.y), blind.At(band.x, band.y)), 30) << "the highlight stays";
  scene.Board().GetSettings()->blindfold = 0;
  // A plain draw is enough to bring the pieces back; the test makes no SettingsChanged call after
  // clearing the blindfold.
  scene.Draw();
  const POINT e1 = At(renderer, 0x74);
  EXPECT_GT(Distance(empty.At(e1.x, e1.y), Board3DScene::ReadFrame().At(e1.x, e1.y)), 40) << "the king is back";
}

TEST(Board3DFrameTest, AMovedDisplayRectangleKeepsTheBoardInPlace) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  scene.Draw();
  const POINT before = scene.Renderer()->GetBoardPos(true);
  // The navigation bar appears on the left: the board's part of the
  // application window begins 120 pixels further right.
  WNDCLASSA record{};
  record.lpfnWndProc = &DefWindowProcA;
  record.lpszClassName = "Board3DNavigation";
  RegisterClassA(&record);
  HWND navigation = CreateWindowExA(0, "Board3DNavigation", "", WS_CHILD, 0, 0, 120, 600,
                                    GetParent(scene.Board().GetBoardWindow()), nullptr, nullptr, nullptr);
  // The window is registered first, then given its rectangle and shown. Only after that can the
  // layout be asked whether the bar is visible.
  mwWindowInfo(kMwRegister, kMwNavigation, reinterpret_cast<LONG_PTR>(navigation));
  const int place[4] = {0, 0, 120, 600};
  mwWindowInfo(kMwSetRect, kMwNavigation, reinterpret_cast<LONG_PTR>(place));
  mwWindowInfo(kMwShow, kMwNavigation, kMwShowShow);
  // Skipping returns from the test at once, so the bar is unregistered and its window destroyed
  // before that.
  if (mwGetVisibility(kMwNavigation) == 0) {
    mwWindowInfo(kMwUnregister, kMwNavigation, 0);
    DestroyWindow(navigation);
    GTEST_SKIP() << "the layout does not show the navigation bar here";
  }
  scene.Draw();
  EXPECT_EQ(CQuorvinGame::GetBoardDisplayRect().left, 120);
  // The board stays where it was on the application window, but its position is measured from the
  // display rectangle, which now begins at 120. A centre at 400 therefore becomes 280.
  EXPECT_EQ(scene.Renderer()->GetBoardPos(true).x, before.x - 120);
  EXPECT_EQ(scene.Renderer()->GetBoardPos(true).y, before.y);
  // A second draw with the same rectangle must not subtract the 120 pixels again.
  scene.Draw();
  EXPECT_EQ(scene.Renderer()->GetBoardPos(true).x, before.x - 120) << "moved once only";
  // The bar leaves the window manager before its window is destroyed, so no dead handle stays
  // registered.
  mwWindowInfo(kMwUnregister, kMwNavigation, 0);
  DestroyWindow(navigation);
}

// Each reading of the slide's clock is 10 ms later.
unsigned long gNow = 0;
// Time passes only when the clock is read, so slides end without real waiting and the last reading
// tells how long one took.
unsigned long SteppingClock() { return gNow += 10; }

TEST(Board3DFrameTest, SlidesLastByTheirSettingAndDistance) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  scene.SetUpInitialPosition();
  scene.Draw();
  // The clock is shared by all renderers and outlives this scene, so the test sets it back to null
  // at its end.
  DisplayBoard_3D::SetClockForTesting(&SteppingClock);
  struct Case {
    // The bounds follow from distance times speed. A knight's move is 2.236 squares, at 25 ms a
    // square 56 ms and at 500 ms a square 1118 ms; two squares at 100 ms make 200. The highest
    // value adds 14 ms because the clock moves in steps of 10.
    int setting;
    unsigned char from, to;
    unsigned long lowest, highest;
  };
  // A knight's move is sqrt(5) squares: 56 ms fast, 1118 ms slow; any
  // other setting moves 100 ms a square as the 2D board does.
  for (const Case c : {Case{1, 0x76, 0x55, 56, 70}, Case{2, 0x76, 0x55, 1118, 1132}, Case{3, 0x64, 0x44, 200, 214},
                       Case{1, 0x64, 0x64, 0, 20}, Case{0, 0x64, 0x44, 0, 0}}) {
    scene.Board().GetSettings()->slidingPieces = c.setting;
    // Starting from zero makes gNow the slide's own duration. Setting 0 must leave it at 0, which
    // means the clock is not read at all.
    gNow = 0;
    scene.Renderer()->SlidePiece(0x14, c.from, c.to, false);
    EXPECT_GE(gNow, c.lowest) << c.setting << " " << int(c.from);
    EXPECT_LE(gNow, c.highest) << c.setting << " " << int(c.from);
  }
  DisplayBoard_3D::SetClockForTesting(nullptr);
}

// The sRGB relative luminance of a colour (0 to 1).
double RelativeLuminance(std::uint32_t rgb) {
  // A channel byte is scaled to 0 to 1 and made linear: 128 becomes 0.502 and then about 0.216.
  // The mask lets the caller pass the shifted colour without removing the higher channels first.
  const auto channel = [](std::uint32_t value) {
    const double c = static_cast<double>(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // Green weighs most and blue least. The weights add up to 1, so white gives 1 and black 0.
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The quotation lies on the marble plaque beyond the board's far edge: the
// text's band is light marble with dark ink, as readable as print, not
// dark text over the blue wallpaper.
TEST(Board3DFrameTest, TheQuotationIsDarkInkOnALightPanel) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 1900, 750, 0));
  scene.SetUpInitialPosition();
  scene.Draw();
  const Frame frame = Board3DScene::ReadFrame();
  DisplayBoard_3D* renderer = scene.Renderer();
  // The band of the quotation's lines, at the top of its rectangle.
  const POINT topLeft = renderer->ProjectToWindow(Display3D::Vector3{-4.0f, 6.05f, -0.03f});
  const POINT bottomRight = renderer->ProjectToWindow(Display3D::Vector3{4.0f, 5.3f, -0.03f});
  // These checks come before any pixel is read: an empty band would leave no luminances to index,
  // and a negative row would lie outside the frame.
  ASSERT_LT(topLeft.x, bottomRight.x);
  ASSERT_LT(topLeft.y, bottomRight.y);
  ASSERT_GE(topLeft.y, 0);
  std::vector<double> luminances;
  for (int y = topLeft.y; y <= bottomRight.y; ++y)
    for (int x = topLeft.x; x <= bottomRight.x; ++x) luminances.push_back(RelativeLuminance(frame.At(x, y)));
  std::sort(luminances.begin(), luminances.end());
  // Letters cover the smaller part of the band, so after sorting, the value three quarters of the
  // way up belongs to the panel, and the one a fiftieth of the way up to the ink.
  const double panel = luminances[luminances.size() * 3 / 4];
  const double ink = luminances[luminances.size() / 50];
  EXPECT_GT(panel, 0.3) << "a light panel behind the text (the wallpaper is below 0.15)";
  // This is the usual contrast ratio, where 4.5 is the accepted minimum for body text. A panel of
  // 0.3 with ink of 0.02 gives 0.35 / 0.07 = 5.
  EXPECT_GT((panel + 0.05) / (ink + 0.05), 4.5) << "the text's contrast with the panel";
  // Pixels darker than a quarter of the panel count as ink; requiring over 100 of them keeps a few
  // dark specks from passing as text.
  const auto inked = std::count_if(luminances.begin(), luminances.end(), [&](double l) { return l < panel / 4; });
  EXPECT_GT(inked, 100) << "the quotation is drawn";
}

// The layout is tested without a 3D device: it needs only a DC to measure text and two fonts that
// differ in nothing but the italic flag.
class Board3DQuoteLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    upright_ = CreateFontA(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 4, 2, "Quorvin");
    italic_ = CreateFontA(14, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 4, 2, "Quorvin");
  }
  void TearDown() override {
    DeleteObject(upright_);
    DeleteObject(italic_);
    DeleteDC(dc_);
  }
  // The font is selected before measuring because the text extent is that of the font currently in
  // the DC.
  int Width(const std::string& text, HFONT font) {
    SelectObject(dc_, font);
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  }
  HDC dc_ = nullptr;
  HFONT upright_ = nullptr;
  HFONT italic_ = nullptr;
};

TEST_F(Board3DQuoteLayout, OneLineIsCentredWithItsAuthorItalic) {
  // The quotation is split between its two dashes. The first dash is dropped and the second begins
  // the author's piece, which stays on the same line.
  const auto pieces = DisplayBoard_3D::LayOutQuote(dc_, "Jouez juste. -- Un maitre", 512, upright_, italic_);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, "Jouez juste. ");
  EXPECT_FALSE(pieces[0].italic);
  EXPECT_EQ(pieces[1].text, "- Un maitre");
  EXPECT_TRUE(pieces[1].italic);
  EXPECT_EQ(pieces[0].y, 0);
  EXPECT_EQ(pieces[1].y, 0);
  const int whole = Width("Jouez juste. -- Un maitre", upright_);
  // The centre of 512 is 256. The line is centred by the width of the whole string, both dashes
  // included, measured in the upright font.
  EXPECT_EQ(pieces[0].x, 256 - whole / 2);
}

TEST_F(Board3DQuoteLayout, WithoutDashesAllIsUpright) {
  const auto pieces = DisplayBoard_3D::LayOutQuote(dc_, "Les pions sont l'ame des echecs.", 512, upright_, italic_);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FALSE(pieces[0].italic);
  EXPECT_GT(pieces[0].x, 0);
}

TEST_F(Board3DQuoteLayout, ALongQuotationTakesTwoLinesSplitAtASpace) {
  const std::string quote =
      "Le jeu des echecs n'est pas un simple amusement : on y apprend la prevoyance, la circonspection et la "
      "prudence. -- Benjamin Franklin";
  const auto pieces = DisplayBoard_3D::LayOutQuote(dc_, quote.c_str(), 512, upright_, italic_);
  // The three pieces are the first line, the rest of the quotation on the second line, and the
  // author in italics.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].y, 0);
  EXPECT_GT(pieces[1].y, 0);
  // The space at the split stays at the end of the first line, so no character is lost there.
  EXPECT_EQ(pieces[0].text.back(), ' ');
  EXPECT_LT(Width(pieces[0].text, upright_), 512);
  EXPECT_TRUE(pieces[2].italic);
  // Putting back the one dropped dash must give the original text exactly, which proves that
  // nothing else was lost or repeated.
  EXPECT_EQ(pieces[0].text + pieces[1].text + "-" + pieces[2].text, quote);
}

TEST_F(Board3DQuoteLayout, ALongQuotationWithoutSpacesStartsAtTheLeftEdge) {
  const std::string quote(120, 'w');
  // With no space to split at, the text stays in one piece. Centring a line wider than 512 would
  // give a negative x, so it starts at 0 instead.
  const auto pieces = DisplayBoard_3D::LayOutQuote(dc_, quote.c_str(), 512, upright_, italic_);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].x, 0);
  EXPECT_EQ(pieces[0].y, 0);
}

}  // namespace

namespace {

// The view keys of the board window act on the 3D board: arrows tilt and
// turn, Page keys zoom, the minus key turns the board through 257 frames
// (its frame-rate test).
TEST(Board3DFrameTest, ViewKeysTiltTurnAndZoomTheBoard) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  // Tilt 500 and zoom 2600 lie well inside their limits of 0 to 1047 and 1100 to 5000, so a key's
  // step is not swallowed by a limit.
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2600, 500, 1000));
  scene.Draw();
  HWND window = scene.Board().GetBoardWindow();
  DisplayBoard_3D* renderer = scene.Renderer();
  const int tilt = renderer->GetBoardAngle();
  const int turn = renderer->GetBoardRotation();
  const int zoom = renderer->GetBoardSize();
  // SendMessage returns only after the window procedure has handled the key, so the new value can
  // be read at once.
  SendMessageA(window, WM_KEYDOWN, VK_UP, 0);
  EXPECT_GT(renderer->GetBoardAngle(), tilt);
  SendMessageA(window, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_GT(renderer->GetBoardRotation(), turn);
  SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_GT(renderer->GetBoardSize(), zoom);
  // Page Up must undo Page Down exactly, so both keys have to use the same step.
  SendMessageA(window, WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(renderer->GetBoardSize(), zoom);
  const int before = renderer->GetBoardRotation();
  // 109 is the virtual key of the numeric keypad's minus. The turning is finished when the call
  // returns, and the rotation must not have come back to its starting value.
  SendMessageA(window, WM_KEYDOWN, 109, 0);
  EXPECT_NE(renderer->GetBoardRotation(), before) << "the frame-rate test turned the board";
}

}  // namespace
