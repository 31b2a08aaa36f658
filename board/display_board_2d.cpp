/*
 * Draws the board as a scene of sprites: one for the board picture, one for each of the 64
 * squares' pieces, and others for turn lights, coordinate pictures and a dragged or sliding piece.
 * Loading a set turns its bitmaps into sprite pictures; a change of state then hides the sprites
 * and forgets what was shown, and the next UpToDate shows them again from the ChessBoard's layout
 * and settings. PaintScene composes the result and calls back for highlights, texts and arrows,
 * which are drawn straight from the layout and are not sprites. Positions are kept relative to the
 * board's centre, so the position, the square tables and the hit-test lines must come from the
 * same board set.
 */
#include "display_board_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CQuorvinGame.h"
#include "MacWindows.h"
#include "QuickDraw.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_arrows.h"
#include "chess_board.h"
#include "chess_sets.h"
#include "dib.h"
#include "dib_copy.h"
#include "game_memory.h"
#include "gui_setup.h"
#include "pal.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

namespace depth {
// Larger numbers lie further back. Pieces are spread around 5000 by subtracting the z of their
// square, so the wide gap up to the marks at 9995 keeps them in front of everything painted on the
// board.
constexpr int kBoard = 10000;
constexpr int kHighlights = 9999;
constexpr int kTexts = 9998;
constexpr int kArrows = 9997;
constexpr int kFrameMarks = 9995;  // coordinate pictures and turn lights
constexpr int kPieces = 5000;
// One less than kPieces, so at equal z the dragged piece is in front of a standing one.
constexpr int kDragged = 4999;
}  // namespace depth

constexpr int kGhostEffect = 2;
constexpr std::uint32_t kGhostHaze = 0x1000066;  // palette entry 102
constexpr int kNoPicture = -1;
constexpr int kCanvasResizeFailedString = 48222;
constexpr int kTitleString = 1;
constexpr UINT kResizeBoxFlags = 0x52030;
constexpr UINT kMoveWithoutCopy = 0x114;
constexpr COLORREF kSquareTextColour = 0x0F0D0A;
constexpr UINT kSquareTextFormat = 0xA15;

// Shared by all renderers; null means the system's millisecond timer.
DisplayBoard_2D::Clock gClock = nullptr;

RECT BoundingBox(const POINT corners[4]) {
  RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) {
    box = RECT{std::min(box.left, corners[i].x), std::min(box.top, corners[i].y), std::max(box.right, corners[i].x),
               std::max(box.bottom, corners[i].y)};
  }
  return box;
}

// Whether a square's box meets the rectangle being composed (right and
// bottom exclusive); drawing elsewhere would be clipped away.
bool Meets(const RECT& box, const RECT& dirty) {
  // With dirty from 0 to 100, a box starting at 100 does not meet it, while a box whose right edge
  // is exactly 0 does.
  return box.left < dirty.right && box.right >= dirty.left && box.top < dirty.bottom && box.bottom >= dirty.top;
}

unsigned long Now() { return gClock != nullptr ? gClock() : timeGetTime(); }

// Packs a 0x88 square into 0-63, the index of the per-square tables: 0x34 is row 3, file 4 and
// gives 3 * 8 + 4 = 28. The square must be on the board.
int SquareIndex(unsigned char square) { return (square >> 4) * 8 + (square & 7); }

// The place of a kind across a row of the piece template.
int TemplateSlot(int kind) {
  // Kind 0 sits in the last slot (5) and kind 5 in the first (0). There is no range check here, so
  // callers must pass 0-5.
  static constexpr int kSlots[6] = {5, 4, 1, 3, 2, 0};
  return kSlots[kind];
}

// A set that leaves its cell size at zero gets cells of 64 by 100 pixels.
int CellWidth(const tag_PIECE_SET& set) { return set.cellWidth != 0 ? static_cast<int>(set.cellWidth) : 64; }
int CellHeight(const tag_PIECE_SET& set) { return set.cellHeight != 0 ? static_cast<int>(set.cellHeight) : 100; }
bool IsPerspective(const tag_PIECE_SET& set) { return set.pictureKind == 1; }

}  // namespace

// Window ports are buffered on the Mac, so finished drawing may stay unseen until the port is
// flushed. The port belongs to the top-level window, hence the walk from a child window up to its
// root; a window without a root is used itself.
void flushWindowToScreen(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  WindowRef ref = Wyndle::GetWindowRef(root != nullptr ? root : window);
  if (ref != nullptr) QDFlushPortBuffer(GetWindowPort(ref), nullptr);
}

void DisplayBoard_2D::SetClockForTesting(Clock clock) { gClock = clock; }

// Finds a piece's cell in the template bitmap, where cells are separated by one-pixel lines.
// Variant -1 means the flat layout with a row per colour and a column per slot: with 64 by 100
// cells, colour 1 and kind 0 (slot 5) give x = 5 * 65 + 1 = 326 and y = 101 + 1 = 102.
void DisplayBoard_2D::GetTemplateOffset(int colour, int kind, int variant, int* x, int* y, int w, int h) {
  const int slot = TemplateSlot(kind);
  // The perspective layout below has a column per variant and a row per slot, six rows per colour.
  // With the same cells, variant 3 of colour 1, kind 0 lies at x = 3 * 65 + 1 = 196 and y = 102 *
  // 5 + 612 + 1 = 1123.
  if (variant == -1) {
    *x = slot * (w + 1) + 1;
    *y = colour * (h + 1) + 1;
    return;
  }
  *x = variant * (w + 1) + 1;
  *y = (h + 2) * slot + colour * (6 * h + 12) + 1;
}

