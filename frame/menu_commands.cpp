/*
 * Turns menu command ids into actions. The handler at the end takes the id from the message,
 * fetches the current game and offers both to three dispatchers in turn: commands that need a
 * game, window and layout commands, then the rest. The first to claim the id ends the search. Most
 * of the work is passed on to other modules, so the helpers here mainly keep the order of steps
 * right: stop replays and spoken advice first, deactivate a game before its players change, and
 * notify the managed windows afterwards. No state is held here between commands; the current game,
 * user, room and settings are fetched as needed.
 */
#include "menu_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CMacGame.h"
#include "WinFiles.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "about_box.h"
#include "board_settings_dialog.h"
#include "board_window_standins.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "child_windows.h"
#include "cursors.h"
#include "data_slots.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "event_sounds.h"
#include "file_chooser.h"
#include "game_clipboard.h"
#include "game_details.h"
#include "game_clock.h"
#include "game_engine.h"
#include "game_file_kinds.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_open_save.h"
#include "game_record.h"
#include "game_room.h"
#include "game_status.h"
#include "layout_files.h"
#include "engine_monitor_window.h"
#include "mentor_lines_window.h"
#include "solve_mate_dialog.h"
#include "menu_standins.h"
#include "player_stats.h"
#include "xboard_import.h"
#include "navigation_bar.h"
#include "message_boxes.h"
#include "move_tree.h"
#include "notation_window.h"
#include "personality_editor.h"
#include "personality_editor_window.h"
#include "personality_list.h"
#include "print_client.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "room_standins.h"
#include "set_selection_dialog.h"
#include "rooms.h"
#include "sound.h"
#include "settings.h"
#include "startup_standins.h"
#include "status_panes.h"
#include "teaching_services.h"
#include "user_profile.h"
#include "web_pages.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// These lie in the range from WM_APP (0x8000) up that Windows leaves to applications. They are
// sent through mwNotifyWindows, which hands them to the managed windows.
constexpr UINT kFlipBoard = 0x810D;
constexpr UINT kGameChanged = 0x8103;
constexpr UINT kLayoutChanged = 0x8113;

using namespace toolwindow;

// String resources.
constexpr UINT kWhiteKingAttacked = 203, kBlackKingAttacked = 204, kNoLegalMove = 205;
constexpr UINT kTakebackRefused = 232, kReplayRefused = 233;
constexpr UINT kOverwriteLayout = 273;
constexpr UINT kOfferReaderInstaller = 780, kInstallerFailed = 781;
constexpr UINT kTipText = 850;

constexpr int kFileKindLayout = 12;
constexpr int kChooserOpen = 0, kChooserSave = 1;
constexpr int kManualString = 1, kHelpString = 2;
constexpr const char* kProductPage = "http://www.vexilon.com/products/?game=quorvin&section=";

// Shows or hides a registered tool window and flips its menu check mark
// without reading the window's visibility (a room switch repairs drift).
void ToggleToolWindow(UINT command, int id) {
  // Without a registered window the check mark must stay as it is, or the menu would show a state
  // that no window has.
  if (mwGetWindow(id) == nullptr) return;
  mwWindowInfo(kMwShow, id, kMwShowToggle);
  toggleMenuItemCheck(hWndApp, command);
}

// Called before a hint, a mate search, advice or a game analysis starts, so that the move list is
// not still playing through moves meanwhile. A missing move list window is fine.
void StopMoveListReplay() {
  if (HWND moveList = mwGetWindow(kMwMoveList)) mldStopPlaying(moveList);
}

void ShowStringBox(UINT id, UINT flags) { QVMessageBox(getStringResource(id), flags); }

void TakebackOrReplay(tag_GAME* game, bool takeback) {
  // An instruction still running refers to the position about to change, so it is stopped before
  // the move is taken back or replayed.
  if (_IVA* instruction = getCurrentIVA(); instruction != nullptr) stopIVAImmediately();
  const int result = takeback ? gameHandleTakeback(game, -1) : gameHandleReplayMove(game, 1, 0);
  // Only -1 counts as a refusal and is explained in status pane 0; any other result passes without
  // a message.
  if (result == -1) statSetPaneText(0, getStringResource(takeback ? kTakebackRefused : kReplayRefused));
}

