// The 2D board drawn through the real renderer for every built 2D set:
// pieces where the position has them, turn lights, coordinates, highlights,
// arrows, texts, ghosts, blindfold, no fringe of the key colour, the hit
// tests, slides on an injected clock, exported pieces, and each set beside
// its golden picture as board_tool draws it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "dib.h"
#include "display_board_2d.h"
#include "rendered_board.h"
#include "set_test_support.h"

namespace {

using Picture = std::vector<std::uint32_t>;

// The golden name joins the file names of the two descriptions without their endings: a.board with
// b.pieces gives a_b.
struct SetPair {
  std::string board;
  std::string golden;  // board and piece picture names
};

// Every built 2D board with its preferred pieces.
std::vector<SetPair> BuiltBoards() {
  RenderedBoard probe(QUORVIN_DATA_FOLDER, "Noyer (grand)", "");
  std::vector<SetPair> pairs;
  std::set<std::string> seen;
  for (int i = 0; i < boardSetCount(); ++i) {
    tag_BOARD board{};
    getBoardData(&board, i);
    // The class is tested as a bit in the upper half of the flags; 3D boards have no place in
    // these tests.
    if (((board.flags >> 16) & setclass::k3D) != 0) continue;
    tag_PIECE_SET pieces{};
    // The preferred piece set is looked up by the board's index, so i has to stay the index in the
    // full list and not the position in pairs.
    getPieceSetData(&pieces, getPreferredPieceSet(i));
    const std::string golden = std::filesystem::path(board.mainItem).stem().string() + "_" +
                               std::filesystem::path(pieces.mainItem).stem().string();
    pairs.push_back(SetPair{board.name, golden});
  }
  return pairs;
}

// Draw stores the size of its picture, and At needs that width to find a pixel, so a test draws
// before it looks at any point. Centre reads the current orientation: points must be taken while
// the board is still turned as it was for the picture.
class Board2DTest : public ::testing::Test {
 protected:
  void Open(const std::string& board) {
    rendered_ = std::make_unique<RenderedBoard>(QUORVIN_DATA_FOLDER, board, "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
  }
  Picture Draw() { return rendered_->Pixels(&width_, &height_); }
  // Pixels lie row after row without padding: in a picture 540 wide, the point (10, 2) is entry
  // 1090. The point is not checked against the picture's edges.
  std::uint32_t At(const Picture& picture, POINT p) const { return picture[p.y * width_ + p.x]; }
  ChessBoard& Board() { return rendered_->Board(); }
  // The cast is unchecked and holds only while a 2D set is open.
  DisplayBoard_2D& Renderer() { return *static_cast<DisplayBoard_2D*>(Board().GetRenderer()); }
  // The centre of a square (0x88) in the picture, and a point near its edge.
  POINT Centre(unsigned char square) {
    const bool flipped = Board().GetSettings()->blackOnBottom != 0;
    const int row = square >> 4;
    const int file = square & 7;
    POINT corners[4];
    // The renderer wants the row and file as shown on the screen. On a turned board both are
    // mirrored: e2, 0x64, is row 6 and file 4 and becomes row 1 and file 3. Corners 0 and 2 lie
    // opposite each other, so their mean is the centre.
    Renderer().GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
    return POINT{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }
  POINT NearEdge(unsigned char square) {
    const POINT centre = Centre(square);
    // An eighth of the board is a square, so a sixteenth is half of one. For a board of 640 pixels
    // half is 40, and the point lies 38 to the left of the centre, 2 pixels inside the edge.
    const int half = Board().GetBoardSet()->boardSize / 16;
    return POINT{centre.x - half + 2, centre.y};
  }
  int Differing(const Picture& a, const Picture& b) const {
    int count = 0;
    // Only the length both pictures share is compared, so a difference in size alone does not
    // count.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
    return count;
  }

  std::unique_ptr<RenderedBoard> rendered_;
  int width_ = 0;
  int height_ = 0;
};

TEST_F(Board2DTest, PiecesShowWhereThePositionHasThem) {
  for (const SetPair& pair : BuiltBoards()) {
    Open(pair.board);
    for (int flipped : {0, 1}) {
      rendered_->Apply("black_on_bottom=" + std::to_string(flipped));
      Board().ClearBoard();
      // The empty board is drawn in the same orientation as the full one, so a centre that differs
      // between them can only be due to a piece.
      const Picture empty = Draw();
      rendered_->SetPosition("");
      const Picture initial = Draw();
      for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
          const unsigned char square = static_cast<unsigned char>(row * 16 + file);
          const POINT centre = Centre(square);
          // Row 0 is the eighth rank, so rows 0, 1, 6 and 7 hold the pieces at the start,
          // whichever way the board is turned.
          const bool occupied = row < 2 || row > 5;
          EXPECT_EQ(At(initial, centre) != At(empty, centre), occupied)
              << pair.board << " square " << int(square) << " flipped " << flipped;
          // The hit test must undo what Centre did, turned board included.
          EXPECT_EQ(Board().GetSquareFromPoint(centre, true), square) << pair.board;
          unsigned char under = 0;
          // An empty square answers 255 in place of a piece byte.
          EXPECT_EQ(Board().GetPieceFromPoint(centre, &under), occupied ? Board().GetPieceOnSquare(square) : 255);
          if (occupied) {
            EXPECT_EQ(under, square);
          }
        }
      }
      // No pixel near the key colour: the pieces' edges were blended.
      int fringe = 0;
      for (std::uint32_t pixel : initial) {
        const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        // Pure magenta counts, and so does a mixed edge pixel such as (200, 90, 190) left by
        // blending a piece with its key colour.
        if (red > 160 && blue > 160 && green < 100) ++fringe;
      }
      EXPECT_EQ(fringe, 0) << pair.board;
    }
  }
}

TEST_F(Board2DTest, TurnLightsAndCoordinatesFollowTheSettings) {
  for (const SetPair& pair : BuiltBoards()) {
    Open(pair.board);
    std::map<std::string, Picture> pictures;
    for (const char* turn : {"w", "b"}) {
      for (const char* flipped : {"0", "1"}) {
        // Settings last from one Apply to the next, so each picture's turn, orientation and lights
        // are all set before it is drawn.
        rendered_->Apply(std::string("turn=") + turn);
        rendered_->Apply(std::string("black_on_bottom=") + flipped);
        rendered_->Apply("turn_lights=1");
        pictures[std::string("light ") + turn + flipped] = Draw();
        rendered_->Apply("turn_lights=0");
        pictures[std::string("dark ") + turn + flipped] = Draw();
      }
    }
    // The loops leave the board turned and the lights off. It is turned back once, and the three
    // pictures that follow then differ in their coordinates alone.
    rendered_->Apply("black_on_bottom=0");
    for (const char* coordinates : {"0", "1", "2"}) {
      rendered_->Apply(std::string("board_coordinates=") + coordinates);
      pictures[std::string("coordinates ") + coordinates] = Draw();
    }
    const auto apart = [&](const std::string& a, const std::string& b) {
      EXPECT_GT(Differing(pictures[a], pictures[b]), 0) << pair.board << ": " << a << " / " << b;
    };
    apart("light w0", "light b0");
    apart("light w0", "light w1");
    apart("light b1", "light w1");
    apart("light w0", "dark w0");
    apart("coordinates 0", "coordinates 1");
    apart("coordinates 0", "coordinates 2");
    apart("coordinates 1", "coordinates 2");
    // With the lights off nothing else on the board may show whose turn it is.
    EXPECT_EQ(Differing(pictures["dark w0"], pictures["dark b0"]), 0) << pair.board << ": no light, no difference";
  }
}

TEST_F(Board2DTest, HighlightsArrowsTextsGhostsAndBlindfold) {
  Open("Noyer (petit)");
  // The high digit is the row counted from the eighth rank and the low digit the file counted from
  // a, so e4 is row 4, file 4.
  const unsigned char e4 = 0x44, d4 = 0x43, e2 = 0x64, c6 = 0x22;
  const Picture plain = Draw();
  rendered_->Apply("highlight=e4:8");
  rendered_->Apply("highlight=d4:16");
  // 24 is 8 and 16 together, the frame and the filling at once.
  rendered_->Apply("highlight=e2:24");
  const Picture lit = Draw();
  EXPECT_EQ(At(lit, Centre(e4)), At(plain, Centre(e4))) << "the last move's square is only framed";
  EXPECT_NE(At(lit, NearEdge(e4)), At(plain, NearEdge(e4)));
  EXPECT_NE(At(lit, Centre(d4)), At(plain, Centre(d4))) << "other highlights are filled";
  // The pawn covers the middle of e2, so only the edge can show its highlight.
  EXPECT_NE(At(lit, NearEdge(e2)), At(plain, NearEdge(e2))) << "filled and framed under the pawn";
  Board().RemoveAllHighlights();
  // Each kind of mark is removed and the plain picture checked before going on, so that a later
  // difference belongs to the newest mark.
  EXPECT_EQ(Differing(Draw(), plain), 0) << "removed highlights leave nothing behind";

  rendered_->Apply("arrow=Tb1c3");
  const Picture arrow = Draw();
  EXPECT_GT(Differing(arrow, plain), 0);
  Board().DeleteAllArrows();
  rendered_->Apply("text=c6:Ab");
  const Picture text = Draw();
  EXPECT_GT(Differing(text, plain), 0);
  Board().DeleteAllText();
  EXPECT_EQ(Differing(Draw(), plain), 0);

  rendered_->Apply("ghost=e4:Q");
  // The ghost is drawn first and taken away before a real queen is put on the same square, which
  // gives two pictures that differ only in how the queen is drawn.
  const Picture ghost = Draw();
  Board().RemoveAllGhostPieces();
  Board().AddPiece(0x11, e4);
  const Picture queen = Draw();
  Board().RemovePiece(e4);
  int hazed = 0, shown = 0;
  const int half = Board().GetBoardSet()->boardSize / 16;
  // The scan covers the middle of the square, half its width and height: with a half of 30 it runs
  // from -15 to 14 both ways, which stays clear of the edges.
  for (int dy = -half / 2; dy < half / 2; ++dy) {
    for (int dx = -half / 2; dx < half / 2; ++dx) {
      const POINT p{Centre(e4).x + dx, Centre(e4).y + dy};
      if (At(queen, p) != At(plain, p)) ++shown;
      // A ghost that was not drawn would equal the board, and one drawn at full strength would
      // equal the queen; neither adds to the count.
      if (At(ghost, p) != At(plain, p) && At(ghost, p) != At(queen, p)) ++hazed;
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(hazed, shown / 4) << "a ghost is hazed: neither the board nor the plain piece";
  EXPECT_EQ(Differing(Draw(), plain), 0) << "the plain picture comes back without the ghost";

  rendered_->Apply("highlight=d4:16");
  const Picture highlighted = Draw();
  rendered_->Apply("blindfold=1");
  const Picture blind = Draw();
  // The highlight on d4 is left in place, so the emptied board without blindfold must look just
  // like the blindfolded one, highlight included.
  Board().ClearBoard();
  rendered_->Apply("blindfold=0");
  const Picture empty = Draw();
  EXPECT_EQ(Differing(blind, empty), 0) << "blindfold hides the pieces and nothing else";
  EXPECT_EQ(At(blind, Centre(d4)), At(highlighted, Centre(d4)));
  (void)c6;
}

TEST_F(Board2DTest, PointsOffTheSquaresAnswer254Or255) {
  Open("Noyer (grand)");
  unsigned char square = 0;
  EXPECT_EQ(Board().GetPieceFromPoint(POINT{10, 10}, &square), 255) << "the frame of the board picture";
  // Both misses answer 255 for the piece; only the square tells the frame of the board from a
  // point outside it.
  EXPECT_EQ(square, kBoardSurface);
  EXPECT_EQ(Board().GetPieceFromPoint(POINT{5000, 10}, &square), 255);
  EXPECT_EQ(square, kNoSquare);
  // The square is optional: a caller that does not want it passes null.
  EXPECT_EQ(Board().GetPieceFromPoint(POINT{5000, 10}, nullptr), 255);
  EXPECT_EQ(Board().GetSquareFromPoint(POINT{10, 10}, true), kNoSquare);
  // With false, a point on the frame is given a square all the same, here the one in the top left
  // corner; with true it gets none.
  EXPECT_EQ(Board().GetSquareFromPoint(POINT{10, 10}, false), 0x00);
}

unsigned long gNow = 0;
unsigned long gStep = 0;
// Time moves only when it is read, by gStep on each reading, so the number of frames does not
// depend on the speed of the machine.
unsigned long TestClock() { return gNow += gStep; }

TEST_F(Board2DTest, SlidesLastAsLongAsTheSettingSays) {
  Open("Noyer (petit)");
  DisplayBoard_2D::SetClockForTesting(&TestClock);
  gStep = 1;
  // A slide of 25 ms read once per millisecond has frames at 1 to 24. The knight goes two rows and
  // one file, sqrt(5) or about 2.236 squares, which at 100 ms each is 223.6 ms and so 223 frames.
  const struct {
    int setting;
    unsigned char from;
    unsigned char to;
    int frames;
  } cases[] = {
      {0, 0x64, 0x44, 0},    // none
      {1, 0x64, 0x54, 24},   // 25 ms a square, one square: frames at 1..24 ms
      {2, 0x64, 0x54, 499},  // 500 ms
      {3, 0x76, 0x55, 223},  // a knight: sqrt(5) x 100 ms
      {3, 0x44, 0x44, 0},    // no way to go
  };
  for (const auto& c : cases) {
    rendered_->Apply("sliding_pieces=" + std::to_string(c.setting));
    Board().SlidePiece(0x15, c.from, c.to, false);
    EXPECT_EQ(Renderer().LastSlideFrames(), c.frames) << "setting " << c.setting;
    // The count after a slide must be the resting 73, or sprites would pile up from move to move.
    EXPECT_EQ(Renderer().Scene()->spriteCount, 1 + 64 + 8) << "the sliding sprite is gone";
  }
  Board().SlidePiece(0x0F, 0x64, 0x54, false);
  EXPECT_EQ(Renderer().LastSlideFrames(), 0) << "a kind above 5 is not drawn";
  // The clock is set for the whole class and not for one board, so it has to be put back before
  // other tests run.
  DisplayBoard_2D::SetClockForTesting(nullptr);
}

TEST_F(Board2DTest, ExportedPiecesAndDraggedPiecesRefuseUnknownBytes) {
  Open("Noyer (petit)");
  BITMAPINFOHEADER* cell = dibCreateWithColors(60, 60, 24);
  ASSERT_NE(cell, nullptr);
  // All three bytes of this grey are the same, so a changed pixel shows whatever the byte order.
  dibFillWithColor(cell, 0xECECEC);
  Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), 0, 1, 0, 0);
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint8_t* p = dibGetPixelAddress(cell, x, y);
      if (p[0] != 0xEC || p[1] != 0xEC || p[2] != 0xEC) ++inked;
      EXPECT_FALSE(p[0] == 0xFF && p[1] == 0 && p[2] == 0xFF) << "the key is left out";
    }
  EXPECT_GT(inked, 300) << "the white queen is drawn";
  // The cell is wiped so that the calls below start from a plain background, and any mark found
  // afterwards comes from a call that should have drawn nothing.
  dibFillWithColor(cell, 0xECECEC);
  for (int colour : {-1, 2}) Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), colour, 1, 0, 0);
  for (int kind : {-1, 6, 200}) Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), 0, kind, 0, 0);
  Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), 0, 1, 50, 50);  // does not fit: nothing
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(*dibGetPixelAddress(cell, x, y), 0xEC);
  dibDelete(cell);
  // A valid byte has a kind of 0 to 5 in its low three bits and just one of the colour bits 0x10
  // and 0x20. 0x0F and 0x06 have kinds 7 and 6, 0x35 has both colours and 0x01 has none.
  for (unsigned char piece : {0x0F, 0x06, 0x35, 0x01}) {
    EXPECT_EQ(Renderer().DragPiece(POINT{100, 100}, piece), 0) << "piece byte " << int(piece);
  }
  EXPECT_EQ(Renderer().DragPiece(POINT{100, 100}, 0x11), 1);
  EXPECT_EQ(Renderer().DragPiece(POINT{120, 110}, 0x11), 1);
  // 255 stands for no piece and is answered with 0, even with a drag under way.
  EXPECT_EQ(Renderer().DragPiece(POINT{0, 0}, 255), 0);
}

