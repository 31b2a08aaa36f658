// The built "fixed" perspective set, drawn by the 2D board: a board and a
// piece set of the same class matched to each other; every square of the
// board picture lies where the board's hit test looks for it, in both
// orientations; every one of the seventeen views of every piece stands
// inside its cell on the key colour, its foot on the cell's standing point;
// the coordinate and turn-light pictures lie on the board picture's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chess_sets.h"
#include "dib.h"
#include "display_board_2d.h"
#include "rendered_board.h"
#include "set_test_support.h"

namespace {

constexpr const char* kBoard = "Noyer en perspective";
constexpr const char* kPieces = "Staunton en perspective";
constexpr std::uint32_t kKey = 0xFF00FF;

// 0x00RRGGBB of a 24-bit DIB's pixel (x, y from the top).
std::uint32_t PixelOf(BITMAPINFOHEADER* dib, int x, int y) {
  const std::uint8_t* p = dibGetPixelAddress(dib, x, y);
  return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

int Luminance(std::uint32_t rgb) {
  return static_cast<int>((299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

class FixedSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rendered_ = std::make_unique<RenderedBoard>(QUORVIN_DATA_FOLDER, kBoard, "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
  }
  ChessBoard& Board() { return rendered_->Board(); }
  DisplayBoard_2D& Renderer() { return *static_cast<DisplayBoard_2D*>(Board().GetRenderer()); }

  std::unique_ptr<RenderedBoard> rendered_;
};

TEST_F(FixedSetTest, TheBoardAndItsPiecesAreAMatchedPerspectivePair) {
  const int board = getBoardIndex(kBoard, setclass::kFixed);
  ASSERT_GE(board, 0);
  const int pieces = getPreferredPieceSet(board);
  ASSERT_EQ(pieces, getPieceIndex(kPieces, setclass::kFixed));
  EXPECT_EQ(getPreferredBoard(pieces), board);
  tag_BOARD boardSet{};
  tag_PIECE_SET pieceSet{};
  ASSERT_EQ(getBoardData(&boardSet, board), 1);
  ASSERT_EQ(getPieceSetData(&pieceSet, pieces), 1);
  EXPECT_EQ(boardSet.flags, pieceSet.flags);
  EXPECT_EQ(boardSet.tilt, 330);
  EXPECT_EQ(pieceSet.pictureKind, 1u) << "seventeen views of every piece";
  EXPECT_EQ(getBoardIndex(kBoard, setclass::k2D), -1) << "not listed among the flat sets";
}

// Each square's centre, as the board finds it, shows that square's colour
// in the picture and answers that square; light squares are all lighter
// than every dark one.
TEST_F(FixedSetTest, EverySquareLiesWhereTheBoardLooksForIt) {
  Board().SetupBoard(std::vector<unsigned char>(128, 0xFF).data());
  for (int flipped : {0, 1}) {
    SCOPED_TRACE("black at the bottom " + std::to_string(flipped));
    rendered_->Apply("black_on_bottom=" + std::to_string(flipped));
    rendered_->Apply("board_coordinates=0");
    int width = 0, height = 0;
    const std::vector<std::uint32_t> picture = rendered_->Pixels(&width, &height);
    int darkestLight = 255, lightestDark = 0;
    for (int row = 0; row < 8; ++row) {
      for (int file = 0; file < 8; ++file) {
        const unsigned char square = static_cast<unsigned char>(row * 16 + file);
        POINT corners[4];
        Renderer().GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
        const POINT centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        EXPECT_EQ(Board().GetSquareFromPoint(centre, true), square);
        ASSERT_TRUE(centre.x >= 3 && centre.y >= 3 && centre.x + 3 < width && centre.y + 3 < height);
        int sum = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) sum += Luminance(picture[(centre.y + dy) * width + centre.x + dx]);
        const int mean = sum / 49;
        if ((row + file) % 2 == 0)
          darkestLight = std::min(darkestLight, mean);
        else
          lightestDark = std::max(lightestDark, mean);
      }
    }
    EXPECT_GT(darkestLight, lightestDark + 30);
  }
}

TEST_F(FixedSetTest, EveryViewStandsInsideItsCellOnItsPoint) {
  const tag_PIECE_SET* pieces = Board().GetPieceSet();
  ASSERT_NE(pieces, nullptr);
  BITMAPINFOHEADER* picture = nullptr;
  ASSERT_TRUE(loadPieceSetBitmap(pieces, &picture, setbitmap::kPieces));
  const int w = static_cast<int>(pieces->cellWidth), h = static_cast<int>(pieces->cellHeight);
  for (int colour = 0; colour < 2; ++colour) {
    for (int kind = 0; kind < 6; ++kind) {
      for (int view = 0; view < 17; ++view) {
        SCOPED_TRACE("colour " + std::to_string(colour) + " kind " + std::to_string(kind) + " view " +
                     std::to_string(view));
        int x = 0, y = 0;
        DisplayBoard_2D::GetTemplateOffset(colour, kind, view, &x, &y, w, h);
        int inked = 0, onEdge = 0;
        for (int j = 0; j < h; ++j) {
          for (int i = 0; i < w; ++i) {
            const bool ink = PixelOf(picture, x + i, y + j) != kKey;
            inked += ink;
            onEdge += ink && (i == 0 || j == 0 || i == w - 1 || j == h - 1);
          }
        }
        EXPECT_GT(inked, w * h / 10) << "a piece fills a good part of its cell";
        EXPECT_EQ(onEdge, 0) << "no view is cut by its cell";
        // The sprite stands on the point a quarter of the width above the
        // cell's bottom: the piece's foot covers it.
        EXPECT_NE(PixelOf(picture, x + w / 2, y + h - w / 4), kKey);
        EXPECT_EQ(PixelOf(picture, x - 1, y + h / 2), kKey) << "the separator is the key colour";
      }
    }
  }
  unloadPieceSetBitmap(picture);
}

// The coordinates and turn lights are cut from the frame: each lies inside
// the board picture at its offset, and its inked pixels are on the frame,
// off the squares.
TEST_F(FixedSetTest, CoordinatesAndTurnLightsLieOnTheFrame) {
  const tag_BOARD* board = Board().GetBoardSet();
  ASSERT_NE(board, nullptr);
  BITMAPINFOHEADER* boardPicture = nullptr;
  ASSERT_TRUE(loadBoardBitmap(board, &boardPicture, setbitmap::kBoard));
  const int boardWidth = boardPicture->biWidth, boardHeight = std::abs(boardPicture->biHeight);
  unloadBoardBitmap(boardPicture);
  const SetPoint offsets[8] = {board->coordinateOffset[0], board->coordinateOffset[0], board->coordinateOffset[1],
                            board->coordinateOffset[1], board->turnLightOffset, board->turnLightOffset,
                            board->turnLightOffset, board->turnLightOffset};
  for (int which = setbitmap::kFirstCoordinates; which <= setbitmap::kLastTurnLight; ++which) {
    SCOPED_TRACE(which);
    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_TRUE(loadBoardBitmap(board, &dib, which));
    const SetPoint at = offsets[which - setbitmap::kFirstCoordinates];
    const int width = dib->biWidth, height = std::abs(dib->biHeight);
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.x + width, boardWidth);
    EXPECT_LE(at.y + height, boardHeight);
    int inked = 0, onSquares = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (PixelOf(dib, x, y) == kKey) continue;
        ++inked;
        const POINT p{at.x + x, at.y + y};
        const POINT window{p.x + Board().GetRenderer()->GetBoardPos(false).x,
                           p.y + Board().GetRenderer()->GetBoardPos(false).y};
        onSquares += Board().GetSquareFromPoint(window, true) != 255;
      }
    }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(onSquares, 0);
    unloadBoardBitmap(dib);
  }
}

}  // namespace