// Hint or solve for mate; a position without a legal move is explained.
void HintOrSolve(tag_GAME* game, bool hint) {
  StopMoveListReplay();
  // The count is for the side to move. The work starts only when it has at least one legal move;
  // otherwise control falls through to the explanation below.
  if (gameStatusLegalMoveCount(&game->board, game->side) > 0) {
    if (hint) {
      gameEngineHintStart(game);
    } else {
      solveForMate(game);
    }
    return;
  }
  UINT text = kNoLegalMove;
  // 16 stands for White and 32 for Black. With no legal move, a king in danger picks the text for
  // that king; if neither is in danger, as in stalemate, the plain "no legal move" text remains.
  if (eKingInDanger(game->board, 16) != 0) {
    text = kWhiteKingAttacked;
  } else if (eKingInDanger(game->board, 32) != 0) {
    text = kBlackKingAttacked;
  }
  ShowStringBox(text, MB_OK);
}

void BoardSettings(tag_GAME* game) {
  ChessBoard* board = envGetCurrentBoard();
  if (board == nullptr) return;
  _BOARD_SETTINGS* settings = board->GetSettings();
  boardSettingsDialog(hWndApp, settings);
  // The dialog's answer is not looked at, so the board takes up its settings and is redrawn after
  // a cancel too.
  board->SettingsChanged(0xFFFFFF);
  if (game != nullptr && game->moveList != nullptr) {
    // The last move belongs to the side that is not to move, and the exclusive or with 0x30 swaps
    // the two: with White (0x10) to move it gives 0x20, Black. An empty move list has nothing to
    // highlight.
    if (const CHESSMOVE* last = MLget(game->moveList))
      board->HighlightMove(last, static_cast<unsigned char>(game->side ^ 0x30), settings->highlightMoves);
  }
  board->UpdateBoard();
}

// The players, clocks and odds of the running game changed through the
// game-details dialog on a copy of its records; the game goes on with the
// players the dialog left, its board turned when asked.
void ChangeGameDetails(tag_GAME* game) {
  // The time already used on the current move is read while the game is still active. The cancel
  // path below puts it back, so that opening the dialog and backing out costs or gains the player
  // nothing.
  const std::uint32_t spent = gamePlayerClockCurrentMoveTime(game);
  gameDeActivate(game);
  adviceIVAStop();
  annotationIVAStop();
  blunderIVAStop();
  // The dialog edits this copy, so a cancel needs no undoing in the running game.
  tag_GAME edited = *game;
  const int answer = gameDetails(&edited);
  if (answer == details::kCancelled) {
    gameActivate(game);
    gamePlayerClockRestore(game, spent);
    return;
  }
  // The answer is a set of bits. A changed player and a changed clock lead to the same call,
  // because the player record is handed over whole; a colour with neither bit set is left alone.
  if ((answer & (details::kWhitePlayer | details::kWhiteClock)) != 0) gamePlayerChange(game, &edited.white, kRoleWhite);
  if ((answer & (details::kBlackPlayer | details::kBlackClock)) != 0) gamePlayerChange(game, &edited.black, kRoleBlack);
  game->flags = edited.flags;
  gameActivate(game);
  // Sent after the game is active again, so that windows reading it see the new players and flags.
  // The board turn follows as a separate message.
  mwNotifyWindows(kGameChanged, 0, reinterpret_cast<LPARAM>(game), 0);
  if ((answer & details::kFlipBoard) != 0) mwNotifyWindows(kFlipBoard, 1, 0, 1);
}

void SwitchSides(tag_GAME* game) {
  // Same order as for the game details: read the time, deactivate, change, activate, restore. Here
  // the time is put back in any case, so the current move keeps the time already used on it.
  const std::uint32_t spent = gamePlayerClockCurrentMoveTime(game);
  gameDeActivate(game);
  gamePlayersSwitch(game);
  gameActivate(game);
  gamePlayerClockRestore(game, spent);
  mwNotifyWindows(kFlipBoard, 1, 0, 1);
  mwNotifyWindows(kGameChanged, 0, reinterpret_cast<LPARAM>(game), 0);
}