TEST_F(Board2DTest, ACanvasThatCannotGrowKeepsTheGameGoing) {
  Open("Noyer (petit)");
  std::vector<std::string> boxes;
  // The error box hook is a plain function pointer, so the lambda cannot capture boxes and reaches
  // it through this static pointer.
  static std::vector<std::string>* seen = nullptr;
  seen = &boxes;
  canvasSetErrorBoxForTesting([](HWND, LPCSTR text, LPCSTR, UINT) {
    seen->push_back(text != nullptr ? text : "");
    return 1;
  });
  canvasSetScreenDepthForTesting(15);
  RECT bigger{0, 0, 800, 700};
  Board().SizeBoardToRoom(&bigger);
  // The second attempt fails like the first but must stay silent, which is why two messages are
  // expected below and not four.
  Board().SizeBoardToRoom(&bigger);
  // Both hooks are put back before the checks, because a failed ASSERT leaves the test at once and
  // would carry them into the next one.
  canvasSetScreenDepthForTesting(0);
  canvasSetErrorBoxForTesting(nullptr);
  EXPECT_EQ(Renderer().Scene()->canvas.width, 540) << "the old canvas stays";
  ASSERT_EQ(boxes.size(), 2u) << "the canvas's error and the board's message, once each";
  EXPECT_FALSE(boxes[1].empty());
  EXPECT_FALSE(Draw().empty()) << "the board still draws";
}

