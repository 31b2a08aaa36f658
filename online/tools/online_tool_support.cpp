#include "online_tool_support.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "WinDialogs.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "online_client.h"
#include "online_events.h"
#include "online_games.h"
#include "online_tool_game.h"
#include "online_lists.h"
#include "online_statistics.h"
#include "headless_player_services.h"
#include "online_protocol.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace onlinetool {

namespace {

constexpr uint32_t kConnectTcpIp = 2;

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
    return answerYes ? IDYES : IDNO;
  }
  void ChallengeMessage(uint32_t type, const _CHALLSTATE& challenge, uint32_t sender, uint32_t reason) override;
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
bool gJoining = false;
std::string gPassword;

// The challenge exchange of the tool: the challenge it sent (to whom), and
// the one it was sent last (by whom).
struct Challenges {
  _CHALLSTATE sent{};
  uint32_t challenged = 0;
  _CHALLSTATE received{};
  uint32_t challenger = 0;
};
Challenges gChallenges;

// The game of a challenge: the challenger plays white for colours 1 and 3.
_GAMESTATE GameOf(const _CHALLSTATE& challenge, const char* other) {
  _GAMESTATE game;
  game.game = challenge.game;
  game.flags = challenge.flags;
  game.firstTime = challenge.firstTime;
  game.secondTime = challenge.secondTime;
  const bool challengerWhite = challenge.colour == 1 || challenge.colour == 3;
  const NickText opponent = NickFromName(other);
  game.white = challengerWhite ? challenge.challenger : opponent;
  game.black = challengerWhite ? opponent : challenge.challenger;
  return game;
}

void StartGame(const _GAMESTATE& game) {
  if (inetroomStartNetGame(game, {}) == 0) std::printf("game-failed\n");
}

// "challenge NICK MINUTES INCREMENT white|black|random [rated] [noviewers]
// [notakebacks]": flag fall ends the game; viewers and takebacks are
// allowed unless the options say not.
void SendChallenge(std::istringstream& words) {
  std::string nick, colour;
  uint32_t minutes = 0, increment = 0;
  words >> nick >> minutes >> increment >> colour;
  uint32_t options = kGameViewersAllowed | kGameTakebacksAllowed;
  for (std::string option; words >> option;) {
    if (option == "rated") options |= kGameRated;
    if (option == "noviewers") options &= ~kGameViewersAllowed;
    if (option == "notakebacks") options &= ~kGameTakebacksAllowed;
  }
  const _USERDATA* user = qvlulGetUserRecFromNick(nick.c_str());
  GUID id{};
  if (user == nullptr || !GetNewGuid(&id)) {
    std::printf("sent -1\n");
    return;
  }
  _CHALLSTATE& challenge = gChallenges.sent;
  challenge = {};
  std::memcpy(challenge.game.data(), &id, challenge.game.size());
  challenge.flags = kTimeMinutesPlusIncrement | kGameFlagFallEnds | options;
  challenge.firstTime = minutes;
  challenge.secondTime = increment;
  challenge.colour = colour == "white" ? 1 : colour == "black" ? 0 : 3 + std::random_device{}() % 2;
  challenge.highestRating = 9999;
  challenge.challenger = qvlGetData()->own.info.nick;
  gChallenges.challenged = user->id;
  std::printf("sent %d\n", static_cast<int>(qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge)), nick.c_str())));
}

// "accept" / "decline" the last challenge received.
void AnswerChallenge(bool accept) {
  const _USERDATA* challenger = qvlulGetUserRecFromID(gChallenges.challenger);
  if (challenger == nullptr) {
    std::printf("sent -1\n");
    return;
  }
  const _CHALLSTATE challenge = gChallenges.received;
  gChallenges.challenger = 0;
  const std::vector<uint8_t> body = accept ? qvlmpChallengeBody(challenge) : qvlmpDeclineBody(0, challenge);
  const uint32_t type = accept ? 4u : static_cast<uint32_t>(kMsgChallengeDeclined);
  std::printf("sent %d\n", static_cast<int>(qvlmpSendMsgToNick(qvlmpBuildMessage(type, body), challenger->info.nick.data())));
  if (accept) StartGame(GameOf(challenge, qvlGetData()->loginName));
}

// The first session found is joined; later reports are not looked at.
void JoinFoundSession(HWND owner, const MPG_HDR* block) {
  if (gJoining || block->size < kMpgSessionFoundSize) return;
  gJoining = true;
  GUID session{};
  std::memcpy(&session, MPG_Data(block), sizeof session);
  const HRESULT result = qvlLogin(owner, kQvlOwnerMessage, &session, FALSE, nullptr, gPassword.c_str(), 0);
  if (result != 0) {
    std::printf("join-failed 0x%08X\n", static_cast<unsigned>(result));
    PostQuitMessage(1);
  }
}

void PrintUsers() {
  std::string line = "users";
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
  std::getline(words >> std::ws, text);
  std::vector<uint32_t> ids;
  const QVLDATA* data = qvlGetData();
  if (to == "*" && data->users != nullptr) {
    for (const _USERDATA* user : data->users->Entries()) {
      if (user->id != data->own.id) ids.push_back(user->id);
    }
  } else if (to != "-") {
    std::istringstream nicks(to);
    for (std::string nick; std::getline(nicks, nick, ',');) {
      if (const _USERDATA* user = qvlulGetUserRecFromNick(nick.c_str())) ids.push_back(user->id);
    }
  }
  std::vector<uint32_t> list{static_cast<uint32_t>(ids.size())};
  list.insert(list.end(), ids.begin(), ids.end());
  const HRESULT result = qvlmpSendChat(text.c_str(), reinterpret_cast<const MPG_RECIPIENTS*>(list.data()), kind);
  std::printf("sent %d\n", static_cast<int>(result));
}

