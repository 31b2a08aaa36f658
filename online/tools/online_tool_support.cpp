/*
 * Drives the online client without windows: text commands go in, one printed line comes out for an
 * event or a result. StartClient installs the sink, the game and player services and the profile,
 * then connects; a host logs in at once, a joiner only when OwnerWindowProc receives a found
 * session. ClientCommand reads the first word of a line and hands the rest to a helper, with
 * GameCommand taking the game commands. The helpers fill the same challenge and chat state that
 * the program's windows use and then press their buttons, so settings made by one command are
 * still there for the next.
 */
#include "online_tool_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "WinDialogs.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "online_challenges.h"
#include "online_chat.h"
#include "online_chat_filter.h"
#include "online_client.h"
#include "online_events.h"
#include "online_games.h"
#include "online_tool_game.h"
#include "online_lists.h"
#include "online_statistics.h"
#include "headless_player_services.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace onlinetool {

namespace {

constexpr uint32_t kConnectTcpIp = 2;

std::string HexOf(const GuidBytes& guid) {
  std::string text;
  // The high nibble comes first and the bytes keep their stored order, so 0x07 becomes "07" and
  // GuidFromHex reads the text back to the same bytes.
  for (uint8_t byte : guid) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}

// Prints every event of the client, one a line.
class PrintingSink : public OnlineEventSink {
 public:
  void HandlerCalled(const char* name, uint32_t type, uint32_t sender) override {
    std::printf("handler %s %u %u\n", name, type, sender);
  }
  // Of the blocks dropped at the queue only the first of each sender is
  // told; "stats" counts them all.
  void Refused(uint32_t type, uint32_t sender, const char* reason) override {
    const bool dropped = std::strcmp(reason, "flood") == 0 || std::strcmp(reason, "queue-full") == 0;
    // The insert reports false for a pair already told, which ends the call. The reason is part of
    // the key, so a sender dropped for "flood" and later for "queue-full" gets one line for each.
    if (dropped && !mToldDropped.insert({sender, reason}).second) return;
    std::printf("refused %u %u %s\n", type, sender, reason);
  }
  void LoggedIn(uint32_t id) override { std::printf("logged-in %u\n", id); }
  void UserAdded(const _USERDATA& user) override { std::printf("user-added %s %u\n", user.info.nick.data(), user.id); }
  void UserRemoved(const _USERDATA& user) override { std::printf("user-removed %s\n", user.info.nick.data()); }
  void UserChanged(const _USERDATA& user, uint32_t kind) override {
    std::printf("user-changed %s %u\n", user.info.nick.data(), kind);
  }
  void Chat(const char* nick, uint32_t kind, const char* text) override {
    std::printf("chat %s %u %s\n", nick, kind, text);
  }
  void ChatDropped(const char* nick, uint32_t kind, int code) override {
    std::printf("chat-dropped %s %u %d\n", nick, kind, code);
  }
  void HostLeft() override { std::printf("host-left\n"); }
  void SessionLost() override { std::printf("session-lost\n"); }
  void FatalError() override { std::printf("fatal-error\n"); }
  bool Box(UINT stringId, const char* text, bool modal) override {
    std::printf("box %s %u %s\n", modal ? "modal" : "modeless", stringId, text);
    return true;
  }
  void RoomCall(const std::string& call) override { std::printf("room %s\n", call.c_str()); }
  int Question(UINT stringId, const char* /*text*/) override {
    std::printf("question %u\n", stringId);
    // The answer comes from the --answer setting at once, so a question does not hold up the
    // message loop.
    return answerYes ? IDYES : IDNO;
  }
  void ChallengeShown(const _CHALLSTATE& challenge) override {
    std::printf("challenged-by %s\n", challenge.challenger.data());
    if (challenge.matchesPosted != 0) std::printf("challenge-matches-post %s\n", challenge.challenger.data());
  }
  void ChallengeDeclined(const char* nick, uint32_t reason) override { std::printf("declined %s %u\n", nick, reason); }
  void Sound(int number) override { std::printf("sound %d\n", number); }
  void GameExamined(const _GAMESTATE& game, std::size_t moves) override {
    std::printf("examined %s %s %s %zu\n", HexOf(game.game).c_str(), game.white.data(), game.black.data(), moves);
  }
  void GameStarted(const _GAMESTATE& game) override {
    std::string guid;
    for (uint8_t byte : game.game) guid += "0123456789abcdef"[byte >> 4], guid += "0123456789abcdef"[byte & 15];
    std::printf("game-start %s %s %s\n", guid.c_str(), game.white.data(), game.black.data());
  }
  void GameMove(uint8_t from, uint8_t to, uint16_t flags) override {
    std::printf("move %s\n", CoordinatesOf(from, to, flags).c_str());
  }
  void GameTakeback(int moves) override { std::printf("takeback %d\n", moves); }
  void GameEnded(uint32_t status) override {
    // The PGN is written before the end is printed, so whoever waits for the "game-end" line can
    // open the file straight away.
    if (!pgn.empty() && !WriteRoomGamePgn(pgn)) std::printf("pgn-failed %s\n", pgn.c_str());
    std::printf("game-end %u\n", status);
  }
  void RatingChanged(uint32_t ratingClass, uint32_t oldRating, uint32_t newRating) override {
    std::printf("rating %u %u %u\n", ratingClass, oldRating, newRating);
  }

