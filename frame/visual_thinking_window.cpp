/*
 * Shows the line of moves an engine expects, played out on a small board in a modeless dialog,
 * with buttons to step through it. New engine output arrives as a posted refresh command, which
 * reads the chosen source's latest post, replaces the stored line and plays it to its end. Moves
 * change the board and set a redraw flag; the next paint then composes the picture in memory and
 * copies it to the screen. The shared state is one heap record held in the window's user data from
 * WM_INITDIALOG to WM_DESTROY, and messages outside that span are mostly ignored. Following lets
 * new lines in, while freezing keeps the present one for stepping.
 */
#include "visual_thinking_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "environment.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_record.h"
#include "menu_commands.h"
#include "thinking_lines_text.h"
#include "thinking_lines_window.h"
#include "thinking_lists.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// Messages handled in vtdProc. kGameChanged carries a gamechange kind in wParam and the game
// pointer in lParam; the other two are used without their parameters.
constexpr UINT kGameChanged = 0x8103;
constexpr UINT kBoardTurned = 0x810D;
constexpr UINT kLayoutChanged = 0x8113;
constexpr LRESULT kFloatingWindow = 5;
constexpr UINT kMenuCommand = 32;
constexpr WPARAM kTaskListClose = 0xF160;
constexpr int kAppCommands[] = {40, 40026, 40027, 40029};
constexpr int kNavigation[] = {kVtdToStart, kVtdBack, kVtdForward, kVtdToEnd};
// Pixels inside the board picture: column c starts at 3 + 19 * c, so the columns run from 3 to
// 136.
constexpr int kSquare = 19;
constexpr int kFirstSquare = 3;

// The order is fixed by PictureOfPiece: the board first, then six pieces of each colour in the
// order of the kind bits.
constexpr const char* kPictureNames[13] = {"bestlineboard", "wk", "wq", "wr", "wb", "wn", "wp",
                                           "bk", "bq", "br", "bb", "bn", "bp"};
// The order is fixed by vtdDisplayBoard: add 1 when black is to move and 2 when the board is
// turned.
constexpr const char* kLightNames[4] = {"vt_turnlight_white", "vt_turnlight_black", "vt_flip_turnlight_white",
                                        "vt_flip_turnlight_black"};

// The height in a DIB header is negative for rows stored top-down, hence the absolute value.
int HeightOf(const BITMAPINFOHEADER* dib) { return std::abs(static_cast<int>(dib->biHeight)); }
// DIB rows are padded to a multiple of four bytes: a width of 19 gives 57 bytes of pixels and a
// stride of 60.
std::size_t StrideOf(const BITMAPINFOHEADER* dib) { return (static_cast<std::size_t>(dib->biWidth) * 3 + 3) & ~3u; }
bool IsTrueColour(const BITMAPINFOHEADER* dib) { return dib != nullptr && dib->biBitCount == 24 && dib->biWidth > 0; }
// Counts the header and the pixels but no colour table, so it fits 24-bit pictures; InitData
// checks for that before calling it.
std::size_t DibBytes(const BITMAPINFOHEADER* dib) { return dib->biSize + StrideOf(dib) * HeightOf(dib); }
tagSIZE SizeOf(const BITMAPINFOHEADER* dib) {
  return dib != nullptr ? tagSIZE{dib->biWidth, HeightOf(dib)} : tagSIZE{0, 0};
}

BITMAPINFOHEADER* WorkOf(VTDLGDATA* data) {
  return data->work.empty() ? nullptr : reinterpret_cast<BITMAPINFOHEADER*>(data->work.data());
}

// The picture of a piece on the 0x88 board: white king .. pawn, then black.
const BITMAPINFOHEADER* PictureOfPiece(const VTDLGDATA& data, std::uint8_t cell) {
  // The low three bits are the kind, 0 to 5, and the bits under 0x30 the colour. A cell of 0x23
  // has kind 3 and colour 1, so it takes picture 1 + 6 + 3 = 10, "bb". Kinds 6 and 7 have no
  // picture.
  const int kind = cell & 0x07;
  if (kind > 5) return nullptr;
  const int colour = (cell & 0x30) == 0x20 ? 1 : 0;
  return data.pictures[1 + 6 * colour + kind];
}