// The tool's user keeps his lists in his own profile, not in the program's
// shared one.
void UseProfile(const std::string& profile) {
  QVLDATA* data = qvlGetData();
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
  qvlblEnum(qvlGetData()->buddyList, &CollectNick, &buddies);
  qvlilEnum(qvlGetData()->ignoreList, &CollectNick, &ignored);
  std::printf("%s\n%s\n", buddies.c_str(), ignored.c_str());
}

// "buddy add|del NICK", "ignore NICK" (toggles).
void ChangeLists(const std::string& command, std::istringstream& words) {
  std::string first, nick;
  words >> first;
  if (command == "ignore") {
    std::printf("ignore %d\n", qvlulChangeUserIgnored(first.c_str()));
  } else {
    words >> nick;
    INI_LIST* buddies = qvlGetData()->buddyList;
    if (first == "add") qvlblAdd(buddies, nick.c_str());
    if (first == "del") qvlblDelete(buddies, nick.c_str());
  }
  PrintLists();
}

void PrintingSink::ChallengeMessage(uint32_t type, const _CHALLSTATE& challenge, uint32_t sender, uint32_t reason) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  if (user == nullptr) return;
  if (type == kMsgChallenge) {
    gChallenges.received = challenge;
    gChallenges.challenger = sender;
    std::printf("challenged-by %s\n", user->info.nick.data());
    return;
  }
  // Answers count only from the challenged user, for the challenge sent.
  if (sender != gChallenges.challenged || challenge.game != gChallenges.sent.game) return;
  gChallenges.challenged = 0;
  if (type == kMsgChallengeDeclined) std::printf("declined %s %u\n", user->info.nick.data(), reason);
  if (type == 4) StartGame(GameOf(gChallenges.sent, user->info.nick.data()));
}

// The game commands; false when the line is none of them.
bool GameCommand(const std::string& command, std::istringstream& words) {
  std::string word;
  int result = 0;
  if (command == "challenge") {
    SendChallenge(words);
    return true;
  } else if (command == "accept" || command == "decline") {
    AnswerChallenge(command == "accept");
    return true;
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
    return false;
  }
  std::printf("%s-result %d\n", command.c_str(), result);
  return true;
}

}  // namespace

std::vector<uint8_t> BytesFromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

LRESULT OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQvlOwnerMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  if (block == nullptr) {
    if (wParam == kQvlFatalErrorNotice) gSink.FatalError();
    return 0;
  }
  if (block->kind == kMpgSessionFound) JoinFoundSession(window, block);
  if (qvlRecvMsg(wParam, block) != 0) GlobalFree(block);
  return 0;
}

bool StartClient(HWND owner, const ClientSettings& settings) {
  const bool host = settings.host;
  const std::string& address = settings.address;
  qvlSetEventSink(&gSink);
  gSink.answerYes = settings.answerYes;
  gSink.pgn = settings.pgn;
  InstallGameServices({settings.engine, settings.personalities, settings.personality});
  gPassword = settings.password;
  std::snprintf(gPlayers.user.name, sizeof gPlayers.user.name, "%s", settings.name.c_str());
  for (TimeClassRecord& record : gPlayers.user.classes) record.rating = record.bestRating = kQvlDefaultRating;
  gPlayers.iniFile = settings.profile;
  setPlayerServices(&gPlayers);
  const int status = qvlInit(owner, kQvlOwnerMessage, 0, settings.name.c_str(), settings.service ? 1 : 0);
  if (status != 0) {
    std::printf("init-failed %d\n", status);
    return false;
  }
  UseProfile(settings.profile);
  HRESULT result = qvlConnect(owner, kQvlOwnerMessage, kConnectTcpIp, host ? 1 : 0, host ? nullptr : address.c_str(),
                              nullptr, nullptr);
  if (result == 0 && host) {
    result = qvlLogin(owner, kQvlOwnerMessage, nullptr, TRUE, settings.session.c_str(), settings.password.c_str(), 0);
  }
  if (result != 0) {
    std::printf("connect-failed 0x%08X\n", static_cast<unsigned>(result));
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
  } else if (command == "send") {
    uint32_t type = 0;
    std::string hex;
    words >> type >> hex;
    const HRESULT result = qvlmpSendToSession(qvlmpBuildMessage(type, BytesFromHex(hex)));
    std::printf("sent %d\n", static_cast<int>(result));
  } else if (command == "buddy" || command == "ignore") {
    ChangeLists(command, words);
  } else if (command == "lists") {
    PrintLists();
  } else if (command == "stats") {
    std::string nick;
    if (words >> nick) {
      std::printf("sent %d\n", static_cast<int>(qvlmpSendNetUserDataReq(nick.c_str())));
    } else {
      std::printf("dropped %zu\n", qvlDroppedBlocks());
    }
  } else if (GameCommand(command, words)) {
  } else if (command == "quit") {
    qvlClose();
    PostQuitMessage(0);
  } else if (!command.empty()) {
    std::printf("unknown-command %s\n", command.c_str());
  }
}

}  // namespace onlinetool
