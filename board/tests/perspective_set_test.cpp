// A perspective set drawn through the real 2D renderer: a board tilted to
// 330 degrees, seen from twice its size, and pieces whose seventeen views
// are cells bearing their number in a colour of their own. Every square
// shows the view of its 2 x 2 block of the screen, in both orientations;
// the far rows come out narrower than the near ones and each square's
// centre answers its own square.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bmp_file_writer.h"
#include "dib.h"
#include "display_board_2d.h"
#include "rendered_board.h"
#include "set_table.h"
#include "set_test_support.h"

namespace {

constexpr int kCell = 40;
constexpr int kViews = 17;
constexpr std::uint32_t kKey = 0xFF00FF;

// The colour of a view of a side: one of its own for each number.
std::uint32_t ViewColour(int view, int side) {
  return static_cast<std::uint32_t>(40 + view * 12) << 16 | (side == 0 ? 200u : 60u) << 8 |
         static_cast<std::uint32_t>(255 - view * 12);
}

// Digits of three by five dots, row by row from the top.
constexpr std::uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

bool DigitDot(int digit, int x, int y) { return (kDigits[digit] >> (14 - (y * 3 + x)) & 1) != 0; }

// The piece picture: for each side a band of six rows (one a kind) of
// seventeen cells, each filled with its view's colour and numbered in black
// at its top left (dots of two pixels); the key colour between the cells.
std::string PiecePicture() {
  const int width = kViews * (kCell + 1) + 1;
  const int band = 6 * kCell + 12;
  const int height = 2 * band + 1;
  return testbmp::Bmp(width, height, 24, {}, [band](int x, int y) -> std::uint32_t {
    const int side = y / band;
    const int inBand = y - side * band - 1;
    const int row = inBand / (kCell + 2), top = inBand % (kCell + 2);
    const int view = (x - 1) / (kCell + 1), left = (x - 1) % (kCell + 1);
    if (x < 1 || inBand < 0 || side > 1 || row > 5 || view >= kViews || top >= kCell || left >= kCell) return kKey;
    const std::string number = std::to_string(view);
    for (std::size_t d = 0; d < number.size(); ++d) {
      const int dx = (left - 2 - static_cast<int>(d) * 8) / 2, dy = (top - 2) / 2;
      if (left >= 2 + static_cast<int>(d) * 8 && dx < 3 && top >= 2 && dy < 5 && DigitDot(number[d] - '0', dx, dy))
        return 0x000000;
    }
    return ViewColour(view, side);
  });
}

// The view a colour names (-1 none).
int ViewOf(std::uint32_t colour, int side) {
  for (int view = 0; view < kViews; ++view)
    if (colour == ViewColour(view, side)) return view;
  return -1;
}

class PerspectiveSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTable table;
    std::string error;
    ASSERT_TRUE(parseSetTable(
        "board\tname=Perspective\tclass=2D\tsize=large\tcategory=classic\trooms=all\tmain=persp.bmp\t"
        "preview=persp.bmp\tview=0,330,200\tcentre=300,240\tsquare=400\thighlight=27,22\t"
        "coordinates=c4.bmp,c5.bmp,c6.bmp,c7.bmp\tlights=l8.bmp,l9.bmp,l10.bmp,l11.bmp\tpieces=Vues numerotees\t"
        "coordinate_offsets=0,0,0,0\tlight_offset=0,0\n"
        "pieces\tname=Vues numerotees\tclass=2D\tsize=large\tcategory=classic\trooms=all\tmain=views.bmp\t"
        "preview=views.bmp\tcell=40,40\tcursor=0\tboard=Perspective\tsounds=Aucun\tperspective=1\n",
        table, error))
        << error;
    std::vector<std::pair<std::string, archivepack::Bytes>> items;
    for (auto& [name, bytes] : setTableItems(table)) items.emplace_back(name, bytes);
    folder_.WriteArchive(items);
    folder_.Write("QVSets/Boards_bitmaps/persp.bmp",
                  testbmp::Bmp(600, 480, 24, {}, [](int x, int y) { return (x / 20 + y / 20) % 2 ? 0x9A8E80u : 0xB0A494u; }));
    folder_.Write("QVSets/Pieces_bitmaps/views.bmp", PiecePicture());
    for (const char* file : {"QuorvinFR.dll", "qvxk.ttf"})
      std::filesystem::create_symlink(settest::BuiltData() / file, folder_.Root() / file);
    rendered_ = std::make_unique<RenderedBoard>(folder_.Root(), "Perspective", "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
    if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT"))
      std::filesystem::copy_file(folder_.Root() / "QVSets/Pieces_bitmaps/views.bmp",
                                 std::filesystem::path(out) / "perspective_views.bmp",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  ChessBoard& Board() { return rendered_->Board(); }
  DisplayBoard_2D& Renderer() { return *static_cast<DisplayBoard_2D*>(Board().GetRenderer()); }
  // The corners of the square at a screen place.
  void Corners(int a, int b, POINT out[4]) { Renderer().GetPointsForSquare(a, b, out); }

  settest::SetFolder folder_;
  std::unique_ptr<RenderedBoard> rendered_;
};

TEST_F(PerspectiveSetTest, EverySquareShowsTheViewOfItsBlock) {
  // A piece of one side on each of the 64 squares.
  for (int side : {0, 1}) {
    unsigned char board[128] = {};
    for (int square = 0; square < 128; ++square)
      if ((square & 0x88) == 0) board[square] = side == 0 ? 0x15 : 0x25;
    Board().SetupBoard(board);
    for (int flipped : {0, 1}) {
      SCOPED_TRACE("side " + std::to_string(side) + " flipped " + std::to_string(flipped));
      rendered_->Apply("black_on_bottom=" + std::to_string(flipped));
      int width = 0, height = 0;
      const std::vector<std::uint32_t> picture = rendered_->Pixels(&width, &height);
      if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT"))
        writeBoardPng(std::filesystem::path(out) /
                          ("perspective_" + std::to_string(side) + std::to_string(flipped) + ".png"),
                      picture, width, height);
      for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
          const int a = flipped ? 7 - row : row, b = flipped ? 7 - file : file;
          POINT corners[4];
          Corners(a, b, corners);
          const POINT centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
          // A standing piece: its middle lies half a cell above the centre.
          const POINT middle{centre.x, centre.y - kCell / 2};
          ASSERT_TRUE(middle.x >= 0 && middle.y >= 0 && middle.x < width && middle.y < height);
          const int shown = ViewOf(picture[middle.y * width + middle.x], side);
          EXPECT_EQ(shown, b / 2 + (a / 2) * 4 + 1) << "square " << row << "," << file;
          const unsigned char square = static_cast<unsigned char>(row * 16 + file);
          EXPECT_EQ(Board().GetSquareFromPoint(centre, true), square);
        }
      }
    }
  }
}

