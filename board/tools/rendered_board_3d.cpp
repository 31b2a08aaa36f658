/*
 * Draws a chess board with the 3D renderer in a scene window and reads the frame back from OpenGL.
 * The constructor loads the sets, opens the window and the device, then makes, fills and sizes the
 * board, stopping with a text in error_ when a step fails. SetView and SetPosition change what is
 * shown; Pixels and PickSquares each draw a frame before they read anything. All of these need
 * Ready() to be true, since they use the board and renderer unchecked.
 */
#include "rendered_board_3d.h"

#include <cstring>
#include <sstream>

#include "COpenGLUtilities.h"
#include "Display3D.h"
#include "Display3DInternal.h"
#include "VxnDirect3DDevice8.h"
#include "display_board_3d.h"
#include "WinServices.h"
#include "window_manager.h"

namespace {

// The low three bits are the file and the high nibble the row counted from rank 8: 0x34 is row 3,
// file 4, so "e5". The two values that are no squares are written as numbers.
std::string SquareName(unsigned char square) {
  if (square == kNoSquare || square == kBoardSurface) return std::to_string(square);
  return std::string{static_cast<char>('a' + (square & 7)), static_cast<char>('8' - (square >> 4))};
}

// The placement field of a FEN text on a 0x88 board (square 0 is a8).
bool ReadPlacement(const std::string& fen, unsigned char* board) {
  static constexpr char kLetters[] = "kqrbnp";
  int row = 0, file = 0;
  // Only the text up to the first space is read; without a space it is the whole text.
  for (const char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') {
      // A rank must be full before its slash, so "7/8" is refused at the slash.
      if (file != 8) return false;
      ++row;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (const char* kind = std::strchr(kLetters, c | 0x20); kind != nullptr && c != '\0') {
      // Checked before the write, which keeps the highest index at 7 * 16 + 7 = 119, inside the
      // caller's 128 bytes.
      if (file > 7 || row > 7) return false;
      board[row * 16 + file++] = static_cast<unsigned char>(((c & 0x20) != 0 ? 0x20 : 0x10) | (kind - kLetters));
    } else {
      return false;
    }
    // Catches digits that overrun a rank: "p8" would make nine files.
    if (file > 8) return false;
  }
  return row == 7 && file == 8;
}

// Whether the loaded tables hold a 3D board of the name (looked up without
// a 3D device, which the set look-ups need).
bool HasThreeDBoard(const std::string& name) {
  tag_BOARD board{};
  for (int i = 0; getBoardData(&board, i); ++i) {
    // The class bits sit in the upper half of the flags, and the name is compared without regard
    // to case.
    if (((board.flags >> 16) & setclass::k3D) != 0 && lstrcmpiA(board.name, name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

RenderedBoard3D::RenderedBoard3D(const std::filesystem::path& dataFolder, const std::string& boardName,
                                 const std::string& piecesName) {
  folder_ = std::make_unique<SetFolderScope>(std::filesystem::absolute(dataFolder));
  if (initLoadSets() != 1) {
    error_ = "the sets of " + dataFolder.string() + " cannot be loaded";
    return;
  }
  setsLoaded_ = true;
  // Asked before the window and device are opened, so an unknown board is reported even where
  // there is no 3D device. NotThreeD() recognises the start of this message, so the two wordings
  // must change together.
  if (!HasThreeDBoard(boardName)) {
    error_ = "no 3D board set \"" + boardName + "\"";
    return;
  }
  window_ = std::make_unique<scene::SceneWindow>(kWidth, kHeight);
  if (Display3D::Init() != 1) {
    error_ = "no 3D device";
    return;
  }
  const int boardIndex = getBoardIndex(boardName.c_str(), setclass::k3D);
  if (boardIndex < 0) {
    error_ = "no 3D board set \"" + boardName + "\"";
    return;
  }
  RECT client{};
  GetClientRect(window_->Window(), &client);
  mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(window_->Window()));
  // The room's rectangle as left, top, right, bottom: the window's client area, not its outer
  // size.
  const int place[4] = {0, 0, static_cast<int>(client.right), static_cast<int>(client.bottom)};
  mwWindowInfo(kMwSetRect, kMwRoom, reinterpret_cast<LONG_PTR>(place));
  board_ = std::make_unique<ChessBoard>(1);
  board_->GetSettings()->turnLights = 1;
  board_->GetSettings()->boardCoordinates = 1;
  board_->GetSettings()->piecesCanReflect3D = 1;
  board_->GetSettings()->shadowType3D = 2;
  board_->LoadBoardSet(boardIndex);
  const int pieceIndex =
      piecesName.empty() ? getPreferredPieceSet(boardIndex) : getPieceIndex(piecesName.c_str(), setclass::k3D);
  if (pieceIndex < 0) {
    error_ = "no 3D piece set \"" + piecesName + "\"";
    return;
  }
  board_->LoadPieceSet(pieceIndex);
  board_->SizeBoardToRoom(&client);
  unsigned long colours[2] = {0x30425A, 0x8EA4B8};
  board_->SetWallpaper(nullptr, 0, "", colours);
  // Also true when the board has a renderer of another kind, because Renderer() casts dynamically.
  if (Renderer() == nullptr) {
    error_ = "the 3D board cannot be made";
    return;
  }
  // A tilt of 750 milliradians is about 43 degrees. SetView uses the renderer unchecked, so it has
  // to follow the test above.
  SetView(2000, 750, 0, false);
}

// The order matters: the board goes while the device still exists, the device quits before the
// context is released, and the window is closed last.
RenderedBoard3D::~RenderedBoard3D() {
  board_.reset();
  mwWindowInfo(kMwUnregister, kMwRoom, 0);
  Display3D::Quit();
  COpenGLUtilities::SetCurrentContext(nullptr);
  if (setsLoaded_) freeSets();
  folder_.reset();
  window_.reset();
}

DisplayBoard_3D* RenderedBoard3D::Renderer() {
  return board_ != nullptr ? dynamic_cast<DisplayBoard_3D*>(board_->GetRenderer()) : nullptr;
}

void RenderedBoard3D::SetView(int zoom, int tilt, int turn, bool flipped) {
  board_->GetSettings()->blackOnBottom = flipped ? 1 : 0;
  DisplayBoard_3D* renderer = Renderer();
  renderer->SetBoardSize(zoom);
  renderer->SetBoardAngle(tilt);
  renderer->SetBoardRotation(turn);
  renderer->SettingsChanged(0x8000);
  // The board is centred at (400, 300) once zoom, tilt and turn are set.
  renderer->SetBoardPos(POINT{kWidth / 2, kHeight / 2}, true);
  renderer->SettingsChanged(0xFFFFFF);
}

bool RenderedBoard3D::SetPosition(const std::string& fen) {
  // Zeroed because ReadPlacement writes occupied squares only. It may fill part of the array
  // before refusing a text, but SetupBoard is then not reached.
  unsigned char board[128] = {};
  const std::string placement = fen.empty() ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" : fen;
  if (!ReadPlacement(placement, board)) return false;
  board_->SetupBoard(board);
  return true;
}

std::vector<std::uint32_t> RenderedBoard3D::Pixels(int* width, int* height) {
  Renderer()->UpdateScreen(board_->GetBoardWindow(), false);
  return ReadBackBuffer(width, height);
}

std::vector<std::uint32_t> RenderedBoard3D::ReadBackBuffer(int* width, int* height) {
  // Works on the current device, not on one board, hence static. Without a device the size is 0 x
  // 0 and the list empty.
  auto* device = static_cast<Vexilon::VxnDirect3DDevice8*>(Display3D::CurrentDevice());
  *width = *height = 0;
  if (device == nullptr) return {};
  const int w = static_cast<int>(device->GetDeviceWidth());
  const int h = static_cast<int>(device->GetDeviceHeight());
  std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // glReadPixels reads from whichever context is current, so the device's own must be selected
  // first.
  COpenGLUtilities::SetCurrentContext(device->GetContext());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // This format and type pack each pixel into one 32-bit value 0xAARRGGBB; the copy below masks
  // the alpha off.
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  // OpenGL's rows run from the bottom.
  std::vector<std::uint32_t> pixels(bottomUp.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<std::size_t>(y * w + x)] = bottomUp[static_cast<std::size_t>((h - 1 - y) * w + x)] & 0xFFFFFF;
  *width = w;
  *height = h;
  return pixels;
}

std::string RenderedBoard3D::PickSquares() {
  Renderer()->UpdateScreen(board_->GetBoardWindow(), false);
  std::ostringstream out;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const auto square = static_cast<unsigned char>(row * 16 + file);
      // Squares are one unit wide around the board's centre: a8 lies at (-3.5, 3.5) and e4 at
      // (0.5, -0.5), both on the plane z = 0.
      const POINT point = Renderer()->ProjectToWindow(
          Display3D::Vector3{static_cast<float>(file) - 3.5f, static_cast<float>(7 - row) - 3.5f, 0});
      out << SquareName(square) << " " << point.x << " " << point.y << " "
          << SquareName(Renderer()->GetSquareFromPoint(point, false)) << "\n";
    }
  }
  return out.str();
}
