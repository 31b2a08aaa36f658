/*
 * Lets one room of the application hold a game, replace it and set up a position for it. The first
 * selection builds the board, menu, handlers and first game; later commands arrive through the
 * menu, shortcut and context-menu handlers. Every replacement builds the new game while the old
 * one still exists, then drops the old one and lists and activates the new. The set-up dialog's
 * handle lives in the room's data, and gSetupBoard holds the block it edits until the completion
 * frees it. The details dialog runs with the game deactivated.
 */
#include "game_room.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <vector>
#include <cstring>
#include <string>

#include "CMacGame.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "chess_board.h"
#include "child_windows.h"
#include "environment.h"
#include "game_clipboard.h"
#include "game_clock.h"
#include "game_details.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_memory.h"
#include "game_mentor.h"
#include "game_moves.h"
#include "game_open_save.h"
#include "game_record.h"
#include "game_status.h"
#include "gui_setup.h"
#include "main_loop.h"
#include "menu_commands.h"
#include "menu_standins.h"
#include "message_boxes.h"
#include "personality.h"
#include "popup_menu.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "rooms.h"
#include "settings.h"
#include "setup_position_dialog.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// Broadcast to the windows with a code in wParam: 1 after the details dialog asks for a flipped
// board, 0 at the first selection when Black is set to sit at the bottom.
constexpr UINT kLayoutChange = 0x810D;
constexpr int kAdviceWindow = 5;
// The teach mode the board is given while a position is set up; the mode it replaces waits in
// savedTeachMode.
constexpr int kNoOverlay = 5261;
constexpr unsigned char kNoPiece = 255;
// These three markers share one list with the command ids, so no command in a context menu may
// have the value 0, -1 or -2.
constexpr int kSeparator = 0;
constexpr int kSubmenuStart = -1;
constexpr int kSubmenuEnd = -2;
constexpr int kWindowsSubmenuTitle = 2153;

// A non-null setupDialog is what set-up mode means throughout this code, even while the dialog is
// hidden. savedTeachMode is filled on entering that mode and read on leaving it.
struct PracticeRoomData {
  HWND setupDialog;
  int savedTeachMode;
};

// The board block the set-up dialog edits, freed once by the completion.
unsigned char* gSetupBoard = nullptr;

_ROOM* Room() { return roomGetRoom(roomid::kGame); }
// Null until the first selection has finished and again after the room is destroyed, so callers
// have to check it.
PracticeRoomData* Data() {
  _ROOM* room = Room();
  return room != nullptr ? static_cast<PracticeRoomData*>(room->data) : nullptr;
}
tag_GAME* RoomGame() { return getGameInRoom(roomid::kGame); }

// ---- Replacing the room's game -------------------------------------------------

void DropGame(tag_GAME* game) {
  // Null is accepted because the room may have no game. The game is deactivated and unlisted
  // before it is destroyed, so the list does not keep a pointer to freed memory.
  if (game == nullptr) return;
  gameDeActivate(game);
  removeGameFromGameList(game);
  gameDestroy(game);
}

// The new game becomes the room's: listed, activated and announced.
bool Install(tag_GAME* game) {
  // Takes the game over in either case: when the list refuses it, it is destroyed here and the
  // caller must not touch it again. Callers drop the old game first, so a failure leaves the room
  // without one.
  if (addGameToGameList(game, roomid::kGame) == 0) {
    gameDestroy(game);
    return false;
  }
  gameActivate(game);
  mwNotifyWindows(kGameChangedToWindowsMessage, 0, reinterpret_cast<LPARAM>(game), 0);
  return true;
}

void ToolWindowsBack() {
  hideChildWindows(0);
  if (hWndApp != nullptr) enableMenuBar(hWndApp, true);
  enableAccelerators(1);
}

// Counterpart of ToolWindowsBack: with the menu bar and accelerators off, their commands stay out
// of reach while a position is being set up. Each way out of that mode has to call the other
// function.
void ToolWindowsAway() {
  hideChildWindows(1);
  if (hWndApp != nullptr) enableMenuBar(hWndApp, false);
  enableAccelerators(0);
}