bool IsEngine(const tag_PLAYER& player) { return player.type == kPlayerComputer; }

bool Visible(HWND window) { return Wyndle::IsWindowVisible(window) != 0; }

// The thinking lines window shows that role's section: its engine keeps
// sending its thinking for it.
bool ThinkingWindowWants(int role) { return thinkLinesDlgSectionShown(mwGetWindow(kMwThinkingLinesWindow), role); }

// Remembers the game it started the monitor on, so that StopMentor ends that one even when another
// game has become current.
void StartMentor(VTDLGDATA* data, tag_GAME* game) {
  if (game == nullptr) return;
  gameEngineMonitorStart(game, game->mentorLines > 0 ? -1 : 1);
  data->mentorGame = game;
}

// Does nothing when no monitor is recorded and clears the record afterwards, so callers need not
// check whether the mentor is running.
void StopMentor(VTDLGDATA* data) {
  if (data->mentorGame == nullptr) return;
  if (getGameFromID(&data->mentorGame->id) == data->mentorGame) gameEngineMonitorStop(data->mentorGame);
  data->mentorGame = nullptr;
}

// Every source but white yields the black player, so callers must rule out the mentor first.
tag_PLAYER* PlayerOfSource(tag_GAME* game, int source) {
  return source == kVtdSourceWhite ? &game->white : &game->black;
}

