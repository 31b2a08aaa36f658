// The IVA's handles and public operations, and the playing task: one
// command per idle turn, each fired when the stream's position (or the
// time since playing started, without a stream) reaches its due time.
#include "iva.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "WinFiles.h"
#include "WinKernel.h"
#include "WinProfile.h"
#include "WinMessages.h"
#include "chess_board.h"
#include "environment.h"
#include "game_list.h"
#include "game_moves.h"
#include "iva_internal.h"
#include "main_loop.h"
#include "game_and_player_records.h"
#include "sound.h"
#include "task_lists.h"

namespace {

constexpr std::uint32_t kClassroomGame = 0x1000;

// Every handle from its creation until ivaFreeHandle. Membership here is what makes a handle valid
// for the public operations.
std::vector<_IVA*>& LiveHandles() {
  static std::vector<_IVA*> handles;
  return handles;
}

IvaPlayerCalls& PlayerCalls() {
  static IvaPlayerCalls calls;
  return calls;
}

// The hook that the board had before the IVA's.
BoardHookProc gKeptHook = nullptr;

// This and the wrappers below use the replacement set by ivaSetPlayerCalls when there is one, and
// the sound module's own call otherwise.
_SOUND* PlayStream(char* path) { return (PlayerCalls().play ? PlayerCalls().play : soundPlayStream)(path); }
int PauseStream(_SOUND* s) { return (PlayerCalls().pause ? PlayerCalls().pause : soundPause)(s); }
int ResumeStream(_SOUND* s) { return (PlayerCalls().resume ? PlayerCalls().resume : soundResume)(s); }
int StreamStatus(const _SOUND* s) { return (PlayerCalls().status ? PlayerCalls().status : soundStatus)(s); }
std::int32_t StreamPosition(const _SOUND* s) {
  return (PlayerCalls().position ? PlayerCalls().position : soundGetPos)(s);
}
int FreeStream(_SOUND* s) { return (PlayerCalls().release ? PlayerCalls().release : soundFree)(s); }
std::uint32_t Ticks() { return PlayerCalls().ticks ? PlayerCalls().ticks() : GetTickCount(); }

// The stream belongs to the preparing state, which therefore has to outlive the preparing task and
// stay until playing ends.
_SOUND* StreamOf(const _IVA* iva) { return iva->preprocess != nullptr ? iva->preprocess->stream : nullptr; }

bool Playing(const _IVA* iva) {
  return iva->play != nullptr && (iva->status & (ivastatus::kPlaying | ivastatus::kFinishing)) != 0;
}

// Stops the IVA that runs, before another starts. One that is still
// preparing ends without playing, so that two never play at once.
void StopRunning() {
  if (_TASK* task = ivaFindTask(0, kIvaPreprocessTaskId)) {
    preprocessIVATaskEnd(static_cast<_IVA*>(task->context));
    return;
  }
  // A playing IVA is only asked to stop. Its own task sees the flag on a later turn and puts the
  // board back, so the new IVA may already be preparing while the old one still exists.
  if (_TASK* task = ivaFindTask(1, kIvaPlayTaskId)) {
    auto* running = static_cast<_IVA*>(task->context);
    if (running != nullptr && running->play != nullptr) running->play->stop = 1;
  }
}

_IVA* Start(int type, const char* script, int hook, std::uint32_t status, IvaCallback callback, void* context) {
  StopRunning();
  auto* iva = new (std::nothrow) _IVA{};
  if (iva == nullptr) return nullptr;
  iva->status = status;
  iva->callback = callback;
  iva->context = context;
  // Registered before the preparing task is set up, so the handle already counts as living if that
  // set-up fails.
  ivaRemember(iva);
  if (preprocessIVATaskInit(iva, type, script, hook) == 0) {
    // The handle is still answered; it never runs, and goes with the next
    // start's clean-up of handles that have no task.
    iva->status = 0;
  }
  return iva;
}

// Handles that never got a task are freed once a later IVA starts.
void FreeIdleHandles() {
  // Collected first and freed afterwards, because ivaFreeHandle erases from the list that the
  // first loop walks.
  std::vector<_IVA*> idle;
  for (_IVA* iva : LiveHandles()) {
    if (iva->preprocess == nullptr && iva->play == nullptr) idle.push_back(iva);
  }
  for (_IVA* iva : idle) ivaFreeHandle(iva);
}

// Decides whether the command at the cursor may fire. With a stream, its position is the clock,
// and a stream that is done makes every remaining command due.
bool Due(const _IVA* iva) {
  const _IVA_COMMAND* command = iva->play->cursor;
  if (command == nullptr) return true;
  if (_SOUND* stream = StreamOf(iva)) {
    if (StreamStatus(stream) == soundstatus::kDone) return true;
    // A negative position counts as 0. Converted to unsigned directly, -1 would become 4294967295
    // and make the command due at once.
    return static_cast<std::uint32_t>(std::max<std::int32_t>(StreamPosition(stream), 0)) >= command->due;
  }
  // The unsigned difference stays right when the tick counter wraps: a start at 0xFFFFFF00 and a
  // reading of 0x100 give 512 milliseconds.
  return Ticks() - iva->play->startTick >= command->due;
}

// Ends the playing task's turn with 1; turns that want to go on answer 0.
int EndStep() {
  enableTaskExecution(0);
  return 1;
}

// A turn with nothing to fire still looks at the stop flag, so a paused or waiting IVA can be
// stopped.
int Wait(const _IVA* iva) { return iva->play->stop != 0 ? EndStep() : 0; }

bool AllFired(const _IVA* iva) {
  return iva->play->cursor == nullptr || iva->preprocess == nullptr || iva->play->index >= iva->preprocess->count;
}

// The exclusive-or swaps 0x10 and 0x20, turning the side to move into the side that made the last
// move.
std::uint8_t Mover(const tag_GAME* game) { return static_cast<std::uint8_t>(game->side ^ 0x30); }

// Takes back the marks the flags record (the terminate step's restore).
void ClearMarks(_IVA_DO& play, int type) {
  ChessBoard* board = play.board;
  if (play.flags[ivaflag::kHighlighted] != 0) {
    if (type == ivatype::kAnnotation) {
      board->RemoveLegalMoveHighlights();
    } else {
      board->RemoveAllHighlights();
    }
  }
  if (play.flags[ivaflag::kGhost] != 0) board->RemoveAllGhostPieces();
  if (play.flags[ivaflag::kArrow] != 0) board->DeleteAllArrows();
}

// Only these changes need the saved cells copied back; highlights, ghost pieces and arrows are
// taken off by ClearMarks alone.
bool PositionChanged(const _IVA_DO& play) {
  return play.flags[ivaflag::kCreated] != 0 || play.flags[ivaflag::kRemoved] != 0 ||
         play.flags[ivaflag::kSlid] != 0 || play.flags[ivaflag::kSetUp] != 0;
}

void RestoreBoard(_IVA* iva, tag_GAME* game) {
  _IVA_DO& play = *iva->play;
  ClearMarks(play, iva->preprocess->type);
  if (PositionChanged(play)) {
    // The game's cells are put back before SetupBoard reads them, and the last move is highlighted
    // after that, on the restored position.
    std::memcpy(game->board.cell, play.saved, sizeof play.saved);
    play.board->SetupBoard(game->board.cell);
  }
  play.board->HighlightMove(gameMoveGetLast(game), Mover(game), play.board->GetSettings()->highlightMoves);
  ivaNotify(iva, ivaevent::kEnded);
}

}  // namespace