DisplayBoard_2D::DisplayBoard_2D(ChessBoard* board) : DisplayBoard(board) {
  // Handles count as present from 0 upwards, so the tables must hold -1 before anything can look
  // at them; a zero fill would name a real picture or sprite.
  for (auto& colour : pictures_) {
    for (auto& kind : colour) std::fill(std::begin(kind), std::end(kind), kNoPicture);
  }
  std::fill(std::begin(pieceSprites_), std::end(pieceSprites_), -1);
  std::fill(std::begin(variants_), std::end(variants_), 0);
  std::fill(std::begin(centres_), std::end(centres_), BoardPoint{});
  InitSpriteManager();
}

// Builds the scene that the other methods draw through. When the scene cannot be made scene_ stays
// null, which the painting methods test before doing anything.
void DisplayBoard_2D::InitSpriteManager() {
  scene_ = InitAnimate(Board()->GetBoardWindow());
  if (scene_ == nullptr) return;
  BITMAPINFOHEADER* pal = hInstApp != nullptr ? loadDIBResource(hInstApp, "PAL") : nullptr;
  RGBQUAD* colours = palCopySystemPalette(256);
  if (colours != nullptr) {
    // The game's own colours replace just the range from kGamePaletteFirst to kGamePaletteLast;
    // the rest of the table stays as the system palette gave it.
    if (pal != nullptr) palColorsFromDIB(pal, colours, kGamePaletteFirst, kGamePaletteLast);
    SetCanvasColorTable(scene_, colours, 256);
    memFree_rel(colours);
  }
  dibDelete(pal);
  board_.sprite = AddSprite(scene_);
  // The board and piece sprites live as long as the scene. Changing a set or a position swaps
  // their pictures or hides them, without making new sprites.
  for (int& sprite : pieceSprites_) sprite = AddSprite(scene_);
  // The callbacks are static functions, so this travels along as their last argument. The object
  // must therefore outlive the registrations.
  RegisterDrawCallback(scene_, &DisplayHighlights, depth::kHighlights, depth::kHighlights, this);
  RegisterDrawCallback(scene_, &DisplayText, depth::kTexts, depth::kTexts, this);
  RegisterDrawCallback(scene_, &DisplayArrows, depth::kArrows, depth::kArrows, this);
}

// Sprites and pictures are released through the scene's handles, so both sets are unloaded and the
// callbacks taken out before the scene itself ends.
DisplayBoard_2D::~DisplayBoard_2D() {
  if (scene_ == nullptr) return;
  UnloadBoardSet();
  UnloadPieceSet();
  UnregisterDrawCallback(scene_, &DisplayHighlights, depth::kHighlights, depth::kHighlights);
  UnregisterDrawCallback(scene_, &DisplayText, depth::kTexts, depth::kTexts);
  UnregisterDrawCallback(scene_, &DisplayArrows, depth::kArrows, depth::kArrows);
  TerminateAnimate(scene_);
  if (squareFont_ != nullptr) DeleteObject(squareFont_);
}

bool DisplayBoard_2D::BlackOnBottom() const { return Board()->GetSettings()->blackOnBottom != 0; }

// The point that square centres, corners and hit tests are measured from. position_ is the top
// left of the board picture, and the set tells where in the picture the centre lies.
POINT DisplayBoard_2D::BoardCentre() const {
  if (boardSet_ == nullptr) return position_;
  return POINT{position_.x + boardSet_->centreX, position_.y + boardSet_->centreY};
}

// At a tilt of 360 a piece is centred on its square's centre point; at other tilts it stands on
// it. The drag and slide sprites use the same anchor, so a piece does not jump when it changes
// sprite.
int DisplayBoard_2D::PieceAnchor() const {
  return boardSet_ != nullptr && boardViewOf(*boardSet_).tilt != 360 ? anchor::kStanding : anchor::kCentre;
}

// The picture of a piece byte in a variant; none for kinds above 5, colours
// other than white and black, or pictures that were not made.
int DisplayBoard_2D::PieceDib(unsigned char piece, int variant) const {
  const int kind = piece & 7;
  const int colourBits = piece & 0x30;
  // Piece 0x23 has colour bits 0x20 and kind 3, so it reads pictures_[1][3]. The code 255 for no
  // piece ends here too, since its low bits give kind 7.
  if (kind > 5 || (colourBits != 0x10 && colourBits != 0x20) || variant < 0 || variant > 16) return kNoPicture;
  return pictures_[colourBits == 0x10 ? 0 : 1][kind][variant];
}

void DisplayBoard_2D::PaintNow() { PaintInto(Board()->GetBoardWindow()); }