void ChessSets() {
  const int mode = roomGetMode();
  _ROOM* room = roomGetRoom(mode);
  if (room == nullptr) return;
  // The dialog starts from the room's present sets and writes the choice into these locals; the
  // room itself changes only after OK.
  int boardSet = room->boardSet, pieceSet = room->pieceSet;
  if (doSelectSetDlg(mode, &boardSet, &pieceSet) == IDOK) selectSetChangeWholeSet(room, boardSet, pieceSet);
  // The captured pieces window is repainted if visible, whatever the dialog's answer was.
  if (mwGetVisibility(kMwCaptured) != 0) InvalidateRect(mwGetWindow(kMwCaptured), nullptr, TRUE);
}

// Puts exactly one backslash between the parts and does not look for one already there: "C:\Game"
// and "a.txt" give "C:\Game\a.txt". A null part counts as empty.
std::string JoinPath(const char* folder, const char* name) {
  return std::string(folder != nullptr ? folder : "") + "\\" + (name != nullptr ? name : "");
}

// The manual from the data folder; without it, the document reader's
// installer from disc 2 when the user agrees.
void OpenManual(int uiString) {
  const std::string name = CMacGame::GetGameUIString(uiString).GetNarrow();
  // Done when the document opened. The installer offer below is for the manual alone; if the help
  // document fails to open, nothing more happens.
  if (LaunchFile(JoinPath(envGetExePath(), name.c_str()).c_str(), 1) != 0 || uiString != kManualString) return;
  if (QVMessageBox(getStringResource(kOfferReaderInstaller), MB_YESNO) != IDYES) return;
  // A zero answer means disc 2 was not provided, and the command ends quietly.
  if (cdRequestVolume(nullptr, 2) == 0) return;
  char first[8] = {}, second[8] = {};
  cdGetVolumeDrives(nullptr, first, second);
  char command[64];
  std::snprintf(command, sizeof command, "%c:\\Manual\\ar505enu.exe", second[0]);
  // WinExec reports success with a value above 31; values up to 31 are error codes.
  if (WinExec(command, 1) <= 31) ShowStringBox(kInstallerFailed, MB_OK);
}

void ShowTipText() {
  HGLOBAL data = loadDataResource(hInstApp, MAKEINTRESOURCEA(kTipText));
  if (data == nullptr) return;
  const auto* text = static_cast<const char*>(LockResource(data));
  // The game's data resources are of the type named "RT_RCDATA", as
  // loadDataResource finds them.
  const DWORD size = SizeofResource(hInstApp, FindResourceA(hInstApp, MAKEINTRESOURCEA(kTipText), "RT_RCDATA"));
  // The text need not end in a terminator: take the resource's bytes.
  const std::string shown(text, text != nullptr ? strnlen(text, size) : 0);
  QVMessageBox(shown.c_str(), MB_OK);
}

// The lesson windows a layout change must show again, and the curriculum.
struct LessonWindows {
  // Null when there was no lesson window, in which case the restore shows none.
  HWND lesson = nullptr;
  bool curriculumVisible = false;
};

// Must run before the layout changes, since afterwards the windows may already be hidden or moved
// and their earlier state could no longer be read.
LessonWindows RememberLessonWindows() {
  LessonWindows windows;
  windows.lesson = currentLessonWindow(roomGetMode());
  windows.curriculumVisible = mwGetVisibility(kMwCurriculum) != 0;
  return windows;
}

void RestoreLessonWindows(const LessonWindows& windows) {
  const int mode = roomGetMode();
  // Only the kids' room and the classroom get their lesson windows back. The layout message at the
  // end goes out in every room.
  if (mode == roomid::kKids || mode == roomid::kClassroom) {
    showCurriculum(windows.curriculumVisible ? 1 : 0);
    if (windows.lesson != nullptr) Wyndle::ShowWindow(windows.lesson, SW_SHOW);
    if (mode == roomid::kKids && (windows.curriculumVisible || windows.lesson != nullptr))
      kidsRoomForceCloseChildWindows();
  }
  mwNotifyWindows(kLayoutChanged, 0, 0, 1);
}