// ---- Shared --------------------------------------------------------------------

void ivaRemember(_IVA* iva) { LiveHandles().push_back(iva); }

void ivaForget(_IVA* iva) {
  auto& handles = LiveHandles();
  handles.erase(std::remove(handles.begin(), handles.end(), iva), handles.end());
}

// Compares pointer values only and never reads through iva, so it can be asked about a handle that
// was already freed.
bool ivaIsLive(const _IVA* iva) {
  if (iva == nullptr) return false;
  const auto& handles = LiveHandles();
  return std::find(handles.begin(), handles.end(), iva) != handles.end();
}

// A missing profile or key answers 1, so a switch is on unless the [debug] section turns it off.
int ivaDebugSwitch(const char* key) {
  const char* profile = envGetPrivateProfile();
  if (profile == nullptr) return 1;
  return static_cast<int>(GetPrivateProfileIntA("debug", key, 1, profile));
}

void ivaFreeCommands(_IVA_PREPROCESS* state) {
  preprocessIVATaskFreeUpEmbeddedCommands(state);
  // The node being filled is freed apart from the finished commands, and the pointer is cleared so
  // that a repeated call deletes nothing twice.
  delete state->tail;
  state->tail = nullptr;
}

void ivaFreePreprocess(_IVA_PREPROCESS* state) {
  if (state == nullptr) return;
  // The stream is released before its file is deleted, since Windows can refuse to delete a file
  // that is still open.
  if (state->stream != nullptr) FreeStream(state->stream);
  if (state->streamPath[0] != '\0' && GetFileAttributesA(state->streamPath) != INVALID_FILE_ATTRIBUTES) {
    DeleteFileA(state->streamPath);
  }
  ivaFreeCommands(state);
  delete[] state->script;
  delete state;
}