  bool answerYes = false;
  std::string pgn;

 private:
  std::set<std::pair<uint32_t, std::string>> mToldDropped;
};

PrintingSink gSink;
// The logged-in user: a profile at the first rating in every class, his
// ini file the tool's profile.
HeadlessPlayerServices gPlayers;
// Set at the first session that is joined and not cleared again, so a failed login is not followed
// by a try at another session.
bool gJoining = false;
// Kept from StartClient for a joiner, whose login comes later, from the window procedure.
std::string gPassword;

// A challenge the window's rules would refuse (no minutes, for a flag that
// falls at once), sent as it is and then answered as any other.
void SendUnchecked(const std::string& nick) {
  const _USERDATA* user = qvlulGetUserRecFromNick(nick.c_str());
  ChallengeWindowState& window = qvlcdState();
  GUID id{};
  if (user == nullptr || !GetNewGuid(&id)) return;
  std::memcpy(window.challenge.game.data(), &id, window.challenge.game.size());
  // The window's send button is bypassed here, so the game id, the challenger and the colour have
  // to be filled in by hand.
  window.challenge.challenger = NickFromName(qvlGetData()->loginName);
  // No colour is drawn on this path: random becomes the drawn white, so a test knows who plays
  // which side.
  if (window.challenge.colour == kChallRandom) window.challenge.colour = kChallDrawnWhite;
  // Copied only after the id, challenger and colour are settled, so that the copy equals the
  // challenge that is sent.
  window.sentCopy = window.challenge;
  // A failed send returns before the user is marked as challenging, so neither the window state
  // nor his own entry claims a challenge that did not go out.
  if (qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(window.challenge)), nick.c_str()) != 0) return;
  window.challengedUser = user->id;
  // The state is set before the change is sent; the other way round, his entry would still hold
  // the old state during the call.
  qvlGetData()->own.info.state = kUserChallenging;
  qvlmpSendUserDataChange(1, false);
}

