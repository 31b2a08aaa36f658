// A montage of every board set with its preferred pieces in the initial
// position, its coordinates and its first turn light, composed from the
// bitmaps as the sets load them (key 0xFF00FF transparent), written beside
// the test program as "set_montage.png" for review (as "set_montage.bmp"
// where Pillow cannot convert it).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "chess_sets.h"
#include "set_test_support.h"

namespace {

// A 24-bit picture, top row first, its pixels blue, green, red as files
// hold them (a loaded DIB holds red, green, blue).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgr;

  Picture(int w, int h) : width(w), height(h), bgr(static_cast<std::size_t>(w) * h * 3, 0xFF) {}
  explicit Picture(const BITMAPINFOHEADER* dib) : width(dib->biWidth), height(std::abs(dib->biHeight)) {
    bgr.resize(static_cast<std::size_t>(width) * height * 3);
    const auto* bits = reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize;
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y) {
      const int row = dib->biHeight > 0 ? height - 1 - y : y;
      const std::uint8_t* rgb = bits + static_cast<std::size_t>(row) * stride;
      for (int x = 0; x < width; ++x) {
        std::uint8_t* out = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
        out[0] = rgb[3 * x + 2];
        out[1] = rgb[3 * x + 1];
        out[2] = rgb[3 * x];
      }
    }
  }
  // Copies the source rectangle to (x, y), leaving out the key colour.
  void Paste(const Picture& from, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        const std::uint8_t* p = &from.bgr[(static_cast<std::size_t>(sy + j) * from.width + sx + i) * 3];
        if (p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF) continue;
        if (x + i >= width || y + j >= height) continue;
        std::memcpy(&bgr[(static_cast<std::size_t>(y + j) * width + x + i) * 3], p, 3);
      }
    }
  }
  void Paste(const Picture& from, int x, int y) { Paste(from, 0, 0, from.width, from.height, x, y); }
  void SaveBmp(const std::string& path) const {
    const int stride = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * height, 0);
    const auto put = [&](std::size_t at, std::uint32_t value) { std::memcpy(&file[at], &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    put(26, 1 | 24 << 16);
    for (int y = 0; y < height; ++y)
      std::memcpy(&file[54 + static_cast<std::size_t>(height - 1 - y) * stride], &bgr[static_cast<std::size_t>(y) * width * 3],
                  width * 3u);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
};

Picture Loaded(const tag_BOARD& board, int which) {
  BITMAPINFOHEADER* dib = nullptr;
  EXPECT_TRUE(loadBoardBitmap(&board, &dib, which)) << board.name << " " << which;
  if (dib == nullptr) return Picture(1, 1);
  Picture picture(dib);
  unloadBoardBitmap(dib);
  return picture;
}

TEST(ChessSetMontageTest, EverySetsInitialPositionForReview) {
  settest::SetFolder folder;
  folder.LinkBuiltArchive();
  folder.Open();
  ASSERT_EQ(initLoadSets(), 1);
  constexpr int kColumns = 4, kCell = 730;
  const int rows = (boardSetCount() + kColumns - 1) / kColumns;
  Picture montage(kColumns * kCell, rows * kCell);
  tag_BOARD board;
  for (int i = 0; getBoardData(&board, i); ++i) {
    SCOPED_TRACE(board.name);
    // Flat sets only: 3D sets have no pictures, and the "fixed" sets' pieces
    // stand in perspective (the 2D board's tests draw them).
    if (((board.flags >> 16) & setclass::k2D) == 0) continue;
    Picture picture = Loaded(board, setbitmap::kBoard);
    picture.Paste(Loaded(board, setbitmap::kFirstCoordinates), board.coordinateOffset[0].x, board.coordinateOffset[0].y);
    picture.Paste(Loaded(board, setbitmap::kFirstCoordinates + 2), board.coordinateOffset[1].x,
                  board.coordinateOffset[1].y);
    picture.Paste(Loaded(board, setbitmap::kFirstTurnLight), board.turnLightOffset.x, board.turnLightOffset.y);
    tag_PIECE_SET pieces;
    ASSERT_EQ(getPieceSetData(&pieces, getPreferredPieceSet(i)), 1);
    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_TRUE(loadPieceSetBitmap(&pieces, &dib, setbitmap::kPieces));
    const Picture pieceCells(dib);
    unloadPieceSetBitmap(dib);
    const int w = static_cast<int>(pieces.cellWidth), h = static_cast<int>(pieces.cellHeight);
    const int square = board.boardSize / 8;
    const int left = board.centreX - board.boardSize / 2, top = board.centreY - board.boardSize / 2;
    const char* rowsOfPieces[8] = {"rnbqkbnr", "pppppppp", "", "", "", "", "PPPPPPPP", "RNBQKBNR"};
    for (int row = 0; row < 8; ++row) {
      for (int file = 0; rowsOfPieces[row][file] != '\0'; ++file) {
        const char piece = rowsOfPieces[row][file];
        const int colour = piece >= 'a' ? 1 : 0;
        const int slot = static_cast<int>(std::strchr("prnbqk", piece | 0x20) - "prnbqk");
        picture.Paste(pieceCells, slot * (w + 1) + 1, colour * (h + 1) + 1, w, h,
                      left + file * square + (square - w) / 2, top + row * square + (square - h) / 2);
      }
    }
    montage.Paste(picture, (i % kColumns) * kCell, (i / kColumns) * kCell);
  }
  montage.SaveBmp("set_montage.bmp");
  settest::CommandOutput("/usr/bin/python3 -c 'from PIL import Image; Image.open(\"set_montage.bmp\").save(\"set_montage.png\")'");
  if (std::filesystem::exists("set_montage.png")) std::filesystem::remove("set_montage.bmp");
  EXPECT_TRUE(std::filesystem::exists("set_montage.png") || std::filesystem::exists("set_montage.bmp"));
}

}  // namespace
