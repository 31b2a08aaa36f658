/*
 * Connects the game model and the chess library to the frame by turning each virtual call into a
 * call on the environment settings, message boxes, status panes, sounds, file chooser or windows.
 * installFrameServices creates the one FrameServices object and registers it, and the player
 * services with it, so it has to run before a request can arrive here. Target windows are looked
 * up afresh for each call, so no handle is kept that could go stale. The one piece of state kept
 * between calls is the callback of the modeless message box, which is stored when the box is
 * requested and taken out when it answers.
 */
#include "frame_services.h"

#include "frame_player_services.h"

#include <cstdio>
#include <string>

#include "WinMessages.h"
#include "WinProfile.h"
#include "WinResources.h"
#include "app_window.h"
#include "engine_monitor_window.h"
#include "environment.h"
#include "mentor_lines_window.h"
#include "thinking_lines_window.h"
#include "visual_thinking_window.h"
#include "event_sounds.h"
#include "game_and_player_records.h"
#include "file_chooser.h"
#include "game_file_kinds.h"
#include "game_memory.h"
#include "game_services.h"
#include "main_loop.h"
#include "room_move_queue.h"
#include "rooms.h"
#include "message_boxes.h"
#include "startup_standins.h"
#include "status_panes.h"
#include "text_source.h"
#include "tournament_loop.h"
#include "tournament_room.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"
#include "worker_threads.h"

namespace {

constexpr unsigned kGameChangedMessage = 0x8103;
constexpr int kEveryManagedWindow = -1;
constexpr int kStopGameLoop = -1;
constexpr int kRestoreGameLoop = -2;
constexpr UINT kErrorBoxFlags = 0x30;  // an exclamation icon and OK
constexpr std::size_t kProfileTextSize = 1024;

// A single object plays both roles: the game model sees it as GameServices, the chess library as
// StringResourceService through getString.
class FrameServices : public GameServices, public StringResourceService {
 public:
  void* allocate(std::size_t size) override;
  void release(void* block) override;
  int notation() override;
  std::string personalitiesFolder() override;
  std::string openingBooksFolder() override;
  std::uint32_t cpuBenchmark() override;
  std::string stringResource(int id) override;
  void reportError(int messageId, const std::string& detail) override;
  int roomMode() override;
  // Finished tournament games go to the tournament's loop.
  void reportTournamentResult(tag_GAME* game) override { TournGameResult(game); }
  bool tournamentGameInProgress() override { return tournamentRoom().tournament().bGameInProgress != 0; }
  void notifyGameChanged(int code, tag_GAME* game, int windowId) override;
  // Engine messages wait in the room move queue for the room timer.
  bool queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                          char* text) override {
    return roomMoveQueueAdd(&game, seat, move, post, stat, text) != 0;
  }
  void holdEngineQueue(bool hold) override { roomMoveQueueHold(hold ? 1 : 0); }
  void flushEngineQueue(const GUID* game) override { roomMoveQueueFlush(game); }
  int messageBox(const std::string& text, int style) override;
  void modelessMessageBox(const std::string& text, int style, ModelessBoxCallback callback, tag_GAME* game,
                          int timeout) override;
  void closeModelessMessageBox() override;
  void pauseGameExecution(bool pause) override;
  int mentorHashSizeMegabytes() override;
  bool blunderAlertsOn() override;
  int enginePriority() override;
  std::string profileString(const std::string& section, const std::string& key, const std::string& fallback) override;
  int profileInt(const std::string& section, const std::string& key, int fallback) override;
  int blunderAlertThreshold() override;
  int mentorMaxBestLines() override;
  // The engine monitor windows of the white and black seats.
  bool showEngineMonitors() override;
  void engineMonitorText(int seat, const std::string& text) override;
  void showEngineMonitor(int seat) override;
  void engineMonitorAttach(int seat, WB_ENGINE* engine) override;
  // The mentor lines window.
  void mentorLinesCleared() override { mentorLinesClearWindow(mwGetWindow(kMwMentorLinesWindow)); }
  void mentorLinesShown(tag_GAME* game, bool post) override;
  // The thinking lines window: a white or black engine's new line or statistics.
  void engineThinkingShown(tag_GAME* game, int seat, bool post) override;
  void bestLinePosted(tag_GAME* game) override;
  void enableAppInterface(bool on) override;
  void postWindowMessage(void* window, unsigned message, std::intptr_t code, std::intptr_t value) override;
  void sendWindowMessage(void* window, unsigned message, std::intptr_t code, const void* record) override;
  bool startWorkerThread(const char* name, void (*procedure)(void*), void* data) override;
  void playEventSound(int sound) override;
  void setStatusPaneText(int pane, const std::string& text) override { statSetPaneText(pane, text.c_str()); }
  void clearStatusPane(int pane) override { statClearPane(pane); }
  void playMoveSound(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side) override;

  // The chess library's string resources: the module's (the application
  // module for null).
  void getString(const void* module, unsigned id, char* out, std::size_t capacity) override;
  // The open and save commands' file: the file chooser, started with the
  // proposed name; the chosen file as a full path with its kind and format.
  bool chooseGameFile(bool save, std::string& name, int& kind, int& format) override;
};

}  // namespace