// "challenge NICK MINUTES INCREMENT white|black|random [rated] [noviewers]
// [notakebacks] [unchecked]": the challenge window's challenge to one player; flag
// fall ends the game; viewers and takebacks are allowed unless the
// options say not.
void SendChallenge(std::istringstream& words) {
  std::string nick, colour;
  uint32_t minutes = 0, increment = 0;
  // A number that cannot be read becomes 0 and stops the reads after it. "challenge Ben white"
  // thus gives 0 minutes, 0 increment and an empty colour, which counts as random, and the option
  // loop does not run.
  words >> nick >> minutes >> increment >> colour;
  // Both permissions start set and the options can only take them away; words that are no known
  // option are passed over.
  uint32_t options = kGameViewersAllowed | kGameTakebacksAllowed;
  bool unchecked = false;
  for (std::string option; words >> option;) {
    if (option == "rated") options |= kGameRated;
    if (option == "noviewers") options &= ~kGameViewersAllowed;
    if (option == "notakebacks") options &= ~kGameTakebacksAllowed;
    if (option == "unchecked") unchecked = true;
  }
  ChallengeWindowState& window = qvlcdState();
  // A reference into the window's state: what is written here is what the button sends. The flags
  // are assigned whole, so no bit of an earlier challenge or post stays behind.
  _CHALLSTATE& challenge = window.challenge;
  challenge.flags = kTimeMinutesPlusIncrement | kGameFlagFallEnds | options;
  challenge.firstTime = minutes;
  challenge.secondTime = increment;
  challenge.colour = colour == "white" ? kChallChallengerWhite : colour == "black" ? kChallChallengerBlack : kChallRandom;
  // PostChallenge leaves the window in post mode, so the mode is set again before a player is
  // selected.
  qvlcdSetPostMode(false);
  qvlcdSelectPlayer(nick.c_str());
  if (unchecked) {
    SendUnchecked(nick);
  } else {
    qvlcdSendButton();
  }
  // Both routes are judged by the window state: SendUnchecked stores the challenged user's id
  // there, and an id other than 0 prints "sent 0".
  std::printf("sent %d\n", window.challengedUser != 0 ? 0 : -1);
}

// "post MINUTES INCREMENT white|black|random LOW HIGH [rated]".
void PostChallenge(std::istringstream& words) {
  std::string colour, option;
  uint32_t minutes = 0, increment = 0, low = 0, high = 0;
  // Just one word is read after the rating range, and it counts only when it is "rated". With "5 3
  // white 1200 1800 rated" low is 1200 and high is 1800.
  words >> minutes >> increment >> colour >> low >> high >> option;
  ChallengeWindowState& window = qvlcdState();
  _CHALLSTATE& challenge = window.challenge;
  // Viewers are allowed in each post; unlike SendChallenge, this sets no takeback flag.
  challenge.flags = kTimeMinutesPlusIncrement | kGameFlagFallEnds | kGameViewersAllowed | (option == "rated" ? kGameRated : 0);
  challenge.firstTime = minutes;
  challenge.secondTime = increment;
  challenge.colour = colour == "white" ? kChallChallengerWhite : colour == "black" ? kChallChallengerBlack : kChallRandom;
  challenge.lowestRating = low;
  challenge.highestRating = high;
  // The mode has to be set before the button, which is the same one SendChallenge presses for a
  // single player.
  qvlcdSetPostMode(true);
  qvlcdSendButton();
  std::printf("posted %d\n", window.posted ? 0 : -1);
}

GuidBytes GuidFromHex(const std::string& hex) {
  GuidBytes guid{};
  const std::vector<uint8_t> bytes = BytesFromHex(hex);
  // Only a text that decodes to exactly the size of the id is taken; anything else leaves the id
  // all zero. 30 digits give 15 bytes and so a zero id.
  if (bytes.size() == guid.size()) std::copy(bytes.begin(), bytes.end(), guid.begin());
  return guid;
}

// "stored": the user's stored games, one "stored GUID WHITE BLACK" a line.
void PrintStoredGames() {
  const _NETGAMELIST& list = qvlGetData()->storedGames;
  std::printf("stored-count %u\n", list.count);
  for (const NetGameHead& entry : list.entries) {
    // Entries without a writer are skipped one by one, so the loop goes through the whole table
    // and does not stop at the printed count.
    if (entry.game.writer[0] == '\0') continue;
    std::printf("stored %s %s %s\n", HexOf(entry.game.game).c_str(), entry.game.white.data(), entry.game.black.data());
  }
}