// Paints outside the system's paint cycle through a device context of its own. The game palette
// has to be selected and realized before the scene is drawn, and the previous one goes back before
// the context is released.
void DisplayBoard_2D::PaintInto(HWND window) {
  if (scene_ == nullptr || window == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HPALETTE previous = hPalApp != nullptr ? SelectPalette(dc, hPalApp, FALSE) : nullptr;
  if (hPalApp != nullptr) RealizePalette(dc);
  PaintScene(scene_, dc);
  if (previous != nullptr) SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
  flushWindowToScreen(window);
}

void DisplayBoard_2D::InvalidateRect(const RECT* rect, bool now) {
  if (scene_ == nullptr) return;
  // A null rectangle stands for the whole room.
  const RECT r = rect != nullptr ? *rect : RECT{0, 0, room_.cx, room_.cy};
  MakeRectInvalid(scene_, r.left, r.top, r.right, r.bottom);
  if (now) PaintNow();
}

int DisplayBoard_2D::LoadBoardSet(tag_BOARD* set) {
  // A 3D or missing set is refused before anything is unloaded, so the current set stays in place.
  if (set == nullptr || ((set->flags >> 16) & setclass::k3D) != 0) return 0;
  UnloadBoardSet();
  boardSet_ = set;
  const auto load = [&](Picture& picture, int kind) {
    // A picture the set lacks leaves its sprite and dib at -1, and later steps treat it as absent.
    if (!loadBoardBitmap(set, &picture.bitmap, kind) || picture.bitmap == nullptr) return;
    // The board's sprite already exists from InitSpriteManager; lights and coordinate pictures get
    // theirs here and lose them in UnloadBoardSet.
    if (picture.sprite < 0) picture.sprite = AddSprite(scene_);
    picture.dib = AddSpriteDib(scene_, picture.bitmap);
    SetSpriteSpriteDib(scene_, picture.sprite, picture.dib);
  };
  load(board_, setbitmap::kBoard);
  for (int i = 0; i < 4; ++i) load(lights_[i], setbitmap::kFirstTurnLight + i);
  for (int i = 0; i < 4; ++i) load(coordinates_[i], setbitmap::kFirstCoordinates + i);
  ClampRequestedPosition();
  // The hit-test lines depend on the set's view, so they are renewed with the set and not with the
  // board's position.
  ComputeSquareBounds();
  SettingsChanged(settingsmask::kAll);
  ShowSprite(scene_, board_.sprite, position_.x, position_.y, depth::kBoard, anchor::kTopLeft);
  return 1;
}

// Keeps the board's centre inside the room, so part of the board can always be reached with the
// mouse. In a room 800 wide with centreX 300, x may run from -300 to 500, which puts the centre
// between 0 and 800. Until a room is known the request is left as it is.
void DisplayBoard_2D::ClampRequestedPosition() {
  if (!roomKnown_ || boardSet_ == nullptr) return;
  requested_.x = std::clamp<LONG>(requested_.x, -boardSet_->centreX, room_.cx - boardSet_->centreX);
  requested_.y = std::clamp<LONG>(requested_.y, -boardSet_->centreY, room_.cy - boardSet_->centreY);
}

void DisplayBoard_2D::UnloadBoardSet() {
  const auto unload = [&](Picture& picture, bool keepSprite) {
    // Undoes the load step in reverse: the sprite first, then the picture it showed, then the
    // bitmap that picture came from. The fields return to -1 and null, the state the load step
    // expects.
    if (picture.sprite >= 0) {
      HideSprite(scene_, picture.sprite);
      if (!keepSprite) {
        DeleteSprite(scene_, picture.sprite);
        picture.sprite = -1;
      }
    }
    if (picture.dib >= 0) DeleteSpriteDib(scene_, picture.dib);
    picture.dib = -1;
    unloadBoardBitmap(picture.bitmap);
    picture.bitmap = nullptr;
  };
  // The board keeps its sprite (made with the scene), the others go.
  unload(board_, true);
  for (Picture& light : lights_) unload(light, false);
  for (Picture& mark : coordinates_) unload(mark, false);
  boardSet_ = nullptr;
}

// Cuts the set's one large bitmap into separate pictures, one per colour, kind and variant.
void DisplayBoard_2D::LoadPieceSet(tag_PIECE_SET* set) {
  UnloadPieceSet();
  pieceSet_ = set;
  // Without a bitmap the set is still kept, but its pictures stay at kNoPicture and no pieces are
  // drawn.
  if (set == nullptr || !loadPieceSetBitmap(set, &pieceBitmap_, setbitmap::kPieces) || pieceBitmap_ == nullptr) {
    SettingsChanged(settingsmask::kAll);
    return;
  }
  template_ = AddSpriteTemplate(scene_, pieceBitmap_);
  const int w = CellWidth(*set);
  const int h = CellHeight(*set);
  // A perspective set has 17 views of a piece, making 2 * 6 * 17 = 204 pictures; a flat one has
  // 12.
  const int variants = IsPerspective(*set) ? 17 : 1;
  for (int colour = 0; colour < 2; ++colour) {
    for (int kind = 0; kind < 6; ++kind) {
      for (int variant = 0; variant < variants; ++variant) {
        int x = 0;
        int y = 0;
        // A flat set is read with variant -1 but stored under variant 0, the value the square
        // table gives when there is no perspective.
        GetTemplateOffset(colour, kind, variants == 1 ? -1 : variant, &x, &y, w, h);
        pictures_[colour][kind][variant] = AddSpriteDibFromTemplate(scene_, template_, x, y, w, h);
      }
    }
  }
  SettingsChanged(settingsmask::kAll);
}

void DisplayBoard_2D::UnloadPieceSet() {
  // The sprites are hidden before their pictures are deleted. Clearing shown_ matters as well: a
  // picture of the next set could get the same handle, and DrawPieces would then take the square
  // for already drawn.
  for (int i = 0; i < 64; ++i) {
    HideSprite(scene_, pieceSprites_[i]);
    shown_[i] = ShownSquare{};
  }
  for (auto& colour : pictures_) {
    for (auto& kind : colour) {
      for (int& picture : kind) {
        if (picture >= 0) DeleteSpriteDib(scene_, picture);
        picture = kNoPicture;
      }
    }
  }
  DeleteSpriteTemplate(scene_, template_);
  template_ = -1;
  unloadPieceSetBitmap(pieceBitmap_);
  pieceBitmap_ = nullptr;
  pieceSet_ = nullptr;
}

// With anchor the point names the board's centre and is converted to the top left corner;
// otherwise it is that corner already. No limits are applied here, so callers clamp beforehand
// where they need it.
void DisplayBoard_2D::SetBoardPos(POINT point, bool anchor) {
  if (anchor && boardSet_ != nullptr) {
    point.x -= boardSet_->centreX;
    point.y -= boardSet_->centreY;
  }
  // Has to be compared before position_ is overwritten below.
  const bool moved = point.x != position_.x || point.y != position_.y;
  requested_ = point;
  position_ = point;
  ShowSprite(scene_, board_.sprite, position_.x, position_.y, depth::kBoard, anchor::kTopLeft);
  // Pieces and marks are re-shown only when their picture changes, so a
  // board that moves takes them down to be shown again where it now is.
  if (moved) UpdateBoard();
}

POINT DisplayBoard_2D::GetBoardPos(bool anchor) {
  if (!anchor || boardSet_ == nullptr) return requested_;
  return POINT{requested_.x + boardSet_->centreX, requested_.y + boardSet_->centreY};
}

// Fits canvas, window and board position to a room. A null or empty rectangle means the size of
// the board picture, and with neither at hand nothing changes.
void DisplayBoard_2D::SizeBoardToRoom(RECT* rect) {
  if (scene_ == nullptr) return;
  SIZE size{0, 0};
  if (rect != nullptr && rect->right - rect->left != 0 && rect->bottom - rect->top != 0) {
    size = SIZE{rect->right - rect->left, rect->bottom - rect->top};
  } else if (board_.bitmap != nullptr) {
    size = SIZE{board_.bitmap->biWidth, board_.bitmap->biHeight};
  }
  if (size.cx == 0 || size.cy == 0) return;
  // A nonzero answer means the canvas could not be resized.
  if (SetCanvasSize(scene_, size.cx, size.cy) != 0) {
    // The canvas keeps its old size and picture; the game goes on. The
    // user hears of it once.
    if (!resizeReported_) {
      resizeReported_ = true;
      canvasShowBox(Board()->GetBoardWindow(), getStringResource(kCanvasResizeFailedString),
                    getStringResource(kTitleString), kResizeBoxFlags);
    }
    if (scene_->canvas.width <= 0) return;
    // The room follows the size the canvas really has, so window and clamping limits still agree
    // with what can be painted.
    size = SIZE{scene_->canvas.width, scene_->canvas.height};
  }
  room_ = size;
  roomKnown_ = true;
  if (HWND window = Board()->GetBoardWindow(); window != nullptr) {
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, kMoveWithoutCopy);
  }
  // The limits come from room_, so it must be set before the position is clamped and applied.
  ClampRequestedPosition();
  SetBoardPos(requested_, false);
  SettingsChanged(settingsmask::kAll);
}