// The engine of a white or black source stops sending its thinking,
// unless the thinking lines window shows it.
void StopThinkingOutput(tag_GAME* game, int source) {
  if (game == nullptr || source == kVtdSourceMentor) return;
  if (!ThinkingWindowWants(source == kVtdSourceWhite ? kRoleWhite : kRoleBlack))
    gameEngineShowThinking(PlayerOfSource(game, source), 0);
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The step buttons work only while frozen; when following, the next new line would undo the user's
// step.
void EnableNavigation(HWND window, bool on) {
  for (int id : kNavigation) EnableWindow(GetDlgItem(window, id), on ? TRUE : FALSE);
}

// The refresh is posted, so it runs after the present message is done, when the source and the
// flag are already set. Without it the window would wait for the engine's next output.
void Follow(HWND window, VTDLGDATA* data) {
  EnableWindow(GetDlgItem(window, kVtdFollow), FALSE);
  EnableWindow(GetDlgItem(window, kVtdFreeze), TRUE);
  EnableNavigation(window, false);
  data->following = true;
  PostMessageA(window, WM_COMMAND, kVtdRefresh, 0);
}

// The engine is not stopped. Refresh commands still arrive, but vtdUpdateBestLine turns them away
// while the flag is false.
void Freeze(HWND window, VTDLGDATA* data) {
  EnableWindow(GetDlgItem(window, kVtdFreeze), FALSE);
  EnableWindow(GetDlgItem(window, kVtdFollow), TRUE);
  EnableNavigation(window, true);
  data->following = false;
}

// A hidden window only records the choice; OnShow starts the monitor later. Choosing a source also
// ends a freeze, through Follow.
void ChooseMentor(HWND window, VTDLGDATA* data) {
  data->source = kVtdSourceMentor;
  CheckRadioButton(window, kVtdWhite, kVtdMentor, kVtdMentor);
  if (Visible(window) && data->mentorGame == nullptr) StartMentor(data, getCurrentGame());
  Follow(window, data);
}

// The white (or black) engine: the mentor stops, the chosen engine sends
// its thinking and the other stops unless the thinking lines window shows it.
void ChooseEngine(HWND window, VTDLGDATA* data, int source) {
  data->source = source;
  CheckRadioButton(window, kVtdWhite, kVtdMentor, source == kVtdSourceWhite ? kVtdWhite : kVtdBlack);
  StopMentor(data);
  if (tag_GAME* game = getCurrentGame()) {
    gameEngineShowThinking(PlayerOfSource(game, source), 1);
    StopThinkingOutput(game, source == kVtdSourceWhite ? kVtdSourceBlack : kVtdSourceWhite);
  }
  Follow(window, data);
}

// The chosen source outlives hiding: its output is stopped when the window goes and started again
// from the same choice when it returns.
void OnShow(VTDLGDATA* data, bool shown) {
  tag_GAME* game = getCurrentGame();
  if (shown) {
    if (data->source == kVtdSourceMentor) {
      if (data->mentorGame == nullptr) StartMentor(data, game);
    } else if (game != nullptr) {
      gameEngineShowThinking(PlayerOfSource(game, data->source), 1);
    }
    return;
  }
  if (data->source == kVtdSourceMentor)
    StopMentor(data);
  else
    StopThinkingOutput(game, data->source);
}

void OnGameChanged(HWND window, VTDLGDATA* data, WPARAM kind, tag_GAME* game) {
  if (kind == gamechange::kGameOver) {
    StopMentor(data);
    return;
  }
  if (kind != gamechange::kResumed || game == nullptr) return;
  EnableWindow(GetDlgItem(window, kVtdWhite), IsEngine(game->white) ? TRUE : FALSE);
  EnableWindow(GetDlgItem(window, kVtdBlack), IsEngine(game->black) ? TRUE : FALSE);
  EnableWindow(GetDlgItem(window, kVtdMentor), TRUE);
  // A side taken over by a human has no thinking to show. If white was the source and is no longer
  // an engine, the window falls back to the mentor.
  const bool chosenGone = (data->source == kVtdSourceWhite && !IsEngine(game->white)) ||
                          (data->source == kVtdSourceBlack && !IsEngine(game->black));
  if (chosenGone) {
    // Sent as a command so that the switch takes the same path as a click on the button, and is
    // complete before this handler returns.
    SendMessageA(window, WM_COMMAND, kVtdMentor, 0);
  } else if (Visible(window) && data->source == kVtdSourceMentor) {
    // A monitor left on another game must end first, because StartMentor overwrites the one record
    // of it.
    if (data->mentorGame != game) StopMentor(data);
    StartMentor(data, game);
  }
}

void OnContextMenu(LPARAM point) { thinkTrackContextMenu(thinkContextMenu(true), point); }

void CloseBox() {
  toggleMenuItemCheck(hWndApp, kMenuCommand);
  mwWindowInfo(kMwShow, kMwVisualThinkingWindow, kMwShowHide);
}

void SetBoardRect(VTDLGDATA* data) {
  data->board = RECT{kVtdBoardLeft, kVtdBoardTop, kVtdBoardLeft + data->boardSize.cx,
                     kVtdBoardTop + data->boardSize.cy};
}

bool InitData(HWND window) {
  auto* data = new (std::nothrow) VTDLGDATA{};
  if (data == nullptr) return false;
  // Stored at once because vtdProc drops nearly every message while this pointer is null.
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
  eSetupInitialBoard(data->lineBoard);
  eSetupInitialBoard(data->startBoard);
  for (int i = 0; i < 13; ++i) data->pictures[i] = loadDIBResource(hInst256Res, kPictureNames[i]);
  for (int i = 0; i < 4; ++i) data->turnLights[i] = loadDIBResource(hInst256Res, kLightNames[i]);
  data->boardSize = SizeOf(data->pictures[0]);
  data->pieceSize = SizeOf(data->pictures[1]);
  data->lightSize = SizeOf(data->turnLights[0]);
  SetBoardRect(data);
  if (IsTrueColour(data->pictures[0])) {
    const auto* board = reinterpret_cast<const std::uint8_t*>(data->pictures[0]);
    // The working picture starts as a full copy of the board, header included, so both have the
    // same size and format. When the board is missing or not 24-bit it stays empty, WorkOf gives
    // null and no board is drawn.
    data->work.assign(board, board + DibBytes(data->pictures[0]));
  }
  return true;
}

void OnInit(HWND window) {
  if (!InitData(window)) return;
  VTDLGDATA* data = vtdDataOf(window);
  if (Visible(window)) StartMentor(data, getCurrentGame());
  EnableWindow(GetDlgItem(window, kVtdFreeze), TRUE);
  EnableWindow(GetDlgItem(window, kVtdFollow), FALSE);
  EnableNavigation(window, false);
  CheckRadioButton(window, kVtdWhite, kVtdMentor, kVtdMentor);
  mwWindowInfo(kMwRegister, kMwVisualThinkingWindow, reinterpret_cast<LONG_PTR>(window));
  RECT place{};
  mwWindowInfo(kMwGetRect, kMwVisualThinkingWindow, reinterpret_cast<LONG_PTR>(&place));
  // An empty rectangle leaves the window where it was created. Only the position is taken over;
  // the size stays that of the dialog.
  if (!IsRectEmpty(&place))
    SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void vtdOnDestroy(HWND window) {
  VTDLGDATA* data = vtdDataOf(window);
  // Must come before the delete, since the record of the monitored game lies in the data.
  if (data != nullptr) StopMentor(data);
  delete data;
  // Messages that arrive after this find no data and are dropped instead of reaching freed memory.
  SetWindowLongA(window, GWL_USERDATA, 0);
  // Unregisters only when the window manager still names this window, so another window's
  // registration is left alone.
  if (mwGetWindow(kMwVisualThinkingWindow) == window) mwWindowInfo(kMwUnregister, kMwVisualThinkingWindow, 0);
  toggleMenuItemCheck(hWndApp, kMenuCommand);
}

void DrawDib(HDC dc, int x, int y, const BITMAPINFOHEADER* dib) {
  if (!IsTrueColour(dib)) return;
  const int height = HeightOf(dib);
  // The pixels are taken to follow the header directly, which holds for the 24-bit pictures let
  // through above.
  StretchDIBits(dc, x, y, dib->biWidth, height, 0, 0, dib->biWidth, height,
                reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize, reinterpret_cast<const BITMAPINFO*>(dib),
                DIB_RGB_COLORS, SRCCOPY);
}

void vtdDisplayBoard(VTDLGDATA* data, HDC dc) {
  // The picture is composed at paint time, so several moves made in a row cost one drawing.
  if (data->redraw) vtdDrawBoard(data);
  DrawDib(dc, data->board.left, data->board.top, WorkOf(data));
  const int light = (WhiteOnBottom() ? 0 : 2) + (data->whiteToMove ? 0 : 1);
  DrawDib(dc, ptTurnlights.x, ptTurnlights.y, data->turnLights[light]);
}

// Paints the board and its turn light where the area to paint meets them,
// on the window's own device context when none is given.
void vtdPaint(HWND window, VTDLGDATA* data, HDC given, const RECT& area) {
  const RECT light{ptTurnlights.x, ptTurnlights.y, ptTurnlights.x + data->lightSize.cx,
                   ptTurnlights.y + data->lightSize.cy};
  RECT shown{}, hit{};
  // The union is the smallest rectangle round both, so an area touching just the gap between them
  // also repaints both.
  Wyndle::UnionRect(&shown, &data->board, &light);
  if (IsRectEmpty(&area) || !IntersectRect(&hit, &area, &shown)) return;
  HDC dc = given != nullptr ? given : GetDC(window);
  HPALETTE oldPalette = SelectPalette(dc, hPalApp, FALSE);
  HGDIOBJ oldObject = SelectObject(dc, GetStockObject(5));
  vtdDisplayBoard(data, dc);
  SelectObject(dc, oldObject);
  SelectPalette(dc, oldPalette, FALSE);
  if (given == nullptr) ReleaseDC(window, dc);
}

void OnPaint(HWND window, VTDLGDATA* data) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  vtdPaint(window, data, dc, paint.rcPaint);
  EndPaint(window, &paint);
}

bool OnCommand(HWND window, VTDLGDATA* data, int command) {
  switch (command) {
    case kVtdRefresh:
      if (tag_GAME* game = getCurrentGame()) vtdUpdateBestLine(data, game);
      break;
    case kVtdToEnd: vtdUpdateBestLineBoard(data, kVtdStepToEnd); break;
    case kVtdForward: vtdUpdateBestLineBoard(data, kVtdStepForward); break;
    case kVtdBack: vtdUpdateBestLineBoard(data, kVtdStepBack); break;
    case kVtdToStart: vtdUpdateBestLineBoard(data, kVtdStepToStart); break;
    case kVtdFreeze: Freeze(window, data); return true;
    case kVtdFollow: Follow(window, data); return true;
    case kVtdMentor: ChooseMentor(window, data); return true;
    case kVtdWhite: ChooseEngine(window, data, kVtdSourceWhite); return true;
    case kVtdBlack: ChooseEngine(window, data, kVtdSourceBlack); return true;
    default:
      // A few application commands are passed on to the main window; the rest are reported as not
      // handled.
      if (std::find(std::begin(kAppCommands), std::end(kAppCommands), command) == std::end(kAppCommands)) return false;
      PostMessageA(hWndApp, WM_COMMAND, static_cast<WPARAM>(command), 0);
      return true;
  }
  // Reached by the refresh and the four steps, which may have changed the board.
  Repaint(window);
  return true;
}

}  // namespace