// The service's stored user data as files of a folder, one an item.
class FolderUserDataStore : public MpgUserDataStore {
 public:
  explicit FolderUserDataStore(std::string folder) : mFolder(std::move(folder)) {
    // A folder that cannot be made is not reported here; the failure shows when Put cannot open
    // its file.
    std::error_code ignored;
    std::filesystem::create_directories(mFolder, ignored);
  }
  HRESULT Get(const char* item, void* buffer, DWORD* size) override {
    std::ifstream in(PathOf(item), std::ios::binary);
    if (!in) return kQvlNoSuchItem;
    // The size goes in as the room in the buffer and comes back as the bytes read. An item shorter
    // than the room puts the stream in a failed state, yet it is a success: 40 bytes read into
    // room for 100 set the size to 40.
    in.read(static_cast<char*>(buffer), *size);
    *size = static_cast<DWORD>(in.gcount());
    return 0;
  }
  HRESULT Put(const char* item, const void* data, DWORD size) override {
    std::error_code ignored;
    // Storing nothing deletes the item, so a later Get answers kQvlNoSuchItem and not an empty
    // item. Deleting an item that is not there succeeds as well.
    if (size == 0) {
      std::filesystem::remove(PathOf(item), ignored);
      return 0;
    }
    std::ofstream out(PathOf(item), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), size);
    // The data may still sit in the stream's buffer, so the flush comes before the verdict. A file
    // that could not be opened ends here with -1 too.
    return out.flush() ? 0 : -1;
  }

 private:
  // Item names are the client's own ("QVL_..."); anything else is kept
  // inside the folder.
  std::string PathOf(const char* item) const {
    std::string name = item;
    // "../x" becomes "___x". Names that differ only in these characters share one file.
    for (char& c : name) {
      if (c == '/' || c == '\\' || c == '.') c = '_';
    }
    return mFolder + "/" + name;
  }
  std::string mFolder;
};
// Owns the store. MPG_SetUserDataStore is given the bare pointer, so the object has to live as
// long as the client may use it.
std::unique_ptr<FolderUserDataStore> gUserData;

// The first session found is joined; later reports are not looked at.
void JoinFoundSession(HWND owner, const MPG_HDR* block) {
  // The size is checked before the session id is copied out of the block. A block that is too
  // short leaves gJoining unset, so the next report can still be joined.
  if (gJoining || block->size < kMpgSessionFoundSize) return;
  // Set before the login, so a report that arrives while the login runs does not start a second
  // one.
  gJoining = true;
  GUID session{};
  std::memcpy(&session, MPG_Data(block), sizeof session);
  const HRESULT result = qvlLogin(owner, kQvlOwnerMessage, &session, FALSE, nullptr, gPassword.c_str(), 0);
  if (result != 0) {
    std::printf("join-failed 0x%08X\n", static_cast<unsigned>(result));
    // The 1 ends the message loop and becomes the program's exit code.
    PostQuitMessage(1);
  }
}

void PrintUsers() {
  std::string line = "users";
  // Without a user list the line is the bare word "users"; with one it reads like "users Ann:1
  // Ben:2".
  if (const OnlineUserList* users = qvlGetData()->users) {
    for (const _USERDATA* user : users->Entries()) line += " " + std::string(user->info.nick.data()) + ":" + std::to_string(user->id);
  }
  std::printf("%s\n", line.c_str());
}