void DisplayBoard_2D::SetBoardBackground(BITMAPINFO* bitmap, int, char*, unsigned long*) {
  BackgroundSetDibFromPtr(scene_, reinterpret_cast<const BITMAPINFOHEADER*>(bitmap));
}

// Empty while no board picture is loaded.
RECT DisplayBoard_2D::GetBoardRect() {
  if (board_.bitmap == nullptr) return RECT{};
  return RECT{position_.x, position_.y, position_.x + board_.bitmap->biWidth, position_.y + board_.bitmap->biHeight};
}

int DisplayBoard_2D::GetHandCursor() {
  return pieceSet_ != nullptr ? static_cast<int>(pieceSet_->handCursor) : DisplayBoard::GetHandCursor();
}

void DisplayBoard_2D::ComputeSquareBounds() {
  // The leading :: is needed because the member function of the same name would otherwise hide the
  // free one.
  if (boardSet_ != nullptr) lines_ = ::ComputeSquareBounds(boardViewOf(*boardSet_));
}

// Fills centres_ and variants_, indexed by the real square but holding where and how it appears on
// screen. With black at the bottom, row 0, file 0 takes the place a = 7, b = 7. Whoever reads the
// tables need not turn the index round again.
void DisplayBoard_2D::RebuildSquareTable() {
  if (boardSet_ == nullptr) return;
  const BoardView view = boardViewOf(*boardSet_);
  const bool perspective = pieceSet_ != nullptr && IsPerspective(*pieceSet_);
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const int a = BlackOnBottom() ? 7 - row : row;
      const int b = BlackOnBottom() ? 7 - file : file;
      // The last argument asks for the middle of the square; GetPointsForSquare passes false to
      // get corners.
      centres_[row * 8 + file] = TransformBoardPoint(view, a, b, true);
      variants_[row * 8 + file] = perspective ? perspectiveVariant(a, b) : 0;
    }
  }
}

// The mask is ignored: whatever changed, the square table is rebuilt and the sprites are taken
// down.
void DisplayBoard_2D::SettingsChanged(unsigned long) {
  if (pieceSet_ != nullptr) RebuildSquareTable();
  UpdateBoard();
}

// Takes down pieces, lights and coordinate pictures and marks the board's area for redrawing, but
// paints nothing. They come back with the next UpToDate, which finds the shown_ entries empty and
// the sprites hidden.
void DisplayBoard_2D::UpdateBoard() {
  if (scene_ == nullptr) return;
  for (int i = 0; i < 64; ++i) {
    HideSprite(scene_, pieceSprites_[i]);
    shown_[i] = ShownSquare{};
  }
  for (Picture& mark : coordinates_) HideSprite(scene_, mark.sprite);
  for (Picture& light : lights_) HideSprite(scene_, light.sprite);
  if (board_.dib >= 0) {
    RECT r{};
    GetSpriteRect(scene_, &r, board_.sprite);
    MakeRectInvalid(scene_, r.left, r.top, r.right, r.bottom);
  }
}

// The arguments of these four are not needed: the draw callbacks read highlights, arrows and texts
// from the ChessBoard when the scene is painted, so it is enough to invalidate the board.
void DisplayBoard_2D::SetSquareHighlight(unsigned char, int) { UpdateBoard(); }
void DisplayBoard_2D::SetArrows(BoardArrows*) { UpdateBoard(); }
void DisplayBoard_2D::DrawTextOnSquare(unsigned char, char*) { UpdateBoard(); }
void DisplayBoard_2D::DeleteAllText() { UpdateBoard(); }

