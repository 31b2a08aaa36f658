/*
 * Draws a chess board with the 2D renderer in a room window of its own and reads the composed
 * canvas back as pixels, ready for a PNG. The constructor loads the sets, module, palette, font
 * and window in turn and stops at the first failure with a text in error_. The other methods use
 * board_ without a check, so callers test Ready() first. SetPosition and Apply change the board;
 * Pixels redraws it before copying. hInstApp, hPalApp and the registered room window are state of
 * the whole process, which the destructor clears again.
 */
#include "rendered_board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "WinClasses.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board88.h"
#include "chess_rules.h"
#include "display_board_2d.h"
#include "image_codec.h"
#include "move_text_reading.h"
#include "set_sources.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinModules.h"
#include "pal.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr const char* kRoomClass = "BoardToolRoom";
constexpr int kGameRoom = 1;

// OR with 0x20 lowers an ASCII letter, its index in kLetters is the piece kind, and the letter's
// own case gives the colour. 'N' is looked up as 'n', index 4, and becomes a white piece of kind
// 4.
unsigned char PieceFromLetter(char letter) {
  static constexpr char kLetters[] = "kqrbnp";
  const char* found = std::strchr(kLetters, letter | 0x20);
  if (letter == '\0' || found == nullptr) return kNoPieceCode;
  const unsigned char colour = (letter & 0x20) != 0 ? board88::kBlack : board88::kWhite;
  return static_cast<unsigned char>(colour | (found - kLetters));
}

// "e4:rest" split at the colon; square 255 when the name is not a square.
unsigned char SquareAndRest(const std::string& value, std::string* rest) {
  // Only the first colon splits, so "e4:a:b" leaves "a:b" as the rest.
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) return kNoSquare;
  *rest = value.substr(colon + 1);
  return BoardSquareFromName(value.substr(0, colon).c_str());
}

}  // namespace

RenderedBoard::RenderedBoard(const std::filesystem::path& dataFolder, const std::string& boardName,
                             const std::string& piecesName) {
  folder_ = std::make_unique<SetFolderScope>(std::filesystem::absolute(dataFolder));
  if (initLoadSets() != 1) {
    error_ = "the sets of " + dataFolder.string() + " cannot be loaded";
    return;
  }
  // From here on the destructor has sets to free; after a failed load it must not call freeSets.
  setsLoaded_ = true;
  module_ = LoadLibraryA("QuorvinFR.dll");
  hInstApp = module_;
  Wyndle::SetAppModule(module_);
  hPalApp = palCreateGamePaletteFromModule(module_);
  fontAdded_ = AddFontResourceA("qvxk.ttf") != 0;
  // The 2D board draws the flat sets and the "fixed" perspective ones.
  int boardIndex = getBoardIndex(boardName.c_str(), setclass::k2D);
  // The 2D class is tried first, so a name present in both classes gives the flat set.
  if (boardIndex < 0) boardIndex = getBoardIndex(boardName.c_str(), setclass::kFixed);
  if (boardIndex < 0) {
    error_ = "no 2D or fixed board set \"" + boardName + "\"";
    return;
  }
  // Without a pieces name the board set's own preferred pieces are taken.
  int piecesIndex = getPreferredPieceSet(boardIndex);
  if (!piecesName.empty()) {
    piecesIndex = getPieceIndex(piecesName.c_str(), setclass::k2D);
    if (piecesIndex < 0) piecesIndex = getPieceIndex(piecesName.c_str(), setclass::kFixed);
  }
  if (piecesIndex < 0) {
    error_ = "no 2D or fixed piece set \"" + piecesName + "\"";
    return;
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &DefWindowProcA;
  windowClass.lpszClassName = kRoomClass;
  RegisterClassA(&windowClass);
  roomWindow_ = CreateWindowExA(0, kRoomClass, "room", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 900, 900, nullptr, nullptr,
                                nullptr, nullptr);
  // The room is registered before the board is made and unregistered only after the board is gone.
  mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(roomWindow_));
  board_ = std::make_unique<ChessBoard>(kGameRoom);
  board_->LoadBoardSet(boardIndex);
  board_->LoadPieceSet(piecesIndex);
  board_->SizeBoardToRoom(nullptr);
  board_->SetBoardPos(POINT{0, 0});
  board_->Show();
  // board_ exists at this point, so it is the text in error_ that makes Ready() false.
  if (board_->GetRenderer() == nullptr) error_ = "the board has no renderer";
  SetPosition("");
}

// The board goes first, while its window, palette, module and sets still exist. The tests below
// let a constructor that stopped early be undone as far as it got.
RenderedBoard::~RenderedBoard() {
  board_.reset();
  if (roomWindow_ != nullptr) {
    mwWindowInfo(kMwUnregister, kMwRoom, 0);
    DestroyWindow(roomWindow_);
    UnregisterClassA(kRoomClass, nullptr);
  }
  if (fontAdded_) RemoveFontResourceA("qvxk.ttf");
  if (hPalApp != nullptr) DeleteObject(hPalApp);
  hPalApp = nullptr;
  hInstApp = nullptr;
  Wyndle::SetAppModule(nullptr);
  if (module_ != nullptr) FreeLibrary(module_);
  if (setsLoaded_) freeSets();
}