// "chat KIND NICKS|*|- TEXT": to the nicks (comma-separated), to every
// other user, or with no list.
void SendChat(std::istringstream& words) {
  uint32_t kind = 0;
  std::string to, text;
  words >> kind >> to;
  // The blanks before the text are skipped, then the rest of the line is taken whole, so the text
  // may contain spaces.
  std::getline(words >> std::ws, text);
  std::vector<uint32_t> ids;
  const QVLDATA* data = qvlGetData();
  if (to == "*" && data->users != nullptr) {
    for (const _USERDATA* user : data->users->Entries()) {
      // The user's own id is left out, so "*" does not send the chat back to him.
      if (user->id != data->own.id) ids.push_back(user->id);
    }
  } else if (to != "-") {
    std::istringstream nicks(to);
    for (std::string nick; std::getline(nicks, nick, ',');) {
      // Nicks that are not in the list are dropped without a word: "Ann,Zed" goes to Ann alone
      // when Zed is unknown. If none is known, the list is the same as for "-".
      if (const _USERDATA* user = qvlulGetUserRecFromNick(nick.c_str())) ids.push_back(user->id);
    }
  }
  // The recipients are laid out as a count followed by the ids, so users 3 and 5 become 2, 3, 5.
  // The vector must outlive the send, which reads its memory directly.
  std::vector<uint32_t> list{static_cast<uint32_t>(ids.size())};
  list.insert(list.end(), ids.begin(), ids.end());
  const HRESULT result = qvlmpSendChat(text.c_str(), reinterpret_cast<const MPG_RECIPIENTS*>(list.data()), kind);
  std::printf("sent %d\n", static_cast<int>(result));
}

// The chat as the chat window sends it: the players named (or "*" all,
// "-" nobody) selected, then the send button with the text.
void Say(std::istringstream& words) {
  std::string to, text;
  words >> to;
  std::getline(words >> std::ws, text);
  ChatState& chat = qvlChatState();
  // The selection lives in the chat state and outlasts a command, so it is cleared first;
  // otherwise the players of the last "say" would be addressed again.
  for (std::size_t i = 0; i < chat.players.size(); ++i) qvlChatSetSelected(i, false);
  if (to == "*") qvlChatSetSelected(0, true);
  // For "*" and "-" the stream is empty and the loop below selects nobody further.
  std::istringstream nicks(to == "*" || to == "-" ? "" : to);
  for (std::string nick; std::getline(nicks, nick, ',');) {
    const long index = qvlChatFindPlayer(nick.c_str());
    // A negative index means the nick was not found; it must not reach the cast, which would turn
    // it into a huge position.
    if (index >= 0) qvlChatSetSelected(static_cast<std::size_t>(index), true);
  }
  std::printf("said %s\n", qvlChatDlg_OnChatBtnSend(text) ? "cleared" : "kept");
}

// The tool's user keeps his lists in his own profile, not in the program's
// shared one.
void UseProfile(const std::string& profile) {
  QVLDATA* data = qvlGetData();
  // The lists already in the client data are freed before their pointers are replaced, so this has
  // to run after qvlInit. Both new lists are read from the one profile file.
  qvlblFreeList(data->buddyList);
  qvlilFreeList(data->ignoreList);
  data->buddyList = qvlblLoadList(profile.c_str());
  data->ignoreList = qvlilLoadList(profile.c_str());
}

int CollectNick(const char* nick, void* context) {
  *static_cast<std::string*>(context) += std::string(" ") + nick;
  return 1;
}

void PrintLists() {
  std::string buddies = "buddies", ignored = "ignored";
  // CollectNick appends a blank and the nick to the line passed as context, which gives "buddies
  // Ann Bob".
  qvlblEnum(qvlGetData()->buddyList, &CollectNick, &buddies);
  qvlilEnum(qvlGetData()->ignoreList, &CollectNick, &ignored);
  std::printf("%s\n%s\n", buddies.c_str(), ignored.c_str());
}

// "buddy add|del NICK", "ignore NICK" (toggles).
void ChangeLists(const std::string& command, std::istringstream& words) {
  std::string first, nick;
  // For "ignore" this word is the nick itself; for "buddy" it is the verb and the nick follows.
  words >> first;
  if (command == "ignore") {
    std::printf("ignore %d\n", qvlulChangeUserIgnored(first.c_str()));
  } else {
    words >> nick;
    INI_LIST* buddies = qvlGetData()->buddyList;
    if (first == "add") qvlblAdd(buddies, nick.c_str());
    if (first == "del") qvlblDelete(buddies, nick.c_str());
  }
  // The lists are printed after each change, and also when the verb was neither "add" nor "del"
  // and nothing changed.
  PrintLists();
}