// Brings the 64 piece sprites in line with the layout. A square is touched only if its picture or
// ghost state differs from shown_, unless force is set, as it is after a move of the board.
void DisplayBoard_2D::DrawPieces(bool force) {
  if (scene_ == nullptr) return;
  if (Board()->GetSettings()->blindfold != 0) {
    for (int i = 0; i < 64; ++i) {
      HideSprite(scene_, pieceSprites_[i]);
      shown_[i] = ShownSquare{};
    }
    return;
  }
  const BoardLayout* layout = Board()->GetBoardLayout();
  const POINT centre = BoardCentre();
  for (int i = 0; i < 64; ++i) {
    const BoardSquare& cell = layout->squares[i / 8][i % 8];
    const bool ghost = cell.ghost != kNoPieceCode;
    // A ghost takes precedence over the piece on the same square.
    const unsigned char piece = ghost ? cell.ghost : cell.piece;
    if (piece == kNoPieceCode) {
      HideSprite(scene_, pieceSprites_[i]);
      shown_[i] = ShownSquare{};
      continue;
    }
    const int picture = PieceDib(piece, variants_[i]);
    if (picture == kNoPicture) continue;
    if (force || picture != shown_[i].dib || ghost != shown_[i].ghost) {
      SetSpriteSpriteDib(scene_, pieceSprites_[i], picture);
      // The table holds offsets from the centre, and its z is turned into depth so that pieces
      // nearer the viewer cover those behind them.
      ShowSprite(scene_, pieceSprites_[i], centre.x + centres_[i].x, centre.y + centres_[i].y,
                 depth::kPieces - centres_[i].z, PieceAnchor());
      if (ghost) {
        DoFXSprite(scene_, pieceSprites_[i], kGhostEffect, kGhostHaze);
      } else {
        // The sprite is reused for whatever stands on the square next, so a ghost's effect has to
        // be removed again.
        UndoFXSprite(scene_, pieceSprites_[i]);
      }
    }
    shown_[i] = ShownSquare{picture, ghost};
  }
}

void DisplayBoard_2D::DrawTurnLights(bool force) {
  if (scene_ == nullptr || boardSet_ == nullptr) return;
  int lit = -1;
  if (Board()->GetSettings()->turnLights != 0) {
    // The four lights are ordered by side to move, then by side at the bottom. Black to move with
    // black at the bottom lights 1 + 2 = 3; -1 matches none, which hides all four.
    lit = (Board()->GetTurn() != 0x10 ? 1 : 0) + (BlackOnBottom() ? 2 : 0);
  }
  for (int i = 0; i < 4; ++i) {
    if (i != lit) {
      HideSprite(scene_, lights_[i].sprite);
      continue;
    }
    // A light that is already on is left alone unless the board has moved.
    if (!force && IsSpriteVisible(scene_, lights_[i].sprite)) continue;
    ShowSprite(scene_, lights_[i].sprite, position_.x + boardSet_->turnLightOffset.x,
               position_.y + boardSet_->turnLightOffset.y, depth::kFrameMarks, anchor::kTopLeft);
  }
}

void DisplayBoard_2D::DrawBoardCoordinates(bool force) {
  // Handles setting 1, the coordinate pictures of the set. Setting 2 writes names on the squares
  // instead, in DisplayText.
  if (scene_ == nullptr || boardSet_ == nullptr) return;
  // coordinates_ by kind - 4: files, files from black, ranks, ranks from black.
  if (Board()->GetSettings()->boardCoordinates != 1) {
    for (Picture& mark : coordinates_) HideSprite(scene_, mark.sprite);
    return;
  }
  const bool flipped = BlackOnBottom();
  Picture& ranks = coordinates_[flipped ? 3 : 2];
  Picture& files = coordinates_[flipped ? 1 : 0];
  HideSprite(scene_, coordinates_[flipped ? 2 : 3].sprite);
  HideSprite(scene_, coordinates_[flipped ? 0 : 1].sprite);
  // Both pictures are shown together below, so the ranks stand for the files in this test.
  if (!force && IsSpriteVisible(scene_, ranks.sprite)) return;
  ShowSprite(scene_, ranks.sprite, position_.x + boardSet_->coordinateOffset[1].x,
             position_.y + boardSet_->coordinateOffset[1].y, depth::kFrameMarks, anchor::kTopLeft);
  ShowSprite(scene_, files.sprite, position_.x + boardSet_->coordinateOffset[0].x,
             position_.y + boardSet_->coordinateOffset[0].y, depth::kFrameMarks, anchor::kTopLeft);
}

void DisplayBoard_2D::UpToDate() {
  DrawBoardCoordinates(false);
  DrawTurnLights(false);
  DrawPieces(false);
}

// Brings the sprites up to date and paints them, on a paint message or on request.
void DisplayBoard_2D::UpdateScreen(HWND window, bool paint) {
  if (scene_ == nullptr || window == nullptr) return;
  if (paint) {
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint serve to clear the window's update region, without which paint
    // messages would keep coming, and to note its rectangle. The drawing itself follows in
    // PaintInto with its own device context.
    BeginPaint(window, &ps);
    CQuorvinGame::SetBoardDisplayRect(ps.rcPaint);
    EndPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    MakeRectInvalid(scene_, client.left, client.top, client.right - 1, client.bottom - 1);
  }
  // While the board is dragged, DragBoard does the painting.
  if (draggingBoard_) return;
  UpToDate();
  PaintInto(window);
}