VTDLGDATA* vtdDataOf(HWND window) {
  return window != nullptr ? reinterpret_cast<VTDLGDATA*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

int visualThinkingDlgCreate(HWND parent, HINSTANCE module) {
  if (parent == nullptr || module == nullptr) return -1;
  // The handle is not returned: OnInit registers it with the window manager, where other code can
  // ask for it.
  CreateDialogParamA(module, MAKEINTRESOURCEA(146), parent, &vtdProc, 0);
  return 0;
}

int visualThinkingDlgDestroy(HWND window) {
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  return 0;
}

int visualThinkingDlgUpdateBestLine(HWND window, const GUID* gameId) {
  // The id only has to belong to an existing game; the refresh itself reads the current game.
  if (window != nullptr && gameId != nullptr && getGameFromID(gameId) != nullptr)
    PostMessageA(window, WM_COMMAND, kVtdRefresh, 0);
  return 0;
}

// Gives 1 with a line of at least one move, or 0 when there is nothing new to show; `count` and
// `whiteToMove` are written only with 1.
int vtdGetBestLine(VTDLGDATA* data, tag_GAME* game, int source, CHESSMOVE* moves, int* count, bool* whiteToMove) {
  if (data == nullptr || game == nullptr || moves == nullptr || count == nullptr || whiteToMove == nullptr) return 0;
  tag_PLAYER* player = nullptr;
  if (source == kVtdSourceWhite || source == kVtdSourceBlack) {
    player = PlayerOfSource(game, source);
  } else if (source == kVtdSourceMentor && (game->mentorMode & mentormode::kMonitor) != 0) {
    player = &game->third;
  }
  if (player == nullptr || !IsEngine(*player) || player->lastPost.pv[0] == '\0') return 0;
  const ENGINE_POST& post = player->lastPost;
  // At an unchanged ply the mentor's post must beat the last score: higher when side is 0x10,
  // lower otherwise. With side 0x10 and 35 stored at ply 12, a post of 20 or 35 at ply 12 is
  // refused and 50 accepted; at ply 13 any score is.
  if (source == kVtdSourceMentor && post.ply == data->mentorPly) {
    const bool better = game->side == 0x10 ? post.score > data->mentorScore : post.score < data->mentorScore;
    if (!better) return 0;
  }
  data->mentorPly = post.ply;
  data->mentorScore = post.score;
  // A white or black engine off move thinks on from the move it expects.
  const char* hint = nullptr;
  if (source != kVtdSourceMentor && gamePlayerOnMove(game) != player && player->hintMove.notation[0] != '\0')
    hint = player->hintMove.notation;
  const int read = thinkLineMoves(game, hint, post.pv, moves, kVtdLineMoves);
  if (read == 0) return 0;
  *count = read;
  *whiteToMove = gamePlayerOnMove(game) == &game->white;
  return 1;
}

// Without a new line the board, its line and its picture stay as they are,
// so that a frozen window still steps through the line it shows.
void vtdUpdateBestLine(VTDLGDATA* data, tag_GAME* game) {
  if (data == nullptr || game == nullptr || !data->following) return;
  // Read into a local buffer first, so that a failed read cannot spoil the line on show.
  CHESSMOVE line[kVtdLineMoves];
  int count = 0;
  bool whiteToMove = true;
  if (vtdGetBestLine(data, game, data->source, line, &count, &whiteToMove) == 0) return;
  // The moves apply to the game's present position, so the board must be reset to it before any is
  // made.
  data->lineBoard = game->board;
  data->startBoard = game->board;
  std::copy(line, line + count, data->line);
  data->index = 0;
  data->length = count;
  data->whiteToMove = whiteToMove;
  data->redraw = true;
  vtdUpdateBestLineBoard(data, kVtdStepToEnd);
}

// `index` counts the moves already made and stays between 0 and `length`: line[index] is the next
// to make, line[index - 1] the next to take back. With a length of 5 and an index of 3, forward
// makes line[3] and back then undoes that same move. Steps past either end do nothing.
void vtdUpdateBestLineBoard(VTDLGDATA* data, int step) {
  if (data == nullptr) return;
  const auto make = [data] {
    eMakeMove(data->line[data->index++], data->lineBoard);
    data->whiteToMove = !data->whiteToMove;
    data->redraw = true;
  };
  const auto unmake = [data] {
    eUnMakeMove(data->line[--data->index], data->lineBoard);
    data->whiteToMove = !data->whiteToMove;
    data->redraw = true;
  };
  switch (step) {
    case kVtdStepToEnd:
      while (data->index < data->length) make();
      break;
    case kVtdStepForward:
      if (data->index < data->length) make();
      break;
    case kVtdStepBack:
      if (data->index > 0) unmake();
      break;
    case kVtdStepToStart:
      while (data->index > 0) unmake();
      break;
    default: break;
  }
}

void vtdDrawBoard(VTDLGDATA* data) {
  BITMAPINFOHEADER* work = WorkOf(data);
  if (work == nullptr) return;
  // Wipes the pieces of the last drawing; the sizes match because the working picture was copied
  // from this one.
  std::memcpy(work, data->pictures[0], data->work.size());
  const bool turned = !WhiteOnBottom();
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      // A rank takes 16 cells, of which the first 8 are squares. On a turned board rank 0, file 0
      // goes to column 7, row 7, at offset 3 + 19 * 7 = 136 both ways.
      const std::uint8_t cell = data->lineBoard[16 * rank + file];
      if (cell == 0) continue;
      const int column = turned ? 7 - file : file;
      const int row = turned ? 7 - rank : rank;
      composeKeyedDIB(work, PictureOfPiece(*data, cell), kFirstSquare + kSquare * column, kFirstSquare + kSquare * row);
    }
  }
  data->redraw = false;
}