// Runs the file chooser on the layouts folder for a layout file, restoring
// the common folder whatever the answer; the chosen path or "".
std::string ChooseLayoutFile(HWND window, int mode) {
  // The common dialog folder is shared state, so it is saved here, pointed at the layouts only
  // while the chooser runs, and put back before the answer is examined.
  const std::string savedFolder = GetCommonFileDlgPath();
  SetCommonFileDlgPath(envGetLayoutsPath());
  char name[260] = {};
  char folder[260] = {};
  const int chosen =
      DoFileSelectDlg(hInstApp, window, name, folder, mode, kFileKindLayout, 1, nullptr, nullptr, 0);
  SetCommonFileDlgPath(savedFolder);
  // The chooser fills name and folder separately and they are joined here. An empty string means
  // nothing was chosen, which both callers take as a cancel.
  return chosen != 0 ? JoinPath(folder, name) : std::string();
}

void LoadLayoutFile(HWND window) {
  const LessonWindows lessons = RememberLessonWindows();
  const std::string path = ChooseLayoutFile(window, kChooserOpen);
  if (path.empty()) return;
  char userLayout[260] = {};
  char backup[260] = {};
  layoutGetUserLayoutFileName(userLayout);
  layoutGetUserBackupLayoutFileName(backup);
  // The backup must come first, or it would hold the newly chosen layout instead of the user's
  // previous one. FALSE lets each copy replace an existing file.
  CopyFileA(userLayout, backup, FALSE);
  CopyFileA(path.c_str(), userLayout, FALSE);
  // The layout is applied from the chosen file itself; the copy made above keeps it as the user's
  // own layout.
  layoutApplyFile(path.c_str());
  RestoreLessonWindows(lessons);
}

void ResetLayout() {
  const LessonWindows lessons = RememberLessonWindows();
  // The lesson windows are remembered before this call and restored after it, as when a layout
  // file is loaded.
  menuInitialiseUserLayout(envGetCurrentUserName());
  RestoreLessonWindows(lessons);
}

void SaveLayoutFile(HWND window) {
  const std::string path = ChooseLayoutFile(window, kChooserSave);
  if (path.empty()) return;
  // The question comes only when the file exists; any answer but yes leaves it untouched.
  if (fileExists(path.c_str()) && QVMessageBox(getStringResource(kOverwriteLayout), MB_YESNO) != IDYES) return;
  layoutSaveFile(path.c_str());
}

// The opponent's personality for commands 40183 to 40188.
std::string RandomOpponent(UINT command, int userRating) {
  switch (command) {
    case 40183:
      // The band reaches 200 points to either side of the user's rating: 1600 gives 1400 to 1800.
      // At 2500 it is 2300 to 2700, and higher ratings keep that band, so it stops climbing there.
      return userRating <= 2500 ? SelectRandomPersonalityByRating(userRating - 200, userRating + 200)
                                : SelectRandomPersonalityByRating(2300, 2700);
    case 40184: return SelectRandomGMPersonality();
    case 40185: return SelectRandomPersonalityByRating(1900, 2300);
    case 40186: return SelectRandomPersonalityByRating(1500, 1900);
    case 40187: return SelectRandomPersonalityByRating(1100, 1500);
    default: return SelectRandomPersonalityByRating(800, 1100);
  }
}

void Seat(tag_PLAYER& player, int type, const std::string& name) {
  player.type = type;
  // A name too long for the record is cut to fit and still ends in a terminator.
  std::snprintf(player.name, sizeof player.name, "%s", name.c_str());
}