// What the mentor and the clock were doing before a dialog.
struct Paused {
  tag_GAME* game;
  bool monitoring;
  std::uint32_t moveTime;
};

Paused Pause(tag_GAME* game) {
  // The mentor state and the move time are read before the game is deactivated, so they describe
  // it as it was running.
  Paused paused{game, game->mentorMode == 1, gamePlayerClockCurrentMoveTime(game)};
  gameDeActivate(game);
  return paused;
}

// Undoes Pause when the game stays the same. Activation comes first, then the move time noted
// earlier is put back, so the time spent in the dialog is not charged to the move.
void Resume(const Paused& paused) {
  gameActivate(paused.game);
  gamePlayerClockRestore(paused.game, paused.moveTime);
  if (paused.monitoring) gameEngineMonitorStart(paused.game, -1);
}

void SendLayoutChange(int code) { mwNotifyWindows(kLayoutChange, static_cast<WPARAM>(code), 0, 1); }

// A result of 0 or 15 counts as still running; any other result makes a rated game free to be
// taken over.
bool RatedAndRunning(const tag_GAME* game) {
  return (game->flags & gameflag::kRated) != 0 && (game->result == 0 || game->result == 15);
}

void ShowBox(int stringId) { QVMessageBox(getStringResource(static_cast<UINT>(stringId)), 0); }

// ---- Commands --------------------------------------------------------------------

void LoadGame() {
  tag_GAME* loaded = gameLoad(nullptr);
  if (loaded == nullptr) return;
  if (RatedAndRunning(loaded))
    ShowBox(gameroom::kRatedUnfinishedString);
  else
    practiceGameChange(loaded);
  // practiceGameChange uses the loaded game as a template and builds another, so this one is
  // destroyed whether it was accepted or refused.
  gameDestroy(loaded);
}

// A pasted game that does not read leaves the room's game as it is and
// says so.
void PasteGame(tag_GAME* pasted, int unreadString) {
  if (pasted == nullptr) {
    ShowBox(unreadString);
    return;
  }
  practiceGameChange(pasted);
  gameDestroy(pasted);
}

// The game still belongs to the other room, so unlike a loaded or pasted one it is not destroyed
// after serving as the template.
void TakeOver(int room) {
  tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(room));
  if (game == nullptr) return;
  if (room == roomid::kTournament && RatedAndRunning(game)) {
    ShowBox(gameroom::kTournamentRatedString);
    return;
  }
  practiceGameChange(game);
}

struct TakeOverCommand {
  int command;
  int room;
};
// Read by both the menu handler and UpdateTakeOverItems, so a new row gets its dispatch and its
// enabling together.
constexpr TakeOverCommand kTakeOvers[] = {{40134, roomid::kDatabase}, {40136, roomid::kClassroom},
                                          {40137, roomid::kKids},     {40138, roomid::kLibrary},
                                          {40139, roomid::kOnline},   {40140, roomid::kTournament}};

// A room without a game disables its item and a game with at least one move enables it; a game
// without moves leaves the item as it was.
void UpdateTakeOverItems() {
  if (hWndApp == nullptr) return;
  for (const TakeOverCommand& entry : kTakeOvers) {
    tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(entry.room));
    if (game == nullptr)
      enableMenuItem(hWndApp, static_cast<UINT>(entry.command), FALSE);
    else if (gameMoveCount(game) >= 1)
      enableMenuItem(hWndApp, static_cast<UINT>(entry.command), TRUE);
  }
}

void AppendCheatNote(tag_GAME* game, int answer) {
  CHESSMOVE* last = gameMoveGetLast(game);
  if (last == nullptr) return;
  char note[700];
  // The text already in slot 3 is copied in front so that it is kept, and the whole is cut at 699
  // characters. The answer is written in hexadecimal: a new black player (4) with a flipped board
  // (32) makes 36 and appears as 24.
  std::snprintf(note, sizeof note, "%s{CHEAT: flags %s %s %X}", last->annotations[3] != nullptr ? last->annotations[3] : "",
                game->white.name, game->black.name, static_cast<unsigned>(answer));
  MVaddAnno(last, note, 3);
}