INT_PTR CALLBACK vtdProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInit(window);
    return 1;
  }
  VTDLGDATA* data = vtdDataOf(window);
  if (message == kWindowClassQuery) return kFloatingWindow;
  if (data == nullptr) return 0;
  switch (message) {
    case WM_DESTROY: vtdOnDestroy(window); return 0;
    case WM_PAINT: OnPaint(window, data); return 1;
    case WM_COMMAND: return OnCommand(window, data, LOWORD(wParam)) ? 1 : 0;
    case WM_SHOWWINDOW:
      // A zero lParam means the window itself was shown or hidden by a call; other values report a
      // change of its owner, such as being minimised, and leave the engines as they are.
      if (lParam == 0) OnShow(data, wParam != 0);
      return 0;
    case kGameChanged: OnGameChanged(window, data, wParam, reinterpret_cast<tag_GAME*>(lParam)); return 0;
    case kBoardTurned:
      // The composed picture still has the old orientation, so repainting alone would not turn it.
      data->redraw = true;
      Repaint(window);
      return 0;
    case kLayoutChanged:
      Wyndle::ShowWindow(window, mwGetVisibility(kMwVisualThinkingWindow) != 0 ? SW_SHOW : SW_HIDE);
      return 0;
    case WM_CONTEXTMENU: OnContextMenu(lParam); return 0;
    case WM_SIZE: SetBoardRect(data); return 0;
    case WM_WINDOWPOSCHANGED:
      // Moves made before OnInit has registered the window are not stored, so they cannot
      // overwrite the saved place.
      if (mwGetWindow(kMwVisualThinkingWindow) == window) mwWindowInfo(kMwStorePosition, kMwVisualThinkingWindow, lParam);
      return 0;
    case WM_CHAR: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case WM_CLOSE: CloseBox(); return 1;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) != SC_CLOSE && (wParam & 0xFFF0) != kTaskListClose) return 0;
      CloseBox();
      return 1;
    default: return 0;
  }
}