// Moves the board with the mouse. A call with start toggles the drag, so the first begins it and
// the second ends it; calls in between pass the pointer's new place, and the board moves by the
// difference from the last one.
int DisplayBoard_2D::DragBoard(POINT point, bool start) {
  static POINT lastPointer{};
  if (start) {
    draggingBoard_ = !draggingBoard_;
    if (draggingBoard_) lastPointer = point;
    return 1;
  }
  POINT next{requested_.x + point.x - lastPointer.x, requested_.y + point.y - lastPointer.y};
  lastPointer = point;
  if (boardSet_ != nullptr) {
    // The same limits as in ClampRequestedPosition, applied to the proposed place before it is
    // taken over.
    next.x = std::clamp<LONG>(next.x, -boardSet_->centreX, room_.cx - boardSet_->centreX);
    next.y = std::clamp<LONG>(next.y, -boardSet_->centreY, room_.cy - boardSet_->centreY);
  }
  if (next.x == position_.x && next.y == position_.y) return 1;
  // The area being left must be read before SetBoardPos moves the sprite, or the old image would
  // remain on screen; the new area follows after the move.
  RECT old{};
  GetSpriteRect(scene_, &old, board_.sprite);
  MakeRectInvalid(scene_, old.left, old.top, old.right, old.bottom);
  SetBoardPos(next, false);
  RECT now{};
  GetSpriteRect(scene_, &now, board_.sprite);
  MakeRectInvalid(scene_, now.left, now.top, now.right, now.bottom);
  // Forced, because everything attached to the board has to be placed anew even though its
  // pictures are unchanged.
  DrawBoardCoordinates(true);
  DrawTurnLights(true);
  DrawPieces(true);
  PaintNow();
  return 1;
}

// Shows the dragged piece at the pointer with a sprite that exists only during the drag. The
// square under the pointer selects the picture, so in a perspective set the view of the piece
// changes as it travels.
int DisplayBoard_2D::DragPiece(POINT point, unsigned char piece) {
  if (scene_ == nullptr) return 0;
  if (piece == kNoPieceCode) {
    if (dragSprite_ >= 0) {
      HideSprite(scene_, dragSprite_);
      DeleteSprite(scene_, dragSprite_);
      dragSprite_ = -1;
    }
    return 0;
  }
  const unsigned char square = GetSquareFromPoint(point, false);
  const int index = SquareIndex(square);
  const int picture = PieceDib(piece, variants_[index]);
  if (picture == kNoPicture) return 0;
  if (dragSprite_ < 0) {
    dragSprite_ = AddSprite(scene_);
    if (dragSprite_ < 0) return 0;
    // On the first step the squares are matched to the layout, so the drag image appears over a
    // current board.
    UpToDate();
  } else {
    // On later steps the previous place is invalidated before the sprite moves away from it.
    RECT r{};
    GetSpriteRect(scene_, &r, dragSprite_);
    MakeRectInvalid(scene_, r.left, r.top, r.right, r.bottom);
  }
  SetSpriteSpriteDib(scene_, dragSprite_, picture);
  ShowSprite(scene_, dragSprite_, point.x, point.y, depth::kDragged - centres_[index].z, PieceAnchor());
  RECT r{};
  GetSpriteRect(scene_, &r, dragSprite_);
  MakeRectInvalid(scene_, r.left, r.top, r.right, r.bottom);
  PaintNow();
  return 1;
}

// The lines are relative to the board's centre, so the point is shifted accordingly; the bottom
// side is passed along to get the real square.
unsigned char DisplayBoard_2D::GetSquareFromPoint(POINT point, bool offBoard) {
  if (boardSet_ == nullptr) return DisplayBoard::GetSquareFromPoint(point, offBoard);
  const POINT centre = BoardCentre();
  return squareFromBoardPoint(lines_, point.x - centre.x, point.y - centre.y, offBoard, BlackOnBottom());
}

// Looks at the images first and the geometry second. A tall standing piece reaches over the
// squares behind it, and a click on its head should find that piece and not the square it covers.
unsigned char DisplayBoard_2D::GetPieceFromPoint(POINT point, unsigned char* square) {
  int sprite = -1;
  unsigned char found = kNoSquare;
  if (GetSpriteFromPoint(scene_, point.x, point.y, &sprite) != 0) {
    const int* own = std::find(std::begin(pieceSprites_), std::end(pieceSprites_), sprite);
    if (own != std::end(pieceSprites_)) {
      const int index = static_cast<int>(own - std::begin(pieceSprites_));
      // Turns the table index back into a 0x88 number: 28 gives 3 * 16 + 4 = 0x34.
      found = static_cast<unsigned char>((index / 8) * 16 + index % 8);
    } else {
      // Some other sprite was hit, so the square comes from the point alone; on the picture but
      // beside the squares the answer is kBoardSurface.
      found = GetSquareFromPoint(point, true);
      if (found == kNoSquare) found = kBoardSurface;
    }
  }
  if (square != nullptr) *square = found;
  // Both 254 and 255 have bits of 0x88 set, so they are not looked up as squares.
  return (found & 0x88) != 0 ? kNoPieceCode : Board()->GetPieceOnSquare(found);
}