void ivaNotify(_IVA* iva, int event) {
  if (iva->callback != nullptr) iva->callback(event, iva->context);
}

void ivaFreeHandle(_IVA* iva) {
  ivaForget(iva);
  iva->status = 0;
  delete iva;
}

_TASK* ivaFindTask(int list, std::int32_t id) { return taskExists(nullptr, list, id, kIvaTaskClass, kTaskByIdAndClass); }

void ivaSetPlayerCalls(const IvaPlayerCalls& calls) { PlayerCalls() = calls; }
const IvaPlayerCalls& ivaPlayerCalls() { return PlayerCalls(); }

// ---- Public operations ---------------------------------------------------------

_IVA* startIVA(int type, const char* script) {
  if (ivaDebugSwitch("DoIVA") == 0) return nullptr;
  FreeIdleHandles();
  // An empty script is a request to stop: the running IVA ends and no new handle is made.
  if (script == nullptr || script[0] == '\0') {
    StopRunning();
    return nullptr;
  }
  return Start(type, script, 1, ivastatus::kPreparing, nullptr, nullptr);
}

_IVA* startIVAWithoutHook(int type, const char* script) {
  FreeIdleHandles();
  return Start(type, script, 0, 0, nullptr, nullptr);
}

_IVA* startIVAWithCallback(int type, const char* script, IvaCallback callback, void* context) {
  FreeIdleHandles();
  return Start(type, script, 1, 0, callback, context);
}

// A null handle means the current IVA. This only sets a flag, and the IVA's task does the ending
// on a later turn. The play state is tested first because the preparing state still exists during
// playing.
int stopIVA(_IVA* iva) {
  if (iva == nullptr) iva = getCurrentIVA();
  if (!ivaIsLive(iva)) return 0;
  if (iva->play != nullptr) {
    iva->play->stop = 1;
    return 1;
  }
  if (iva->preprocess != nullptr) {
    iva->preprocess->stop = 1;
    return 1;
  }
  return 0;
}

// Unlike stopIVA, this ends the task within the call, the preparing one first if both lists hold
// one.
int stopIVAImmediately() {
  if (_TASK* task = ivaFindTask(0, kIvaPreprocessTaskId)) {
    preprocessIVATaskEnd(static_cast<_IVA*>(task->context));
    return 1;
  }
  if (_TASK* task = ivaFindTask(1, kIvaPlayTaskId)) {
    doIVATaskEnd(static_cast<_IVA*>(task->context));
    return 1;
  }
  return 0;
}