void EditDetails() {
  tag_GAME* game = RoomGame();
  if (game == nullptr) return;
  const Paused paused = Pause(game);
  tag_GAME copy{};
  copy.flags = game->flags;
  copy.white = game->white;
  copy.black = game->black;
  // The players were copied by value, pointers included. Clearing these keeps the dialog from
  // reaching the running game's personality records through the copy.
  copy.white.personality = copy.black.personality = nullptr;
  copy.startBoard = game->startBoard;
  copy.board = game->board;
  copy.startSide = game->startSide;
  if (HWND advice = mwGetWindow(kAdviceWindow)) SendMessageA(advice, WM_COMMAND, 4, 0);
  stopIVAImmediately();
  const int answer = gameDetails(&copy);
  if (answer == details::kCancelled) {
    Resume(paused);
    return;
  }
  // Either bit of a side hands over its whole player record, since type, name and clock travel
  // together. An answer of 8, for instance, changes Black alone; the last argument is 1 for White
  // and 0 for Black.
  if ((answer & (details::kWhitePlayer | details::kWhiteClock)) != 0) gamePlayerChange(game, &copy.white, 1);
  if ((answer & (details::kBlackPlayer | details::kBlackClock)) != 0) gamePlayerChange(game, &copy.black, 0);
  game->flags = copy.flags;
  gameActivate(game);
  mwNotifyWindows(kGameChangedToWindowsMessage, 0, reinterpret_cast<LPARAM>(game), 0);
  if ((answer & details::kFlipBoard) != 0) SendLayoutChange(1);
  // Has to follow the assignment from copy.flags above, which would otherwise overwrite the mark.
  game->flags |= gameroom::kCheatFlag;
  AppendCheatNote(game, answer);
}

// ---- Set-up mode -----------------------------------------------------------------

void LeaveSetupUndone(_ROOM* room, PracticeRoomData* data) {
  ToolWindowsBack();
  if (room->board != nullptr && data != nullptr) room->board->SetTeachMode(data->savedTeachMode);
  if (tag_GAME* game = RoomGame()) gameActivate(game);
}

void EnterSetupMode() {
  _ROOM* room = Room();
  PracticeRoomData* data = Data();
  // A second request while the dialog is open is ignored; it would otherwise overwrite
  // savedTeachMode with the set-up mode's own value and lose the block in gSetupBoard.
  if (room == nullptr || data == nullptr || data->setupDialog != nullptr) return;
  tag_GAME* game = RoomGame();
  if (game != nullptr) gameDeActivate(game);
  if (room->board != nullptr) {
    data->savedTeachMode = room->board->GetTeachMode();
    room->board->SetTeachMode(kNoOverlay);
    room->board->HighlightMove(nullptr, 0, 0);
    room->board->UpdateBoard();
  }
  ToolWindowsAway();
  auto* board = static_cast<unsigned char*>(memAlloc_rel(sizeof(Board88Type), 0));
  if (board == nullptr) {
    LeaveSetupUndone(room, data);
    return;
  }
  // Editing starts from the current position, or from the normal starting position when the room
  // has no game.
  Board88Type start{};
  if (game != nullptr)
    start = game->board;
  else
    gameBoardInit(&start);
  std::memcpy(board, &start, sizeof start);
  gSetupBoard = board;
  // Control comes back while the dialog is still open; the result arrives later through the
  // completion. The block therefore has to outlive this function, which is why it is allocated and
  // not a local variable.
  data->setupDialog = setupBoardPositionDlg(board, &practiceGameNewFromBoardCompletion, 0);
  // A dialog that cannot open: the completion ends set-up mode and frees
  // the block, once.
  if (data->setupDialog == nullptr) practiceGameNewFromBoardCompletion(2, board, 0);
}

// ---- The board's context menu ------------------------------------------------------