// The game commands; false when the line is none of them.
bool GameCommand(const std::string& command, std::istringstream& words) {
  std::string word;
  int result = 0;
  if (command == "challenge") {
    SendChallenge(words);
    return true;
  } else if (command == "post") {
    PostChallenge(words);
    return true;
  } else if (command == "accept" || command == "decline") {
    // Both calls answer the challenge currently shown, so the command takes no nick.
    const bool answered = command == "accept" ? qvlscdAccept() : qvlscdDecline();
    std::printf("sent %d\n", answered ? 0 : -1);
    return true;
  } else if (command == "withdraw") {
    qvlcdRemoveChallenge();
  } else if (command == "ignore-all") {
    qvlcdToggleIgnoreChallenges();
    // The result is the new setting, not success or failure: 1 when challenges are now ignored, 0
    // when they are let in again.
    result = qvlcdState().ignoreAll ? 1 : 0;
  } else if (command == "answer-post") {
    words >> word;
    qvlcdAcceptPostedChallenge(word.c_str());
    // The answer is read from the window state: a challenged user's id other than 0 counts as
    // sent.
    result = qvlcdState().challengedUser != 0 ? 0 : -1;
  } else if (command == "stored") {
    PrintStoredGames();
    return true;
  } else if (command == "examine" || command == "resume") {
    std::string guid;
    words >> word >> guid;
    result = command == "examine" ? inetroom_OnExamineGame(word.c_str(), GuidFromHex(guid))
                                  : inetroom_OnResumeGame(word.c_str(), GuidFromHex(guid));
  } else if (command == "move") {
    words >> word;
    result = PlayOwnMove(word) ? 0 : -1;
  } else if (command == "takeback") {
    result = inetroomRequestTakeback();
  } else if (command == "draw") {
    result = inetroomOfferDraw();
  } else if (command == "resign") {
    result = inetroomResign();
  } else if (command == "adjourn") {
    result = inetroomRequestAdjourn();
  } else if (command == "abort") {
    result = inetroomAbortGame();
  } else if (command == "watch") {
    words >> word;
    result = inetroom_OnViewGame(word.c_str());
  } else if (command == "unwatch") {
    result = inetroomStopWatching();
  } else if (command == "pgn") {
    words >> word;
    result = WriteRoomGamePgn(word) ? 0 : -1;
  } else {
    // Nothing has been read from the words at this point, so ClientCommand can go on to test its
    // remaining commands.
    return false;
  }
  // Shared by the commands that only set a result; "resign" with a result of 0 prints
  // "resign-result 0". Those that print their own lines have returned above.
  std::printf("%s-result %d\n", command.c_str(), result);
  return true;
}

}  // namespace

std::vector<uint8_t> BytesFromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Digits are taken in pairs and an odd last one is dropped, so "0a1" gives the single byte 0x0a.
  // A pair that is no hex number becomes 0.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

LRESULT OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQvlOwnerMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  // A message without a block is a bare notice with its code in wParam, so this test must come
  // before anything reads the block.
  if (block == nullptr) {
    if (wParam == kQvlFatalErrorNotice) gSink.FatalError();
    return 0;
  }
  // The found session is looked at before qvlRecvMsg, which may take the block over.
  if (block->kind == kMpgSessionFound) JoinFoundSession(window, block);
  // An answer other than 0 leaves the block with this procedure, which frees it. After this line
  // the block must not be used.
  if (qvlRecvMsg(wParam, block) != 0) GlobalFree(block);
  return 0;
}