// A block from here has to go back through release, which calls the matching free function of the
// same allocator.
void* FrameServices::allocate(std::size_t size) { return memAlloc_rel(size, kGameMemoryFlags); }

void FrameServices::release(void* block) { memFree_rel(block); }

// Asks through the file chooser and changes name only on success. On cancel the chooser has
// already set format to 0 and kind to the value requested, so a false result leaves kind as it
// was. A proposed name longer than 259 characters is cut to fit the buffer.
bool FrameServices::chooseGameFile(bool save, std::string& name, int& kind, int& format) {
  char chosenName[260] = {};
  char folder[260] = {};
  std::snprintf(chosenName, sizeof chosenName, "%s", name.c_str());
  const int mode = save ? choosermode::kSave : choosermode::kOpen;
  // The chooser writes its answer into the same variable that carried the request, so the
  // requested kind has to be saved before the call.
  const int requested = kind;
  if (DoFileSelectDlg(hInstApp, nullptr, chosenName, folder, mode, kind, 1, &kind, &format, 0) == 0) return false;
  // A new file's name tells no kind: it is written in the requested one.
  if (save && kind == filekind::kUnknown) kind = requested;
  // The folder arrives without a closing separator, so one is added here, just as the chooser does
  // when it works out kind and format.
  name = std::string(folder) + "\\" + chosenName;
  return true;
}

int FrameServices::notation() { return envGetNotation(); }

std::string FrameServices::personalitiesFolder() { return envGetPersonalitiesPath(); }

std::string FrameServices::openingBooksFolder() { return envGetOpeningBooksPath(); }

std::uint32_t FrameServices::cpuBenchmark() { return envGetCPUBenchMark(); }

// The module's string table is asked first; an id that yields no text there falls back to the base
// class's answer.
std::string FrameServices::stringResource(int id) {
  const std::string text = getStringResource(static_cast<UINT>(id));
  return text.empty() ? GameServices::stringResource(id) : text;
}

// The base class handles the report first, and only then does the box appear with the message
// text, a space and the detail.
void FrameServices::reportError(int messageId, const std::string& detail) {
  GameServices::reportError(messageId, detail);
  QVMessageBox((stringResource(messageId) + " " + detail).c_str(), kErrorBoxFlags);
}

int FrameServices::roomMode() { return roomGetMode(); }

// With windowId -1 the notice goes through the window manager to its windows; any other id reaches
// that single window, and the notice is dropped when no such window exists. The game travels as a
// bare pointer in lParam, so it must stay alive while the message is handled.
void FrameServices::notifyGameChanged(int code, tag_GAME* game, int windowId) {
  const auto lParam = reinterpret_cast<LPARAM>(game);
  if (windowId == kEveryManagedWindow) {
    mwNotifyWindows(kGameChangedMessage, static_cast<WPARAM>(code), lParam, 0);
  } else if (HWND window = mwGetWindow(windowId)) {
    SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), lParam);
  }
}

int FrameServices::messageBox(const std::string& text, int style) {
  return QVMessageBox(text.c_str(), static_cast<UINT>(style));
}

namespace {

// One modeless box is shown at a time, so the game's callback of the shown
// box waits here; a box replaced before it answered never calls it.
ModelessBoxCallback gModelessGameCallback = nullptr;

// The stored callback is cleared before it is called, because it may itself open another modeless
// box. Clearing afterwards would wipe out the callback that the new box had just stored.
void AnswerModelessGameBox(int answer, void* game) {
  const ModelessBoxCallback callback = gModelessGameCallback;
  gModelessGameCallback = nullptr;
  if (callback != nullptr) callback(answer, static_cast<tag_GAME*>(game));
}

}  // namespace

void FrameServices::modelessMessageBox(const std::string& text, int style, ModelessBoxCallback callback,
                                       tag_GAME* game, int timeout) {
  // Stored before the box is created, so that an answer finds it. The box itself gets
  // AnswerModelessGameBox, with the game as its data. A timeout of 30 is passed on as 30, while 0
  // or a negative value becomes kMsgBoxNoTimeout.
  gModelessGameCallback = callback;
  // The game's time-outs count seconds; 0 is none.
  QVOModelessMessageBoxTimeout(text.c_str(), static_cast<UINT>(style), &AnswerModelessGameBox, game,
                               timeout > 0 ? timeout : kMsgBoxNoTimeout);
}

void FrameServices::closeModelessMessageBox() { QVOModelessMessageBoxDestroy(); }

void FrameServices::pauseGameExecution(bool pause) { setGameExecution(pause ? kStopGameLoop : kRestoreGameLoop); }

int FrameServices::mentorHashSizeMegabytes() { return envGetMentorHashTableSize(); }

bool FrameServices::blunderAlertsOn() { return envGetBlunderAlertStatus() != 0; }

int FrameServices::enginePriority() { return envGetEnginePriority(); }