struct ItemText {
  int command;
  int string;
  int checkWindow;  // -1: no check mark
};
constexpr ItemText kItemTexts[] = {
    {40, 2100, -1},     {40178, 2173, -1},  {40032, 2164, 10}, {40088, 2141, 6},  {40036, 2148, 13},
    {40037, 2146, 7},   {32, 2159, 9},      {40034, 2144, 8},  {40165, 2139, -1}, {40166, 2140, -1},
    {40007, 2101, -1},  {40014, 2119, -1},  {40013, 2120, -1}, {40022, 2138, -1}, {40087, 2121, -1},
    {40030, 2175, -1},  {11, 2135, -1},     {40017, 2136, -1}, {40163, 2160, -1}, {40009, 2161, -1},
    {40031, 2122, -1},  {40024, 2124, -1},  {40025, 2123, -1}, {40027, 2107, 5},  {40020, 2127, -1},
    {40021, 2126, -1},  {21, 2172, -1},
};

// Null for an id without a row. Entries then leaves the item out, so a command added to the
// context menu also needs a row in kItemTexts.
const ItemText* TextOf(int command) {
  for (const ItemText& item : kItemTexts)
    if (item.command == command) return &item;
  return nullptr;
}

// Ids beyond the capacity of the fixed array are dropped silently.
void Add(ContextMenuItems& items, std::initializer_list<int> ids) {
  for (int id : ids)
    if (items.count < static_cast<int>(std::size(items.ids))) items.ids[items.count++] = id;
}