// Animates a piece from one square to another and returns when it has arrived. Progress is taken
// from the clock, so a slow machine shows fewer frames but needs about the same time.
void DisplayBoard_2D::SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost) {
  lastSlideFrames_ = 0;
  const int setting = Board()->GetSettings()->slidingPieces;
  // Joining both squares lets one test reject either of them being off the board.
  if (setting == 0 || scene_ == nullptr || boardSet_ == nullptr || ((from | to) & 0x88) != 0) return;
  if (PieceDib(piece, 0) == kNoPicture) return;
  // Milliseconds per square: setting 1 takes 25, setting 2 takes 500, others 100. A move of two
  // squares along a file at 100 lasts 200 ms.
  const double perSquare = setting == 1 ? 25.0 : setting == 2 ? 500.0 : 100.0;
  // The resting pieces must match the layout before the extra sprite starts to move over them.
  UpToDate();
  const int sprite = AddSprite(scene_);
  if (sprite < 0) return;
  HWND window = Board()->GetBoardWindow();
  HDC dc = window != nullptr ? GetDC(window) : nullptr;
  HPALETTE previous = dc != nullptr && hPalApp != nullptr ? SelectPalette(dc, hPalApp, FALSE) : nullptr;
  if (previous != nullptr) RealizePalette(dc);
  // One device context serves the whole slide; without a window the frames are computed but not
  // painted.
  const auto paint = [&] {
    if (dc == nullptr) return;
    PaintScene(scene_, dc);
    flushWindowToScreen(window);
  };
  const auto show = [&](int index, int x, int y, int z) {
    const int picture = PieceDib(piece, variants_[index]);
    if (picture == kNoPicture) return;
    SetSpriteSpriteDib(scene_, sprite, picture);
    ShowSprite(scene_, sprite, x, y, depth::kPieces - z, PieceAnchor());
    if (ghost) DoFXSprite(scene_, sprite, kGhostEffect, kGhostHaze);
  };
  const BoardView view = boardViewOf(*boardSet_);
  // Half a square is added to start at the middle of the square and not at its corner.
  const double startRow = (from >> 4) + 0.5;
  const double startFile = (from & 7) + 0.5;
  const double rowStep = (to >> 4) + 0.5 - startRow;
  const double fileStep = (to & 7) + 0.5 - startFile;
  const double duration = std::sqrt(rowStep * rowStep + fileStep * fileStep) * perSquare;
  const double size = view.size;
  const int d = boardViewDistance(view);
  const POINT centre = BoardCentre();
  const unsigned long start = Now();
  for (;;) {
    const double f = static_cast<double>(Now() - start) / duration;
    // Written as a negation so that a slide to the same square also ends: its duration is 0, and 0
    // / 0 is not less than 1.
    if (!(f < 1.0)) break;
    double r = startRow + f * rowStep;
    double c = startFile + f * fileStep;
    if (BlackOnBottom()) {
      // Continuous coordinates run from 0 to 8, so they are mirrored with 8; the whole rows and
      // files further down are mirrored with 7.
      r = 8 - r;
      c = 8 - c;
    }
    // Maps 0 to 8 onto -size to +size around the centre. With size 800, c = 4.5 gives (7200 -
    // 6400) / 8 = 100.
    int x = static_cast<int>(std::trunc(std::trunc(2 * size * c - 8 * size) / 8));
    int y = static_cast<int>(std::trunc(std::trunc(2 * size * r - 8 * size) / 8));
    int z = 0;
    z3dRotate(&x, &y, &z, view.rotation);
    x3dRotate(&x, &y, &z, view.tilt);
    Translate(&x, &y, &z, 0, 0, -d);
    // The depth is saved before Project, which receives z by address as well.
    const int depthReached = z;
    Project(&x, &y, &z, d);
    int row = std::clamp(static_cast<int>(std::floor(r)), 0, 7);
    int file = std::clamp(static_cast<int>(std::floor(c)), 0, 7);
    // The table of variants is indexed by real squares, so the mirroring is undone for the lookup.
    if (BlackOnBottom()) {
      row = 7 - row;
      file = 7 - file;
    }
    show(row * 8 + file, centre.x + x, centre.y + y, depthReached);
    paint();
    ++lastSlideFrames_;
  }
  // The last frame uses the table's own values, so the piece ends exactly where DrawPieces will
  // place it, however the clock fell. It is not counted in lastSlideFrames_.
  const int target = SquareIndex(to);
  show(target, centre.x + centres_[target].x, centre.y + centres_[target].y, centres_[target].z);
  paint();
  HideSprite(scene_, sprite);
  DeleteSprite(scene_, sprite);
  if (dc != nullptr) {
    if (previous != nullptr) SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
  }
}

// Copies one piece picture from the loaded template into the caller's bitmap, leaving out the
// transparent pixels. Perspective sets give their variant 0.
void DisplayBoard_2D::ExportPiece(BITMAPINFO* target, int colour, int piece, int x, int y) {
  if (target == nullptr || pieceBitmap_ == nullptr || pieceSet_ == nullptr) return;
  // TemplateSlot does not check its index, so the ranges are checked here.
  if (colour < 0 || colour > 1 || piece < 0 || piece > 5) return;
  const int w = CellWidth(*pieceSet_);
  const int h = CellHeight(*pieceSet_);
  int sourceX = 0;
  int sourceY = 0;
  GetTemplateOffset(colour, piece, IsPerspective(*pieceSet_) ? 0 : -1, &sourceX, &sourceY, w, h);
  dibTransCopyDIB(&target->bmiHeader, pieceBitmap_, x, y, sourceX, sourceY, w, h,
                  canvasTransparentKey(pieceBitmap_->biBitCount / 8));
}