bool StartClient(HWND owner, const ClientSettings& settings) {
  const bool host = settings.host;
  const std::string& address = settings.address;
  // The sink goes in before qvlInit and qvlConnect, so that events raised while they run are
  // printed too.
  qvlSetEventSink(&gSink);
  gSink.answerYes = settings.answerYes;
  gSink.pgn = settings.pgn;
  // The three strings are matched by position with the fields of GameSettings: engine, folder,
  // personality. Swapping two of them would still compile.
  InstallGameServices({settings.engine, settings.personalities, settings.personality});
  gPassword = settings.password;
  // A name longer than the field is cut and still ends in a zero.
  std::snprintf(gPlayers.user.name, sizeof gPlayers.user.name, "%s", settings.name.c_str());
  for (TimeClassRecord& record : gPlayers.user.classes) record.rating = record.bestRating = kQvlDefaultRating;
  gPlayers.iniFile = settings.profile;
  // The folder is the profile's path up to its last backslash: "Disk:home\qv.ini" gives
  // "Disk:home".
  gPlayers.folder = settings.profile.substr(0, settings.profile.rfind('\\'));
  // The player services are set before qvlInit, so the client does not start without the user's
  // record.
  setPlayerServices(&gPlayers);
  const int status = qvlInit(owner, kQvlOwnerMessage, 0, settings.name.c_str(), settings.service ? 1 : 0);
  if (status != 0) {
    std::printf("init-failed %d\n", status);
    return false;
  }
  // This follows qvlInit because it replaces lists held in the client data.
  UseProfile(settings.profile);
  LoadWordList();
  qvlcdLoadSettings(settings.profile.c_str());
  if (!settings.userData.empty()) {
    gUserData = std::make_unique<FolderUserDataStore>(settings.userData);
    // The store is handed over before the connection is made, so it is in place when a session
    // begins.
    MPG_SetUserDataStore(gUserData.get());
  }
  HRESULT result = qvlConnect(owner, kQvlOwnerMessage, kConnectTcpIp, host ? 1 : 0, host ? nullptr : address.c_str(),
                              nullptr, nullptr);
  // Only the host logs in here, creating the session under its name. A joiner returns with the
  // connection open and logs in from JoinFoundSession.
  if (result == 0 && host) {
    result = qvlLogin(owner, kQvlOwnerMessage, nullptr, TRUE, settings.session.c_str(), settings.password.c_str(), 0);
  }
  if (result != 0) {
    std::printf("connect-failed 0x%08X\n", static_cast<unsigned>(result));
    // qvlInit has succeeded by now, so a failed connection or login has to be closed again before
    // the program gives up.
    qvlClose();
    return false;
  }
  return true;
}

void ClientCommand(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "users") {
    PrintUsers();
  } else if (command == "chat") {
    SendChat(words);
  } else if (command == "say") {
    Say(words);
  } else if (command == "ignore-shouts") {
    qvlChatState().ignoreShouts = !qvlChatState().ignoreShouts;
    std::printf("ignore-shouts %d\n", qvlChatState().ignoreShouts ? 1 : 0);
  } else if (command == "send") {
    uint32_t type = 0;
    std::string hex;
    words >> type >> hex;
    // The type and the bytes go out as typed, with no check of whether they form a proper message,
    // so a test can send odd blocks.
    const HRESULT result = qvlmpSendToSession(qvlmpBuildMessage(type, BytesFromHex(hex)));
    std::printf("sent %d\n", static_cast<int>(result));
  } else if (command == "buddy" || command == "ignore") {
    ChangeLists(command, words);
  } else if (command == "lists") {
    PrintLists();
  } else if (command == "stats") {
    std::string nick;
    // With a nick this asks that user for his statistics; without one it prints the number of
    // dropped blocks, including those the sink did not tell.
    if (words >> nick) {
      std::printf("sent %d\n", static_cast<int>(qvlmpSendNetUserDataReq(nick.c_str())));
    } else {
      std::printf("dropped %zu\n", qvlDroppedBlocks());
    }
  } else if (GameCommand(command, words)) {
  } else if (command == "quit") {
    // The session is closed first, while the sink can still print the removals; PostQuitMessage
    // then only ends the message loop with exit code 0. The end of the input arrives here too, as
    // a "quit" line.
    qvlClose();
    PostQuitMessage(0);
  } else if (!command.empty()) {
    std::printf("unknown-command %s\n", command.c_str());
  }
}

}  // namespace onlinetool