// The menu's entries from the item list, from `at` to the end of the list
// or of the submenu.
std::vector<PopupEntry> Entries(const ContextMenuItems& items, int& at, bool submenu) {
  // The position is shared with the recursive call. In the menu for a click off the board, the
  // start marker is at index 3: the inner call begins at 4 and returns with the position on the
  // end marker at 10, and the loop then goes on at 11.
  std::vector<PopupEntry> entries;
  for (; at < items.count; ++at) {
    const int id = items.ids[at];
    if (id == kSubmenuEnd && submenu) return entries;
    if (id == kSeparator) {
      entries.push_back(PopupEntry{});
    } else if (id == kSubmenuStart) {
      ++at;
      PopupEntry inner{};
      inner.text = getStringResource(kWindowsSubmenuTitle);
      inner.submenu = Entries(items, at, true);
      entries.push_back(inner);
    } else if (const ItemText* text = TextOf(id)) {
      PopupEntry entry{};
      entry.command = id;
      entry.text = getStringResource(static_cast<UINT>(text->string));
      entry.checked = text->checkWindow >= 0 && mwGetVisibility(text->checkWindow) != 0;
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace

// Builds the list from its arguments alone, without looking at the room. The owner kind matters
// only when a piece was hit. Set-up mode keeps just the entries outside the conditions: on a
// piece, 40, a separator and 40087.
ContextMenuItems practiceRoomContextMenuItems(unsigned char piece, unsigned char square, int pieceOwnerKind,
                                              bool setupMode) {
  ContextMenuItems items{};
  const bool n = !setupMode;
  Add(items, {40, kSeparator});
  if (square == kNoSquare) {
    if (n)
      Add(items, {40178, kSubmenuStart, 40032, 40088, 40036, 40037, 32, 40034, kSubmenuEnd, kSeparator, 40165, 40166,
                  kSeparator, 40007, 40014, 40013, kSeparator, 40022});
  } else if (piece == kNoPiece) {
    Add(items, {40087, 40030, kSeparator, 11});
    if (n) Add(items, {40017, 40163});
    Add(items, {40009});
    if (n) Add(items, {kSeparator, 40007, 40031});
  } else if (pieceOwnerKind == kPlayerHuman) {
    Add(items, {40087});
    if (n) Add(items, {kSeparator, 40022, 40024, 40025, kSeparator, 40031, 40027});
  } else {
    Add(items, {40087});
    if (n) Add(items, {kSeparator, 40020, 40021, kSeparator, 40031, 21});
  }
  return items;
}

int practiceRoomSelect(_ROOM* room) {
  if (room == nullptr) return 1;
  if (room->initialised == 0) {
    auto* data = static_cast<PracticeRoomData*>(memAlloc_rel(sizeof(PracticeRoomData), 0));
    // Nothing has been set yet and initialised is still 0, so the next selection tries the whole
    // construction again.
    if (data == nullptr) return 1;
    *data = PracticeRoomData{};
    room->menuHandler = &practiceRoomMenuHandler;
    room->destroyHandler = &practiceRoomDestroy;
    room->menu = loadRoomMenu(gameroom::kMenu);
    room->accelerators = LoadAcceleratorsA(hInstApp, MAKEINTRESOURCEA(gameroom::kAccelerators));
    room->shortcutHandler = &practiceRoomShortcutHandler;
    room->contextMenuHandler = &practiceRoomContextMenuHandler;
    room->shortcutWord = gameroom::kShortcutTiles;
    room->shortcutTile = gameroom::kShortcutTile;
    roomInitBoard(room);
    initRoomWallpaper(gameroom::kWallpaper, room);
    tag_PLAYER white{}, black{};
    settingsGetDefPlayers(&white, &black, roomid::kGame);
    Board88Type start{};
    gameBoardInit(&start);
    tag_GAME* game = gameCreate(gameroom::kRoomGameFlags, nullptr, &white, &black, nullptr, &start, nullptr, 0x10, 1, 0);
    // A game the list refuses is destroyed and the room goes on without one; the code that uses
    // RoomGame checks for null.
    if (game != nullptr && addGameToGameList(game, roomid::kGame) == 0) gameDestroy(game);
    if (room->board != nullptr && room->board->GetSettings()->blackOnBottom != 0) mwNotifyWindows(kLayoutChange, 0, 0, 1);
    // Attached last, so Data() answers null to whatever the steps above set off.
    room->data = data;
    room->initialised = 1;
    // The personalities came with the default players and are freed here whether or not a game was
    // created.
    freePersonality(white.personality);
    freePersonality(black.personality);
  }
  char section[64];
  if (room->board != nullptr) {
    // Read again at each selection, not just the first, so settings stored while another room was
    // open take effect.
    settingsLoadBoardSettings(room->board->GetSettings(), settingsGetRoomName(section, roomid::kGame));
    room->board->SettingsChanged(settingsmask::kAll);
  }
  UpdateTakeOverItems();
  enableGameExecution(1);
  // A set-up dialog left open when the user changed rooms was only hidden; it comes back here, and
  // the tool windows go away again.
  if (PracticeRoomData* data = Data(); data != nullptr && data->setupDialog != nullptr) {
    Wyndle::ShowWindow(data->setupDialog, SW_SHOW);
    ToolWindowsAway();
  }
  if (tag_GAME* game = RoomGame()) gameActivate(game);
  if (CMacGame* game = CMacGame::GetMacGame()) game->SetCanQuit(true);
  return 1;
}

int practiceRoomUnselect(_ROOM* room) {
  if (tag_GAME* game = RoomGame()) gameDeActivate(game);
  // The advice window is a window of its own: destroying it lets it free
  // its state and leave the window manager while it is still registered.
  if (HWND advice = mwGetWindow(kAdviceWindow)) DestroyWindow(advice);
  if (room != nullptr && room->board != nullptr) room->board->Hide();
  enableGameExecution(0);
  if (PracticeRoomData* data = Data(); data != nullptr && data->setupDialog != nullptr) {
    // Hidden rather than closed, so the position being edited survives the change of rooms. The
    // menu bar and accelerators are given back for the next room.
    Wyndle::ShowWindow(data->setupDialog, SW_HIDE);
    ToolWindowsBack();
  }
  return 1;
}

int practiceRoomDestroy(_ROOM* room, int isCurrent) {
  if (room == nullptr) return 0;
  if (auto* data = static_cast<PracticeRoomData*>(room->data)) {
    // The stored handle may belong to a window that is already gone, hence the IsWindow test.
    if (data->setupDialog != nullptr && IsWindow(data->setupDialog)) DestroyWindow(data->setupDialog);
    memFree_rel(data);
  }
  room->data = nullptr;
  // For the current room the menu is left alone and room->menu keeps pointing to it.
  if (isCurrent == 0 && room->menu != nullptr) {
    destroyRoomMenu(room->menu);
    room->menu = nullptr;
  }
  return 1;
}

bool practiceRoomInSetupMode() {
  const PracticeRoomData* data = Data();
  return data != nullptr && data->setupDialog != nullptr;
}

int practiceRoomMenuHandler(HWND, WPARAM command, LPARAM) {
  // The high word of a WM_COMMAND wParam tells an accelerator from a menu pick; dropping it lets
  // both reach the same case. The answer is 1 for a known command, even if it changed nothing, and
  // 0 for an unknown one.
  const int id = LOWORD(command);
  for (const TakeOverCommand& entry : kTakeOvers) {
    if (entry.command == id) {
      TakeOver(entry.room);
      return 1;
    }
  }
  switch (id) {
    case 40007: practiceGameNew(); return 1;
    case 40014: LoadGame(); return 1;
    case 40017: EnterSetupMode(); return 1;
    case 40068: PasteGame(ClipBPastePGN(), gameroom::kUnreadPGNString); return 1;
    case 40069: PasteGame(ClipBPasteForsythe(), gameroom::kUnreadFENString); return 1;
    case 40086: EditDetails(); return 1;
    default: return 0;
  }
}

int practiceRoomContextMenuHandler(HWND window, WPARAM, LPARAM point) {
  _ROOM* room = Room();
  if (room == nullptr) return 0;
  // The cast to short keeps negative coordinates: a low word of 65526 becomes -10.
  const int x = static_cast<short>(LOWORD(point));
  const int y = static_cast<short>(HIWORD(point));
  unsigned char square = kNoSquare;
  unsigned char piece = kNoPiece;
  if (room->board != nullptr) piece = room->board->GetPieceFromPoint(POINT{x, y}, &square);
  int ownerKind = kPlayerHuman;
  if (piece != kNoPiece) {
    // Bits 0x30 of a piece hold its colour: 0x10 is White, and anything else is taken as Black.
    // Without a game the owner stays a person.
    if (tag_GAME* game = RoomGame()) ownerKind = (piece & 0x30) == 0x10 ? game->white.type : game->black.type;
  }
  const ContextMenuItems items = practiceRoomContextMenuItems(piece, square, ownerKind, practiceRoomInSetupMode());
  int at = 0;
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  // The click is relative to the window's corner, so that corner is added to get screen
  // coordinates for the menu.
  showPopupMenu(Entries(items, at, false), POINT{windowRect.left + x, windowRect.top + y},
                hWndApp != nullptr ? hWndApp : window);
  return 1;
}

int practiceRoomShortcutHandler(HWND, int id) {
  switch (id) {
    case 21650: return practiceRoomMenuHandler(hWndApp, 40017, 0);
    case 21655: practiceGameNew(); return 1;
    case 21660: advice(RoomGame(), 0); return 1;
    case 21665: analyzeGameDlg(); return 1;
    case 21800: genericMenuHandler(hWndApp, 40183, 0); return 1;
    default: return 0;
  }
}

tag_GAME* practiceGameNew() {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return nullptr;
  const Paused paused = Pause(game);
  tag_GAME templateGame{};
  templateGame.white = game->white;
  templateGame.black = game->black;
  // As in EditDetails, the dialog gets the players without the old game's personality records.
  templateGame.white.personality = templateGame.black.personality = nullptr;
  templateGame.flags = game->flags;
  templateGame.firstMoveNumber = 1;
  templateGame.startSide = templateGame.side = 0x10;
  gameBoardInit(&templateGame.startBoard);
  templateGame.board = templateGame.startBoard;
  adviceIVAStop();
  annotationIVAStop();
  blunderIVAStop();
  const int answer = gameDetails(&templateGame);
  tag_GAME* created = nullptr;
  if (answer != details::kCancelled)
    created = gameCreate(templateGame.flags, nullptr, &templateGame.white, &templateGame.black, nullptr,
                         &templateGame.startBoard, nullptr, templateGame.startSide, 1, 0);
  // Covers both a cancelled dialog and a failed creation: the old game has not been touched yet
  // and simply goes on.
  if (created == nullptr) {
    Resume(paused);
    return nullptr;
  }
  DropGame(game);
  if (!Install(created)) return nullptr;
  if ((answer & details::kFlipBoard) != 0) SendLayoutChange(1);
  return created;
}

tag_GAME* practiceGameChange(tag_GAME* templateGame) {
  if (templateGame == nullptr) return nullptr;
  // The seats are adjusted on copies, so the caller's template keeps its players and stays the
  // caller's to free.
  tag_PLAYER seats[2] = {templateGame->white, templateGame->black};
  for (tag_PLAYER& player : seats) {
    player.personality = nullptr;
    player.engine = nullptr;
    // A seat here is a person or a computer; any kind above that, such as one from another room,
    // becomes a person.
    if (player.type > kPlayerComputer) player.type = kPlayerHuman;
    if (player.name[0] == '\0') std::snprintf(player.name, sizeof player.name, "%s", envGetCurrentUserName());
    // Only a clock with neither time nor moves becomes unlimited; 0 time with 40 moves keeps its
    // type.
    if (player.clockTime == 0 && player.clockMoves == 0) player.clockType = kTimeControlNoLimit;
  }
  tag_GAME* created = gameCreate(gameroom::kRoomGameFlags, &templateGame->info, &seats[0], &seats[1], nullptr,
                                 &templateGame->startBoard, templateGame->moveList, templateGame->startSide,
                                 templateGame->firstMoveNumber, 0);
  if (created == nullptr) return nullptr;
  // With this flag the template's boards replace those of the new game. The starting board comes
  // from the template's own when 0x100000 is set too, otherwise from its current position.
  if ((templateGame->flags & 0x800) != 0) {
    created->startBoard = (templateGame->flags & 0x100000) != 0 ? templateGame->startBoard : templateGame->board;
    created->board = templateGame->board;
  }
  // Done only once the new game exists, so a failed creation leaves the room's game in place.
  DropGame(RoomGame());
  return Install(created) ? created : nullptr;
}

void practiceGameNewFromBoardCompletion(int result, unsigned char* board, unsigned char side) {
  _ROOM* room = Room();
  PracticeRoomData* data = Data();
  // Cleared first, so practiceRoomInSetupMode answers false during everything that follows.
  if (data != nullptr) data->setupDialog = nullptr;
  if (room != nullptr && room->board != nullptr && data != nullptr) room->board->SetTeachMode(data->savedTeachMode);
  tag_GAME* current = RoomGame();
  tag_GAME* created = nullptr;
  // Result 1 accepts the position. The players and flags come from the current game, so without
  // one no game is made and the other branch runs.
  if (result == 1 && board != nullptr && current != nullptr) {
    Board88Type start{};
    std::memcpy(&start, board, sizeof start);
    created = gameCreate(current->flags, nullptr, &current->white, &current->black, nullptr, &start, nullptr, side, 1, 0);
  }
  if (created != nullptr) {
    DropGame(current);
    ToolWindowsBack();
    if (addGameToGameList(created, roomid::kGame) == 0) {
      gameDestroy(created);
    } else {
      gameActivate(created);
      // A position set up by hand may already be decided, so the result is worked out at once and
      // before the windows are told. This is why Install, which announces straight away, is not
      // used.
      created->result = gameStatus(created);
      if (created->result != 0)
        gameHandleGameOver(created, created->result);
      else
        GTCtimeOutEnd(created);
      mwNotifyWindows(kGameChangedToWindowsMessage, 0, reinterpret_cast<LPARAM>(created), 0);
    }
  } else {
    ToolWindowsBack();
    if (current != nullptr) gameActivate(current);
    if (room != nullptr && room->board != nullptr && current != nullptr) {
      room->board->ShowTeachMode(current->board.cell);
      if (result != 1) {
        if (const CHESSMOVE* last = gameMoveGetLast(current)) {
          // Puts back the highlight that EnterSetupMode removed. The last move was made by the
          // side not to move: with 0x10 to move, the colour passed is 0x20.
          room->board->HighlightMove(last, current->side == 0x10 ? 0x20 : 0x10, room->board->GetSettings()->highlightMoves);
        }
        room->board->UpdateBoard();
      }
    }
  }
  // The comparison guards against freeing twice: after the first call gSetupBoard is null and no
  // longer matches.
  if (board != nullptr && board == gSetupBoard) {
    memFree_rel(board);
    gSetupBoard = nullptr;
  }
}