// Seats the personality and the user by the players' types (0 person, 1
// computer); a coin decides where both are of one kind.
void SeatPlayers(tag_GAME& game, const std::string& opponent, const std::string& user) {
  // With one person and one computer the colours stay as they were and just the names are renewed.
  // Types other than 0 and 1 match no branch and leave both records unchanged.
  tag_PLAYER& white = game.white;
  tag_PLAYER& black = game.black;
  if (white.type == 0 && black.type == 1) {
    Seat(black, 1, opponent);
    Seat(white, 0, user);
  } else if (white.type == 1 && black.type == 0) {
    Seat(white, 1, opponent);
    Seat(black, 0, user);
  } else if (white.type == 0 && black.type == 0) {
    // Two persons: one must become the computer. A nonzero draw gives the computer White and the
    // user Black, zero the reverse.
    const bool whiteComputer = zul_random(2) != 0;
    Seat(whiteComputer ? white : black, 1, opponent);
    Seat(whiteComputer ? black : white, 0, user);
  } else if (white.type == 1 && black.type == 1) {
    // Two computers: here the draw decides where the user sits, nonzero meaning Black.
    const bool blackHuman = zul_random(2) != 0;
    Seat(blackHuman ? black : white, 0, user);
    Seat(blackHuman ? white : black, 1, opponent);
  }
}

void NewGameAgainstRandomOpponent(tag_GAME* current, UINT command) {
  _USER_PROFILE* user = envGetCurrentUser();
  // The user's name and rating are needed for the seating, so without a named user no game is
  // started.
  if (user == nullptr || user->name[0] == '\0') return;
  curSetCursor(hWndApp, 0);
  adviceIVAStop();
  annotationIVAStop();
  blunderIVAStop();
  // Seating is done on a copy, which leaves the current game's players alone while its flags,
  // start position, side to move and first move number carry over to the new game.
  tag_GAME seating = *current;
  SeatPlayers(seating, RandomOpponent(command, user->rating), user->name);
  tag_GAME* game = gameCreate(seating.flags, nullptr, &seating.white, &seating.black, nullptr, &seating.startBoard,
                              nullptr, seating.startSide, seating.firstMoveNumber, 0);
  if (game != nullptr) {
    const int mode = roomGetMode();
    if (mode == roomid::kGame) practiceGameChange(game);
    if (mode == roomid::kKids) kidsGameChange(game);
    // The created game serves just to hand its setup to the room's change function and is
    // destroyed here, so the code below reads the seating copy instead.
    gameDestroy(game);
    const bool whiteBottom = WhiteOnBottom();
    // Turns the board when the user would sit at the top: a person with White while Black is at
    // the bottom, or a person with Black while White is.
    if ((seating.white.type == 0 && !whiteBottom) || (seating.black.type == 0 && whiteBottom))
      mwNotifyWindows(kFlipBoard, 1, 0, 0);
  }
  curSetCursor(hWndApp, 2);
}

void SayLastMoveAgain(tag_GAME* game) {
  if (game->moveList == nullptr) return;
  const CHESSMOVE* last = MLget(game->moveList);
  if (last == nullptr) return;
  Board88Type before{};
  gameBoardCopy(&before, &game->board);
  // The voice needs the position before the move, so the move is undone on a copy and the game's
  // own board stays as it is. The mover is the side not now to move.
  eUnMakeMove(*last, before);
  lastmoveSoundPlayVoice(*last, before, game->side ^ 0x30);
}

void PlayerStatistics() {
  // The figures are refreshed only when the window is about to appear, so this test must come
  // before the toggle changes the visibility.
  if (mwGetWindow(kMwPlayerStats) != nullptr && mwGetVisibility(kMwPlayerStats) == 0)
    PlayerStatsDlgUpdate(envGetCurrentUser());
  ToggleToolWindow(40038, kMwPlayerStats);
}

void NavigationWindow() {
  if (mwGetWindow(kMwNavigation) != nullptr) {
    // This window is shown and hidden through its own functions rather than the toggle the other
    // tool windows share, which is why it is not in the table of toggles.
    if (mwGetVisibility(kMwNavigation) != 0) {
      navWndHide();
    } else {
      navWndShow();
    }
  }
  toggleMenuItemCheck(hWndApp, 40033);
}