int pauseIVA(_IVA* iva) {
  if (!ivaIsLive(iva)) return 0;
  // The bit is set before the test for playing, so an answer of 0 for a living handle still leaves
  // it marked as paused.
  iva->status |= ivastatus::kPaused;
  if (!Playing(iva)) return 0;
  if (_SOUND* stream = StreamOf(iva); stream != nullptr && StreamStatus(stream) != soundstatus::kStopped) {
    PauseStream(stream);
  }
  return 1;
}

int resumeIVA(_IVA* iva) {
  if (!ivaIsLive(iva)) return 0;
  iva->status &= ~ivastatus::kPaused;
  if (!Playing(iva)) return 0;
  if (_SOUND* stream = StreamOf(iva)) ResumeStream(stream);
  return 1;
}

int forceFinishIVA(_IVA* iva) {
  if (!ivaIsLive(iva) || !Playing(iva)) return 0;
  // Replacing the whole word drops the paused and waiting bits. doIVATaskOnExecute compares for
  // equality with kFinishing and then fires the commands without asking Due.
  iva->status = ivastatus::kFinishing;
  return 1;
}

std::uint32_t getIVAStatus(_IVA* iva) { return ivaIsLive(iva) ? iva->status : 0; }

// The preparing list comes first, so a newly started IVA is answered even while the previous one
// is still winding down.
_IVA* getCurrentIVA() {
  if (_TASK* task = ivaFindTask(0, kIvaPreprocessTaskId)) return static_cast<_IVA*>(task->context);
  if (_TASK* task = ivaFindTask(1, kIvaPlayTaskId)) return static_cast<_IVA*>(task->context);
  return nullptr;
}

// ---- Playing ---------------------------------------------------------------------

int doIVATaskInit(_IVA* iva, ChessBoard* board, tag_GAME* game) {
  if (iva == nullptr || board == nullptr || game == nullptr || iva->preprocess == nullptr) return 0;
  auto* play = new (std::nothrow) _IVA_DO{};
  if (play == nullptr) return 0;
  iva->status = ivastatus::kPlaying;
  _IVA_PREPROCESS& state = *iva->preprocess;
  if (state.hook != 0) setIVABoardHook(board, 1);
  play->board = board;
  play->startTick = Ticks();
  // The snapshot must be taken before any command fires, because RestoreBoard returns the game to
  // it.
  std::memcpy(play->saved, game->board.cell, sizeof play->saved);
  iva->play = play;
  // If any of these conditions fails, the stream stays null and Due times the commands by the tick
  // counter instead.
  if (state.voiceFlag != 0 && state.streamWritten != 0 && envNoSound() == 0 &&
      GetFileAttributesA(state.streamPath) != INVALID_FILE_ATTRIBUTES) {
    state.stream = PlayStream(state.streamPath);
  }
  play->cursor = state.count > 0 ? state.first : nullptr;
  const _TASK task{kIvaPlayTaskId, kIvaTaskClass, 0, doIVATaskOnExecute, doIVATaskOnTerminate, iva};
  play->task = taskAdd(1, &task);
  if (play->task == nullptr) {
    // No room in the task list: the IVA ends without playing.
    if (state.hook != 0) setIVABoardHook(board, 0);
    iva->play = nullptr;
    delete play;
    return 0;
  }
  enableTaskExecution(1);
  ivaNotify(iva, ivaevent::kStarted);
  // The callback may have ended the IVA at once, or paused it.
  if (ivaIsLive(iva) && (iva->status & ivastatus::kPaused) != 0) pauseIVA(iva);
  return 1;
}

int doIVATaskEnd(_IVA* iva) {
  if (!ivaIsLive(iva)) return 0;
  // The callback runs while the handle is still valid; removing the task comes after it, and the
  // task is looked up again in case the callback ended it.
  ivaNotify(iva, ivaevent::kEnded);
  const _TASK key{kIvaPlayTaskId, kIvaTaskClass, 0, nullptr, nullptr, iva};
  if (ivaFindTask(1, kIvaPlayTaskId) != nullptr) {
    taskRemove(1, &key);
    enableTaskExecution(0);
  }
  return 0;
}