void DisplayBoard_2D::GetPointsForSquare(int a, int b, POINT out[4]) const {
  if (boardSet_ == nullptr) return;
  const BoardView view = boardViewOf(*boardSet_);
  const POINT centre = BoardCentre();
  // The corners go round the square in order, as the polygon needs; a and b are places on screen,
  // already turned for black at the bottom. Without a board set out is left unwritten.
  const int corners[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
  for (int i = 0; i < 4; ++i) {
    const BoardPoint p = TransformBoardPoint(view, corners[i][0], corners[i][1], false);
    out[i] = POINT{centre.x + p.x, centre.y + p.y};
  }
}

// Called while the scene is composed, once per dirty rectangle, between the board picture and the
// pieces.
void DisplayBoard_2D::DisplayHighlights(HDC dc, const BITMAPINFO*, void*, int, int, RECT dirty, void* self) {
  auto* renderer = static_cast<DisplayBoard_2D*>(self);
  const BoardLayout* layout = renderer->Board()->GetBoardLayout();
  if (layout->highlightCount == 0 || renderer->boardSet_ == nullptr) return;
  HPALETTE previousPalette = hPalApp != nullptr ? SelectPalette(dc, hPalApp, FALSE) : nullptr;
  if (hPalApp != nullptr) RealizePalette(dc);
  // The high byte 1 makes the value a palette index and not an RGB colour, which is why the
  // palette is selected first.
  HBRUSH light = CreateSolidBrush(0x01000000 | (renderer->boardSet_->highlightLight & 0xFFFF));
  HBRUSH dark = CreateSolidBrush(0x01000000 | (renderer->boardSet_->highlightDark & 0xFFFF));
  HGDIOBJ previousBrush = SelectObject(dc, light);
  const bool flipped = renderer->BlackOnBottom();
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const int value = layout->squares[row][file].highlight;
      if (value == 0) continue;
      POINT corners[4];
      renderer->GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
      if (!Meets(BoundingBox(corners), dirty)) continue;
      HRGN region = CreatePolygonRgn(corners, 4, ALTERNATE);
      // Row 0, file 0 is a8, a light square, so an even sum means light.
      const bool lightSquare = (row + file) % 2 == 0;
      HBRUSH own = lightSquare ? light : dark;
      HBRUSH other = lightSquare ? dark : light;
      // Value 1 inverts the square and a last move alone is a frame. Other values fill the square,
      // with the frame added if that bit is set too; it takes the opposite colour to stand out
      // against the fill.
      if (value == 1) {
        Wyndle::InvertRgn(dc, region);
      } else if (value == highlight::kLastMove) {
        Wyndle::FrameRgn(dc, region, other, 4, 4);
      } else {
        Wyndle::FillRgn(dc, region, own);
        if ((value & highlight::kLastMove) != 0) Wyndle::FrameRgn(dc, region, other, 4, 4);
      }
      DeleteObject(region);
    }
  }
  // The brushes must be out of the device context before they are deleted.
  SelectObject(dc, previousBrush);
  if (previousPalette != nullptr) SelectPalette(dc, previousPalette, FALSE);
  DeleteObject(light);
  DeleteObject(dark);
}

// Writes the squares' texts and, with coordinate setting 2, the name of each square that has no
// text of its own.
void DisplayBoard_2D::DisplayText(HDC dc, const BITMAPINFO*, void*, int, int, RECT dirty, void* self) {
  auto* renderer = static_cast<DisplayBoard_2D*>(self);
  const BoardLayout* layout = renderer->Board()->GetBoardLayout();
  const bool names = renderer->Board()->GetSettings()->boardCoordinates == 2;
  if ((layout->hasText == 0 && !names) || renderer->boardSet_ == nullptr) return;
  HFONT font = renderer->SquareFont();
  HGDIOBJ previousFont = SelectObject(dc, font != nullptr ? font : hChessFont);
  SetTextColor(dc, kSquareTextColour);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const bool flipped = renderer->BlackOnBottom();
  const POINT centre = renderer->BoardCentre();
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      POINT corners[4];
      renderer->GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
      RECT box = BoundingBox(corners);
      if (!Meets(box, dirty)) continue;
      const char* text = layout->squares[row][file].text;
      if (text != nullptr && text[0] != '\0') {
        DrawTextA(dc, text, -1, &box, kSquareTextFormat);
      } else if (names) {
        // Rows count from the eighth rank down: row 6, file 4 becomes "e2".
        const char name[3] = {static_cast<char>('a' + file), static_cast<char>('8' - row), '\0'};
        const BoardPoint& point = renderer->centres_[row * 8 + file];
        // The name has two characters, so moving left by one average character width centres it.
        TextOutA(dc, centre.x + point.x - metrics.tmAveCharWidth, centre.y + point.y - metrics.tmHeight / 2, name, 2);
      }
    }
  }
  SelectObject(dc, previousFont);
}

// The square texts' font for the board set's size, made once: a paint
// draws texts for every rectangle it composes.
HFONT DisplayBoard_2D::SquareFont() {
  // A board size of 400 gives 400 / 100 + 6 = 10 points. The font is replaced when another set
  // changes this number.
  const int points = boardSet_->boardSize / 100 + 6;
  if (squareFont_ == nullptr || squareFontPoints_ != points) {
    if (squareFont_ != nullptr) DeleteObject(squareFont_);
    squareFont_ = createSimpleFont("Quorvin", points, 500, 0);
    squareFontPoints_ = points;
  }
  return squareFont_;
}

void DisplayBoard_2D::DisplayArrows(HDC dc, const BITMAPINFO*, void*, int, int, RECT dirty, void* self) {
  auto* renderer = static_cast<DisplayBoard_2D*>(self);
  const BoardArrows* arrows = renderer->Board()->GetBoardArrows();
  if (arrows->count < 1 || renderer->boardSet_ == nullptr) return;
  const POINT centre = renderer->BoardCentre();
  const auto squareCentre = [&](unsigned char square) {
    // The mask keeps the index within 0-63 whatever the arrow holds.
    const BoardPoint& p = renderer->centres_[SquareIndex(square & 0x77)];
    return POINT{centre.x + p.x, centre.y + p.y};
  };
  // Runs from the last slot to the first, so an arrow in a lower slot is drawn over those in
  // higher ones.
  for (int i = kArrowSlots - 1; i >= 0; --i) {
    const BoardArrow& arrow = arrows->slots[i];
    if (arrow.inUse == 0) continue;
    const POINT from = squareCentre(arrow.from);
    const POINT to = squareCentre(arrow.to);
    const RECT box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
    // Heads and the knight's arc stay within a square of the line's ends.
    const int margin = renderer->boardSet_->boardSize / 8;
    if (!Meets(RECT{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin}, dirty)) continue;
    DrawArrow(dc, arrow.kind, from, to, arrow.knight != 0);
  }
}