void BlunderAlert(tag_GAME* game) {
  const int on = envGetBlunderAlertStatus() == 0 ? 1 : 0;
  // The setting is stored even when there is no game; the monitor is started or stopped only for a
  // game that exists.
  envSetBlunderAlertStatus(on);
  if (game != nullptr) {
    if (on != 0) {
      gameEngineBlunderMonitorStart(game);
    } else {
      gameEngineBlunderMonitorStop(game);
    }
  }
  syncWindowMenuChecks();
}

void ShowAboutBox() {
  qvDialogBoxParam(hInstApp, "CREDITBOX", hWndApp, &AboutDlgProc, 0, 0);
}

// The tool-window toggles: command and managed id.
struct ToolToggle {
  UINT command;
  int id;
};
// Only windows that need nothing beyond the plain toggle belong here. Player statistics and
// navigation have extra steps and are handled by their own cases.
constexpr ToolToggle kToolToggles[] = {{32, kMwVisualThinking}, {40032, kMwShortcuts},  {40034, kMwThinking},
                                       {40035, kMwCoach},       {40036, kMwAnnotation}, {40037, kMwCaptured},
                                       {40088, kMwMoveList},    {40181, kMwMentorLines}};

// The rooms the navigation commands 40200 to 40207 go to.
constexpr int kNavigationRooms[] = {roomid::kGame,    roomid::kClassroom, roomid::kTournament, roomid::kLibrary,
                                    roomid::kKids,    roomid::kDatabase,  roomid::kOnline,     roomid::kLobby};

// The commands that need a current game; true when the id is one of them.
bool GameCommand(UINT command, tag_GAME* game) {
  // Each listed id returns true even when there is no game: the command then does nothing but
  // still counts as handled, so the later dispatchers never see it.
  switch (command) {
    case 40002: if (game) ClipBCopyASCIIBoard(&game->board); return true;
    case 40003: if (game) ClipBCopyDiagram(&game->board); return true;
    case 40004: if (game) ClipBCopyPGN(game); return true;
    case 40005: if (game) ClipBCopyForsythe(game); return true;
    case 40006: if (game) ClipBCopyMoveList(game, 1, 0); return true;
    case 40008: if (game) ClipBCopyMoveList(game, 0, 0); return true;
    case 40013: if (game) gameSave(nullptr, game); return true;
    case 40018: if (game) TakebackOrReplay(game, true); return true;
    case 40019: if (game) TakebackOrReplay(game, false); return true;
    case 40020: if (game) gameEngineForceMove(game); return true;
    case 40021: if (game) gameEngineWakeUp(game); return true;
    case 40022: if (game) gameHandlePause(game); return true;
    case 40024: if (game) gameHandleOfferDraw(game); return true;
    case 40025: if (game) gameHandleResign(game); return true;
    case 40026: if (game) HintOrSolve(game, true); return true;
    case 40028: if (game) HintOrSolve(game, false); return true;
    case 40031: if (game) SwitchSides(game); return true;
    case 40065: if (game) gameEngineMonitor(1); return true;
    case 40066: if (game) gameEngineMonitor(0); return true;
    case 40067: if (game) gameEngineMonitor(2); return true;
    case 40085: if (game) doGameInfoDialog(game, 1); return true;
    case 40086: if (game) ChangeGameDetails(game); return true;
    case 40183: case 40184: case 40185: case 40186: case 40187: case 40188:
      if (game) NewGameAgainstRandomOpponent(game, command);
      return true;
    case 40217: if (game) SayLastMoveAgain(game); return true;
    default: return false;
  }
}

// The window commands: tool windows, the navigation window, layouts.
bool WindowCommand(HWND window, UINT command) {
  for (const ToolToggle& toggle : kToolToggles) {
    if (toggle.command != command) continue;
    ToggleToolWindow(command, toggle.id);
    return true;
  }
  switch (command) {
    case 40033: NavigationWindow(); return true;
    case 40038: PlayerStatistics(); return true;
    case 40099:
      toggleChildWindows();
      syncWindowMenuChecks();
      // Focus goes to the board once the child windows have been toggled, provided the board
      // window exists.
      if (HWND board = mwGetWindow(kMwBoard)) SetFocus(board);
      return true;
    case 40165: LoadLayoutFile(window); return true;
    case 40166: SaveLayoutFile(window); return true;
    case 40182: ResetLayout(); return true;
    default: break;
  }
  if (command >= 40200 && command <= 40207) {
    // The id's distance from 40200 is the index, so the order of the room table is binding: 40204
    // gives index 4, the kids' room.
    navSelectRoom(kNavigationRooms[command - 40200]);
    return true;
  }
  return false;
}