TEST_F(PerspectiveSetTest, TheFarEdgeIsNarrowerThanTheNearOne) {
  POINT far[4], near[4];
  Corners(0, 0, far);
  Corners(7, 0, near);
  POINT farRight[4], nearRight[4];
  Corners(0, 7, farRight);
  Corners(7, 7, nearRight);
  const long farWidth = farRight[3].x - far[0].x, nearWidth = nearRight[2].x - near[1].x;
  EXPECT_LT(farWidth, nearWidth);
  // The worked figures of a 400-pixel board at 200 % and 330 degrees: the
  // corners (0, 0) and (8, 8) at (-177, -153) and (228, 197) from the
  // centre, which stands at (300, 240) of the picture.
  EXPECT_EQ(far[0].x, 300 - 177);
  EXPECT_EQ(far[0].y, 240 - 153);
  EXPECT_EQ(nearRight[2].x, 300 + 228);
  EXPECT_EQ(nearRight[2].y, 240 + 197);
  // Exported pieces are view 0, the one drawn outside the board.
  BITMAPINFOHEADER* cell = dibCreateWithColors(kCell, kCell, 24);
  ASSERT_NE(cell, nullptr);
  dibFillWithColor(cell, 0xECECEC);
  Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), 1, 5, 0, 0);
  const std::uint8_t* p = dibGetPixelAddress(cell, kCell / 2, kCell / 2);
  EXPECT_EQ(ViewOf(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2], 1), 0);
  dibDelete(cell);
}

}  // namespace