// The exit status of a shell command.
int StatusOf(const std::string& command) {
  // system returns a packed wait status: an exit code of 2 arrives as 512 on Linux. A command
  // ended by a signal has no exit code and gives -1.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Board2DToolTest, EverySetMatchesItsGoldenPicture) {
  if (std::system("compare -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  // mkdtemp replaces the six X in place, so the string has to be writable and holds the real
  // folder name afterwards.
  std::string folder = (std::filesystem::temp_directory_path() / "board2d-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  bool allMatch = true;
  for (const SetPair& pair : BuiltBoards()) {
    const std::string golden = std::string(QUORVIN_BOARD2D_GOLDEN) + "/" + pair.golden + ".png";
    // A relative output path, as a user gives it.
    const std::string command = "cd '" + folder + "' && '" + QUORVIN_BOARD_TOOL + "' render --board '" + pair.board +
                                "' --pieces '' --set turn_lights=1 --set board_coordinates=1 --set highlight=e2:8 "
                                "--set highlight=e4:8 --set highlight=d5:16 --set arrow=Tg8f6 --fen "
                                "'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2' --png '" +
                                pair.golden + ".png'";
    ASSERT_EQ(StatusOf(command), 0) << command;
    const std::string drawn = folder + "/" + pair.golden + ".png";
    // With this variable set the golden picture is replaced before the comparison, so the new
    // drawing is then compared with its own copy.
    if (std::getenv("QUORVIN_GOLDEN_OUT") != nullptr) {
      std::filesystem::copy_file(drawn, golden, std::filesystem::copy_options::overwrite_existing);
    }
    // The AE metric counts the pixels that differ by more than the 2% fuzz. compare prints that
    // number on the error stream, hence the redirection, and null: drops the difference picture.
    const std::string different =
        settest::CommandOutput("compare -metric AE -fuzz 2% '" + drawn + "' '" + golden + "' null: 2>&1");
    const std::string size = settest::CommandOutput("identify -format '%w %h' '" + golden + "'");
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2) << golden;
    const double apart = std::atof(different.c_str());
    // Up to 0.2% of the pixels may differ, which is 583 for a picture of 540 by 540.
    EXPECT_LE(apart, 0.002 * width * height) << pair.board << ": " << different << " pixels apart; see " << drawn;
    allMatch = allMatch && apart <= 0.002 * width * height;
  }
  // After a mismatch the folder stays, so that the drawing named in the message can be looked at.
  if (allMatch) std::filesystem::remove_all(folder);
}

TEST(Board2DToolTest, SquaresPrintsEachCentreInRendersPixels) {
  const std::string tool = std::string("'") + QUORVIN_BOARD_TOOL + "'";
  ASSERT_EQ(StatusOf(tool + " squares --board 'Noyer (grand)' --flip >/dev/null"), 0);
  const std::string output = settest::CommandOutput(tool + " squares --board 'Noyer (grand)' --flip");
  std::istringstream lines(output);
  std::map<std::string, std::pair<int, int>> centres;
  std::string name;
  int x = 0, y = 0;
  while (lines >> name >> x >> y) centres[name] = {x, y};
  // The map keeps one entry per name, so 64 entries mean 64 different squares and not just 64
  // lines.
  ASSERT_EQ(centres.size(), 64u);
  EXPECT_EQ(centres["h1"], std::make_pair(80, 80)) << "flipped: h1 at the top left, 80-pixel squares in a 40 frame";
  // Seven squares further both ways: 40 of frame, 7 * 80 and half a square of 40 make 640.
  EXPECT_EQ(centres["a8"], std::make_pair(640, 640));
  // Leaving out the board is a usage error with its own exit code of 2; an unknown board only has
  // to give some code other than zero.
  EXPECT_EQ(StatusOf(tool + " squares 2>/dev/null"), 2);
  EXPECT_NE(StatusOf(tool + " squares --board Nothing 2>/dev/null"), 0);
}

}  // namespace