// The commands that work without a game (or check for one themselves).
bool OtherCommand(HWND window, UINT command, tag_GAME* game) {
  if (command >= 1002 && command <= 1009) {
    // The id less 1000 is the preset number, so 1002 to 1009 load presets 2 to 9. Saving below
    // uses the same numbers from a base of 2000.
    LoadBoardPreset(static_cast<int>(command) - 1000, true);
    return true;
  }
  if (command >= 2002 && command <= 2009) {
    SaveBoardPreset(static_cast<int>(command) - 2000);
    return true;
  }
  if (command >= 40153 && command <= 40158) {
    // The six ids map to notation kinds 0 to 5, for example 40155 to 2. The menu checks are then
    // brought into line with the new kind.
    envSetNotation(static_cast<int>(command) - 40153, 1);
    syncWindowMenuChecks();
    return true;
  }
  switch (command) {
    case 11: mwNotifyWindows(kFlipBoard, 1, 0, 1); return true;
    case 12: soundDlg(mwGetWindow(kMwApplication)); return true;
    case 21: editPersonality(nullptr, nullptr, false, true, &personalityEditorFrame); return true;
    case 40: OpenManual(kManualString); return true;
    case 41: ShowAboutBox(); return true;
    case 40009: clipboardCopyBoardPicture(mwGetWindow(kMwBoard)); return true;
    case 40027:
      // The replay is stopped before the advice begins, as for hints; the analysis command below
      // does the same.
      StopMoveListReplay();
      advice(game, 0);
      return true;
    case 40029:
      StopMoveListReplay();
      analyzeGameDlg();
      return true;
    case 40030: BoardSettings(game); return true;
    case 40039: InvokeWebPage(kProductPage); return true;
    case 40040: ShowTipText(); return true;
    case 40087: ChessSets(); return true;
    case 40149: mentorSettingsDialog(hWndApp); return true;
    case 40162: if (IsPrintAvailable() != 0) PrintMoveList(window, game); return true;
    case 40163: if (IsPrintAvailable() != 0) PrintBoardPosition(window, game); return true;
    case 40164: SetupPrinter(window); return true;
    case 40167: OpenManual(kHelpString); return true;
    case 40168: doDrillResultsDialog(hWndApp); return true;
    case 40178:
      if (_ROOM* room = roomGetRoom(roomGetMode())) roomSelectWallpaper(room);
      return true;
    case 40179: importXBoardEngine(); return true;
    case 40180: BlunderAlert(game); return true;
    case 40211: case 40212:
      // Both ids send the same message and differ only in its first parameter: 0 for 40211 and 1
      // for 40212.
      if (HWND thinking = mwGetWindow(kMwThinking)) SendMessageA(thinking, WM_USER + 1, command - 40211, 0);
      return true;
    case 40213:
      // WM_USER + 11 is 1024 + 11 = 1035, the value of kMentorCopyMessage in the mentor window's
      // header, so the two must change together.
      if (HWND mentor = mwGetWindow(kMwMentorLines)) SendMessageA(mentor, WM_USER + 11, 2, 0);
      return true;
    default: return false;
  }
}

}  // namespace

int genericMenuHandler(HWND window, WPARAM wParam, LPARAM) {
  // The command id is in the low word; the high word, which tells a menu from an accelerator or a
  // control, is ignored.
  const UINT command = LOWORD(wParam);
  tag_GAME* game = getCurrentGame();
  // The order matters through short-circuit evaluation: a dispatcher runs only if those before it
  // returned false. The result is 1 for a handled command and 0 for an id that none of them knows.
  if (GameCommand(command, game) || WindowCommand(window, command) || OtherCommand(window, command, game))
    return 1;
  return 0;
}