std::string FrameServices::profileString(const std::string& section, const std::string& key,
                                         const std::string& fallback) {
  // Values longer than 1023 characters are cut, since the buffer also holds the terminator. A
  // missing section or key yields the fallback.
  char text[kProfileTextSize] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), text, sizeof text, envGetPrivateProfile());
  return text;
}

int FrameServices::profileInt(const std::string& section, const std::string& key, int fallback) {
  // The Windows call returns an unsigned number; the cast back to int lets a negative fallback
  // such as -1 come through unchanged.
  return static_cast<int>(GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback, envGetPrivateProfile()));
}

int FrameServices::blunderAlertThreshold() { return envGetBlunderAlertThreshhold(); }

int FrameServices::mentorMaxBestLines() { return envGetMentorMaxBestLines(); }

// Unlike profileString and profileInt, this reads the file named by envGetQuorvinProfile. The
// monitors stay off unless the entry holds a number other than 0.
bool FrameServices::showEngineMonitors() {
  return GetPrivateProfileIntA("debug", "dbgwnd_show", 0, envGetQuorvinProfile()) != 0;
}

void FrameServices::engineMonitorText(int seat, const std::string& text) {
  // The text goes in as an argument of "%s", never as the format itself, so a percent sign in an
  // engine's output is printed as it stands.
  dbgwinODS(dbgwinOfSeat(seat), "%s", text.c_str());
}

void FrameServices::showEngineMonitor(int seat) {
  // Seat 0 gets the white monitor's id and any other seat the black one's; a seat without a
  // monitor window is passed over.
  if (HWND window = dbgwinOfSeat(seat)) dbgwinShow(window, seat == 0 ? kMonitorWhiteId : kMonitorBlackId);
}

// A post adds a new best-move line, while false only brings in new statistics. The game argument
// is not used.
void FrameServices::mentorLinesShown(tag_GAME*, bool post) {
  HWND window = mwGetWindow(kMwMentorLinesWindow);
  if (post)
    mentorLinesAddBestMovePost(window);
  else
    mentorLinesAddBestMoveStat(window);
}

// Seat 0 counts as White and any other seat as Black. The game must not be null, because its id is
// passed along to tell the window which game the line belongs to.
void FrameServices::engineThinkingShown(tag_GAME* game, int seat, bool post) {
  HWND window = mwGetWindow(kMwThinkingLinesWindow);
  const int role = seat == 0 ? kRoleWhite : kRoleBlack;
  if (post)
    thinkLinesDlgAddPost(window, &game->id, role, 0);
  else
    thinkLinesDlgAddUpdate(window, &game->id, role);
}

void FrameServices::bestLinePosted(tag_GAME* game) {
  visualThinkingDlgUpdateBestLine(mwGetWindow(kMwVisualThinkingWindow), &game->id);
}

void FrameServices::engineMonitorAttach(int seat, WB_ENGINE* engine) { dbgwinSetBrain(dbgwinOfSeat(seat), engine); }

// The leading :: is essential: without it the name would find this member function again, the int
// would convert to bool, and the call would recurse without end.
void FrameServices::enableAppInterface(bool on) { ::enableAppInterface(on ? 1 : 0); }

// A null window means the managed windows rather than none. PostMessageA returns before the
// message is handled, so a pointer passed in code or value must outlive this call.
void FrameServices::postWindowMessage(void* window, unsigned message, std::intptr_t code, std::intptr_t value) {
  if (window == nullptr) {
    mwNotifyWindows(message, static_cast<WPARAM>(code), value, 1);
  } else {
    PostMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(code), value);
  }
}

void FrameServices::sendWindowMessage(void* window, unsigned message, std::intptr_t code, const void* record) {
  const auto lParam = reinterpret_cast<LPARAM>(record);
  if (window == nullptr) {
    mwNotifyWindows(message, static_cast<WPARAM>(code), lParam, 0);
  } else {
    // SendMessageA returns only after the window has handled the message, so here the record may
    // be a local variable of the caller.
    SendMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(code), lParam);
  }
}

bool FrameServices::startWorkerThread(const char* name, void (*procedure)(void*), void* data) {
  return threadAPIRunOnce(name, procedure, data);
}

void FrameServices::playEventSound(int sound) { eventSound(sound); }

void FrameServices::playMoveSound(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side) {
  // The null text makes moveSound use its own buffer for the explanation of an illegal move.
  moveSound(move, board, side, nullptr);
}

void FrameServices::getString(const void* module, unsigned id, char* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return;
  // Emptying the buffer first means that a missing string leaves "" and not stale text. Longer
  // strings are cut to capacity - 1 characters plus the terminator.
  out[0] = '\0';
  HINSTANCE source = module != nullptr ? static_cast<HINSTANCE>(const_cast<void*>(module)) : hInstApp;
  LoadStringA(source, id, out, static_cast<int>(capacity));
}

void installFrameServices() {
  // Never destroyed: the services stay installed to the end of the process.
  static auto* services = new FrameServices;
  // Both registrations receive the same object. The function-local statics are initialised on the
  // first call only, so calling again creates nothing new.
  setGameServices(services);
  eInstallStringResourceService(services);
  static auto* players = new FramePlayerServices;
  setPlayerServices(players);
}