// One turn of playing, firing at most one command. The order of the tests matters: a pause holds
// everything, then a pending wait must run out, then the end is checked, and only then is the next
// command timed.
int doIVATaskOnExecute(void* context, int /*notFirst*/) {
  auto* iva = static_cast<_IVA*>(context);
  if (iva == nullptr || iva->preprocess == nullptr || iva->play == nullptr || iva->play->board == nullptr) {
    return EndStep();
  }
  _IVA_DO& play = *iva->play;
  if ((iva->status & ivastatus::kPaused) != 0) return Wait(iva);
  const bool finishing = iva->status == ivastatus::kFinishing;
  if ((iva->status & ivastatus::kWaiting) != 0) {
    if (!finishing && !Due(iva)) return Wait(iva);
    iva->status &= ~ivastatus::kWaiting;
  }
  if (AllFired(iva)) {
    _SOUND* stream = StreamOf(iva);
    // After the last command the IVA stays alive until the voice has finished, unless it was
    // stopped or told to finish. Without a stream it ends here.
    if (!finishing && stream != nullptr && StreamStatus(stream) == soundstatus::kPlaying && play.stop == 0) return 0;
    return EndStep();
  }
  if (!finishing && !Due(iva)) return Wait(iva);
  ivaFireCommand(iva, play.cursor->text);
  // Firing a command may set the stop flag, so it is read again before moving on.
  if (play.stop != 0) return EndStep();
  // The index and the cursor advance together, as AllFired tests both.
  ++play.index;
  play.cursor = play.cursor->next;
  return 0;
}

void doIVATaskOnTerminate(void* context) {
  auto* iva = static_cast<_IVA*>(context);
  if (iva == nullptr) return;
  if (iva->play == nullptr) {
    if (iva->preprocess != nullptr && iva->preprocess->hook != 0) setIVABoardHook(nullptr, 0);
    return;
  }
  _IVA_DO& play = *iva->play;
  play.task = nullptr;
  tag_GAME* game = getCurrentGame();
  _IVA_PREPROCESS* state = iva->preprocess;
  // A game with the 0x1000 flag is restored only for type kSpokenMoves; without the flag the type
  // makes no difference.
  if (game != nullptr && state != nullptr &&
      !((game->flags & kClassroomGame) != 0 && state->type != ivatype::kSpokenMoves)) {
    // A narrated lesson's board is put back by its own window, which is
    // not part of this program yet: its games restore like any other.
    RestoreBoard(iva, game);
  }
  play.board->UpdateBoard();
  // The hook setting is read before the preparing state is freed. That state also owns the
  // commands the cursor points into, so nothing may fire after this. The handle goes last, and no
  // pointer to it is valid afterwards.
  if (state != nullptr && state->hook != 0) setIVABoardHook(play.board, 0);
  ivaFreePreprocess(state);
  iva->preprocess = nullptr;
  delete iva->play;
  iva->play = nullptr;
  ivaFreeHandle(iva);
}

// ---- The board hook ----------------------------------------------------------------

void setIVABoardHook(ChessBoard* board, int on) {
  if (board == nullptr) board = envGetCurrentBoard();
  if (board == nullptr) return;
  // While the hook is on, a drag in progress would not get its button release, so it is ended
  // first.
  board->AbortDrag();
  if (on != 0) {
    const BoardHookProc previous = board->SetHook(IVABoardHook, 0);
    // Switching on twice returns the IVA's own hook as the previous one. Keeping that would lose
    // the board's earlier hook, and switching off would then put the IVA's hook back.
    if (previous != IVABoardHook) gKeptHook = previous;
    return;
  }
  board->SetHook(gKeptHook, 0);
  gKeptHook = nullptr;
}

// Mouse moves answer 0 and go on to the board; all other messages answer 1 and are held back.
int IVABoardHook(HWND, unsigned int message, WPARAM, long, unsigned long) { return message == WM_MOUSEMOVE ? 0 : 1; }