// The position starts as the initial setup, which an empty text keeps. A refused text returns
// before SetupBoard, so the board shown stays as it was. The move number is read but not used.
bool RenderedBoard::SetPosition(const std::string& fen) {
  Board88Type position;
  eSetupInitialBoard(position);
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (!fen.empty() && eForsytheToBoard(fen.c_str(), position, side, moveNumber) != kForsytheOk) return false;
  board_->SetupBoard(position.cell);
  board_->SetTurn(side);
  return true;
}

// Splits at the first '=', so a text value may hold more of them: "text=e4:a=b" draws "a=b". Keys
// whose values have no square part are tried first, then those of the form SQUARE:REST.
bool RenderedBoard::Apply(const std::string& setting) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = setting.substr(0, equals);
  const std::string value = setting.substr(equals + 1);
  _BOARD_SETTINGS& settings = *board_->GetSettings();
  // Each key is paired with the address of its field in the board's live settings, so the write
  // below changes the board's own copy.
  const struct {
    const char* name;
    std::int32_t* field;
  } numbers[] = {{"black_on_bottom", &settings.blackOnBottom},   {"turn_lights", &settings.turnLights},
                 {"sliding_pieces", &settings.slidingPieces},    {"board_coordinates", &settings.boardCoordinates},
                 {"blindfold", &settings.blindfold}};
  // atoi gives 0 for a value that is no number, so "blindfold=x" stores 0 and still answers true.
  for (const auto& number : numbers) {
    if (key != number.name) continue;
    *number.field = std::atoi(value.c_str());
    board_->SettingsChanged(settingsmask::kAll);
    return true;
  }
  std::string rest;
  // Any other turn value, such as "turn=x", falls through to the square test, has no colon and
  // answers false.
  if (key == "turn" && (value == "w" || value == "b")) {
    board_->SetTurn(value == "w" ? board88::kWhite : board88::kBlack);
    board_->SettingsChanged(settingsmask::kAll);
    return true;
  }
  // Must come before the square test: an arrow text like "Te2e4" has no colon and would be refused
  // there.
  if (key == "arrow") return board_->CreateArrow(value.c_str());
  const unsigned char square = SquareAndRest(value, &rest);
  if (square == kNoSquare) return false;
  if (key == "highlight") {
    board_->SetSquareHighlight(square, std::atoi(rest.c_str()));
    return true;
  }
  if (key == "text") {
    board_->DrawTextOnSquare(square, rest.c_str());
    return true;
  }
  if (key == "ghost" && rest.size() == 1 && PieceFromLetter(rest[0]) != kNoPieceCode) {
    board_->AddGhostPiece(PieceFromLetter(rest[0]), square);
    return true;
  }
  return false;
}

std::vector<std::uint32_t> RenderedBoard::Pixels(int* width, int* height) {
  board_->UpdateBoard();
  auto* renderer = static_cast<DisplayBoard_2D*>(board_->GetRenderer());
  const tagCANVAS& canvas = renderer->Scene()->canvas;
  *width = canvas.width;
  *height = canvas.height;
  std::vector<std::uint32_t> pixels;
  // The size is already stored, but a canvas without bits or not of 24 bits per pixel gives an
  // empty list, so callers must check that before indexing.
  if (canvas.bits == nullptr || canvas.info.header.biBitCount != 24) return pixels;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const int stride = (canvas.width * 3 + 3) & ~3;
  pixels.reserve(static_cast<std::size_t>(canvas.width) * canvas.height);
  for (int y = 0; y < canvas.height; ++y) {
    // The canvas stores its bottom row first, so y = 0 reads the last row in memory.
    const std::uint8_t* row = canvas.bits + static_cast<std::size_t>(canvas.height - 1 - y) * stride;
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t* p = row + x * 3;
      pixels.push_back(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);  // blue first
    }
  }
  return pixels;
}

std::string RenderedBoard::SquareCentres() {
  std::string lines;
  const bool flipped = board_->GetSettings()->blackOnBottom != 0;
  auto* renderer = static_cast<DisplayBoard_2D*>(board_->GetRenderer());
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      POINT corners[4];
      // With Black at the bottom both indices are mirrored: a8, row 0 and file 0, asks for the
      // points of row 7 and file 7.
      renderer->GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
      const int x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4;
      const int y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4;
      // Two full-length negative ints still fit: the longest line is 27 characters and the
      // terminator.
      char line[32];
      std::snprintf(line, sizeof line, "%c%c %d %d\n", 'a' + file, '8' - row, x, y);
      lines += line;
    }
  }
  return lines;
}

bool writeBoardPng(const std::filesystem::path& path, const std::vector<std::uint32_t>& pixels, int width,
                   int height) {
  qthost::DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(pixels.size());
  // The pixels come with a zero top byte, so each is made opaque here.
  for (std::uint32_t pixel : pixels) image.pixels.push_back(0xFF000000u | pixel);
  qthost::EncodeRequest request;
  request.image = &image;
  request.withAlpha = false;
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = qthost::WritePng(file, request);
  // fclose stands first so that the file is closed even after a failed write; an error while
  // closing counts as failure too.
  return std::fclose(file) == 0 && written;
}
