/*
 * Runs the challenge exchange on one shared gState, which holds the composed challenge, the
 * candidate players, the posted flag and the id of the user challenged directly. Functions change
 * gState and then ask the current view to redraw, so the logic also works with no window. Sending
 * validates first, then either announces the challenge through the user's own entry or messages
 * one player and remembers his id. An accept or decline is checked against that id before a game
 * starts or the user's state is restored. Switching to player mode rebuilds the list and
 * selection, so a player must be selected after the switch, not before.
 */
#include "online_challenges.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include "WinProfile.h"
#include "environment.h"
#include "event_sounds.h"
#include "online_chat_window.h"
#include "online_events.h"
#include "online_game_board.h"
#include "online_games.h"
#include "online_protocol.h"
#include "online_room_service.h"
#include "online_statistics.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "window_manager.h"
#include "player_services.h"
#include "settings.h"

namespace {

constexpr int kNoticeSeconds = 120;
constexpr int kChallengeSound = 12;
constexpr uint32_t kOnlineRoom = 7;
constexpr uint32_t kChangeState = 1;
constexpr uint32_t kChangePosted = 128;
constexpr uint32_t kChangePostRemoved = 0x100;
constexpr uint32_t kChallengeWithdrawn = 2;
constexpr uint32_t kGameAbort = 14;
constexpr UINT kMenuIgnoreChallenges = 40174;
// The stored default line must hold exactly this many comma-separated numbers; the parser and the
// formatter both depend on it and on the same field order.
constexpr std::size_t kDefaultFields = 10;

// Strings.
enum : UINT {
  kPlayerUnavailable = 1303,
  kMembersOnly = 1304,
  kPlayerNotListed = 1305,
  kResumeWhilePlaying = 1307,
  kResumeWhileWatching = 1308,
  kResumeWithoutMoves = 1309,
  kResumeOpponentAbsent = 1310,
  kResumeOpponentBusy = 1311,
  kChallengedUserLeft = 1312,
  kNoPlayerSelected = 1313,
  kNoSuchPlayer = 1314,
  kRatedToNonMember = 1315,
  kPlayerNotAvailable = 1316,
  kRangeRefused = 1320,
  kMinutesRefused = 1321,
  kSecondValueRefused = 1322,
  kAcceptorGone = 1323,
  kGameStarted = 1324,
  kGameNotStarted = 1325,
  kDeclinedOther = 1326,
  kResumptionDeclined = 1338,
};

// Pairs one exact reason value with its message. The lookup compares for equality, so a sum such
// as 2 + 4 = 6 matches no row and gets the general text.
struct DeclineText {
  uint32_t reason;
  UINT string;
};
constexpr DeclineText kDeclineTexts[] = {
    {0, 1328},   {2, 1329},   {4, 1330},    {8, 1331},    {16, 1332},   {32, 1333},
    {64, 1334},  {256, 1327}, {512, 1335},  {1024, 1336}, {2048, 1337},
};

ChallengeWindowState gState;
// Serves whenever no window has registered a view, so View() can be called without a null check.
ChallengeWindowView gHeadlessView;
ChallengeWindowView* gView = &gHeadlessView;
std::mt19937 gRandom(std::random_device{}());

QVLDATA* Data() { return qvlGetData(); }
// The session data is dereferenced unchecked, so it must exist before anything that reads the
// user's entry is called.
_USERDATA& Own() { return Data()->own; }
ChallengeWindowView& View() { return *gView; }

std::string Formatted(UINT id, const char* nick) {
  // The resource string itself is the format and the nick its one argument, so a string used here
  // may hold at most one %s and no other conversion. Longer text is cut to the buffer.
  char text[1200];
  std::snprintf(text, sizeof text, qvlString(id), nick != nullptr ? nick : "");
  return text;
}

void Notice(UINT id, const char* nick = nullptr) {
  qvlShowModelessBox(id, Formatted(id, nick).c_str(), kNoticeSeconds);
}

// The user's own state, recorded in his entry (and sent when asked).
void SetOwnState(uint32_t state, bool announce) {
  Own().info.state = state;
  qvlmpSendUserDataChange(kChangeState, announce);
}

// Decides who appears in the list, not who may be challenged: a watching user is listed, yet
// RefusalFor turns down a fresh challenge to him.
bool Qualifies(const _USERDATA& user) {
  return user.id != Own().id && (user.info.state == kUserAvailable || user.info.state == kUserWatching);
}

// The pointer belongs to gState.players and dies when the list is refilled; copy the text before
// calling anything that may refill it.
const char* SelectedNick() {
  if (gState.selected < 0 || gState.selected >= static_cast<int>(gState.players.size())) return nullptr;
  return gState.players[static_cast<std::size_t>(gState.selected)].c_str();
}

// A nick is listed once, and the first one into an empty list becomes the selection; later ones
// leave the selection alone.
void AddPlayer(const std::string& nick) {
  if (std::find(gState.players.begin(), gState.players.end(), nick) != gState.players.end()) return;
  gState.players.push_back(nick);
  if (gState.players.size() == 1) gState.selected = 0;
}

// Removing a listed nick moves the selection to the first player, even if another was selected:
// with A, B, C and C selected, removing B selects A.
void RemovePlayer(const std::string& nick) {
  const auto found = std::find(gState.players.begin(), gState.players.end(), nick);
  if (found == gState.players.end()) return;
  gState.players.erase(found);
  gState.selected = gState.players.empty() ? -1 : 0;
}

bool NewGuid(GuidBytes& guid) {
  GUID id{};
  if (!GetNewGuid(&id)) return false;
  std::memcpy(guid.data(), &id, guid.size());
  return true;
}

// The recipient is looked up by id, and nothing is sent if he has already left the user list.
void SendChallengeMessage(uint32_t type, const _CHALLSTATE& challenge, uint32_t id) {
  if (const _USERDATA* user = qvlulGetUserRecFromID(id)) {
    qvlmpSendMsgToNick(qvlmpBuildMessage(type, qvlmpChallengeBody(challenge)), user->info.nick.data());
  }
}

// The game of an answered challenge, as this copy writes it.
_GAMESTATE GameOf(const _CHALLSTATE& challenge) {
  // White and black stay unset here; qvlcdChallengeAccept fills them in once it has found the
  // opponent's entry.
  _GAMESTATE game;
  game.game = challenge.game;
  game.flags = challenge.flags;
  game.firstTime = challenge.firstTime;
  game.secondTime = challenge.secondTime;
  game.writer = NickFromName(Data()->loginName);
  return game;
}

void SendGameAbort(const _GAMESTATE& game, uint32_t id) {
  qvlmpSendToPlayer(id, qvlmpBuildMessage(kGameAbort, qvlmpGameStateBody(game)));
}

// The outstanding challenge is forgotten; the user is available again.
void ForgetOutstanding() {
  // This changes the bookkeeping alone. The state in the user's entry stays as it was, so a caller
  // that wants another one must set it with SetOwnState.
  gState.challengedUser = 0;
  gState.challenge.flags &= ~kChallResumption;
  gState.sentCopy.flags &= ~kChallResumption;
}

void WithdrawOutstanding() {
  // The message must go first, because clearing challengedUser loses the address it is sent to.
  SendChallengeMessage(kChallengeWithdrawn, gState.challenge, gState.challengedUser);
  gState.challengedUser = 0;
  gState.challenge.flags &= ~kChallResumption;
  SetOwnState(inetroom_GetDefState(), false);
  qvlcdRefillPlayers();
}

void ForgetStoredGame(const GuidBytes& game) {
  // A game is held both in the stored game data and in the room's live games, and both copies have
  // to go.
  qvlndGameDel(Data(), &game);
  qvlRoom().DeleteLiveGame(game);
}

// The opponent's refusal of a rated resumption counts as his resignation.
void CountRefusedResumption(const _CHALLSTATE& challenge, const _USERDATA* opponent) {
  // The colour field is seen from the challenger, who is this user, and a colour drawn by lot
  // counts like a chosen one.
  const bool white = challenge.colour == kChallChallengerWhite || challenge.colour == kChallDrawnWhite;
  const int result = boardStatusResult(white ? kQvlBlackResigned : kQvlWhiteResigned, white);
  const uint32_t ratingClass = qvludGetGameClass(challenge.flags, challenge.firstTime, challenge.secondTime);
  const RatingRecord mine = Own().info.ratings[ratingClass];
  // If the opponent has already left the list, he is rated as a player with no games and the
  // default rating.
  RatingRecord his{0, kQvlDefaultRating};
  if (opponent != nullptr) his = opponent->info.ratings[ratingClass];
  const uint32_t rating = boardNewRating(mine.rating, his.rating, mine.games, his.games, result);
  qvludUpdateGameRecord(ratingClass, rating, result, white, his.rating);
  // The stored game goes once it has been scored, so it is not left to be resumed and scored
  // again.
  ForgetStoredGame(challenge.game);
}

// Why a named player cannot be sent the challenge (a string), else 0.
UINT RefusalFor(const _USERDATA* user, const _CHALLSTATE& challenge) {
  // The null test comes first because the later ones read the entry. A resumption is allowed in
  // states up to and including kUserNotAccepting, while a fresh challenge needs the player to be
  // exactly available.
  if (user == nullptr) return kNoSuchPlayer;
  if ((challenge.flags & kGameRated) != 0 && user->info.member == 0) return kRatedToNonMember;
  const bool resumption = (challenge.flags & kChallResumption) != 0;
  if (resumption && user->info.state > kUserNotAccepting) return kPlayerUnavailable;
  if (!resumption && user->info.state != kUserAvailable) return kPlayerNotAvailable;
  return 0;
}

void PostChallenge() {
  // The entry receives the challenge before the change is announced, since others read a posted
  // challenge from the poster's entry.
  Own().info.challenge = gState.challenge;
  qvlmpSendUserDataChange(kChangePosted, true);
  gState.posted = true;
  View().ShowButtons();
}

// The opponent of a stored game: whichever player is not the user.
const NickText& OpponentIn(const _GAMESTATE& game) {
  // White is also the answer when the login name matches neither player.
  return SameText(game.white, Data()->loginName) ? game.black : game.white;
}

UINT ResumeRefusal(const _NETGAME& game) {
  // The user's own state is tested before the opponent's, so the notice names the obstacle on his
  // side first.
  if (Own().info.state == kUserPlaying) return kResumeWhilePlaying;
  if (Own().info.state == kUserWatching) return kResumeWhileWatching;
  if (game.moves.empty()) return kResumeWithoutMoves;
  const _USERDATA* opponent = qvlulGetUserRecFromNick(OpponentIn(game.head.game).data());
  if (opponent == nullptr) return kResumeOpponentAbsent;
  if (opponent->info.state > kUserNotAccepting) return kResumeOpponentBusy;
  return 0;
}

// A challenge accepted by its challenged user starts the game; a resumed
// one sends its stored moves to the opponent.
bool StartAcceptedGame(const _GAMESTATE& game, const _USERDATA& opponent) {
  // The moves are copied because the resume record is dropped further down. A fresh game has no
  // use for them and starts from an empty list.
  const std::vector<_NETMOVE> moves = gState.resumeRecord ? gState.resumeRecord->moves : std::vector<_NETMOVE>{};
  // Zero means the game did not start. The user's state is then restored and announced, and the
  // opponent is told to abort, so that he does not wait in a game that has no other side.
  if (inetroomStartNetGame(game, moves) == 0) {
    Notice(kGameNotStarted, opponent.info.nick.data());
    SetOwnState(inetroom_GetDefState(), true);
    SendGameAbort(game, opponent.id);
    return false;
  }
  if ((game.flags & kChallResumption) != 0) {
    if (!gState.resumeRecord) {
      SendGameAbort(game, opponent.id);
      return false;
    }
    // The opponent gets the moves before the record and the stored game are deleted.
    qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgGameMoves, qvlmpGameMovesBody(game.game, moves)),
                       opponent.info.nick.data());
    gState.resumeRecord.reset();
    ForgetStoredGame(game.game);
  }
  Notice(kGameStarted, opponent.info.nick.data());
  qvlChallengeSound();
  return true;
}

// The whole text must be one decimal number that fits 32 bits: an empty field, "-1", " 5", "5x"
// and 4294967296 all fail.
bool ParseField(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  return error == std::errc() && end == text.data() + text.size();
}

std::string RoomSection() {
  // The preset name remains in force if settingsGetRoomName writes nothing into the buffer.
  char section[64] = "onlineroom";
  settingsGetRoomName(section, kOnlineRoom);
  return section;
}

// A challenge as the window's controls leave it: a rated game's fallen
// flag loses and it has no takebacks; a game without a clock is neither
// rated nor lost on time.
void Normalise(_CHALLSTATE& c) {
  // The order matters: a rated challenge without a clock loses its rating here, so the next line
  // does not apply and takebacks keep their setting.
  if ((c.flags & kGameTimeKindMask) == kTimeNone) c.flags &= ~(kGameFlagFallEnds | kGameRated);
  if ((c.flags & kGameRated) != 0) c.flags = (c.flags | kGameFlagFallEnds) & ~kGameTakebacksAllowed;
}

void ApplySettings(const DefaultChallenge& settings) {
  gState.postMode = settings.postMode;
  gState.autoPost = settings.autoPost;
  gState.ignoreAll = settings.ignoreAll;
  gState.acceptOther = settings.acceptOther;
  gState.challenge = settings.challenge;
}

std::string ChangeText(uint32_t rating, uint32_t next) {
  // The subtraction is done in signed 64 bits because unsigned ratings would wrap on a loss: 1500
  // to 1488 gives "-12", and no change gives "+0".
  const int64_t change = static_cast<int64_t>(next) - static_cast<int64_t>(rating);
  char text[24];
  std::snprintf(text, sizeof text, "%c%lld", change >= 0 ? '+' : '-', static_cast<long long>(change < 0 ? -change : change));
  return text;
}

}  // namespace

ChallengeWindowState& qvlcdState() { return gState; }

// The view is kept as a bare pointer and is not owned, so pass null before destroying it; null
// brings back the headless view.
void qvlcdSetView(ChallengeWindowView* view) { gView = view != nullptr ? view : &gHeadlessView; }

// Nothing is sent from here: a posted or outstanding challenge is merely forgotten on this side.
void qvlcdReset() {
  gState = ChallengeWindowState{};
  gState.challenge = qvlcdBuiltInChallenge();
}

_CHALLSTATE qvlcdBuiltInChallenge() {
  _CHALLSTATE challenge;
  // The flag-fall bit that goes with a rated game is absent here; Normalise adds it when
  // qvlcdLoadSettings gets that far.
  challenge.flags = kTimeMinutesPlusIncrement | kGameRated | kGameViewersAllowed;
  challenge.firstTime = 5;
  challenge.secondTime = 3;
  challenge.colour = kChallRandom;
  challenge.lowestRating = 1;
  challenge.highestRating = kChallMaxRating;
  return challenge;
}

// Parsing is all or nothing. One bad field, a trailing comma or a wrong count gives nullopt, so a
// damaged line never yields half-applied settings.
std::optional<DefaultChallenge> qvlcdParseDefaultChallenge(const std::string& line) {
  std::vector<uint32_t> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    uint32_t value = 0;
    if (!ParseField(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value)) {
      return std::nullopt;
    }
    fields.push_back(value);
    // Reading stops at an eleventh field, which is enough for the count test below to reject the
    // line.
    if (comma == std::string::npos || fields.size() > kDefaultFields) break;
    start = comma + 1;
  }
  if (fields.size() != kDefaultFields) return std::nullopt;
  DefaultChallenge settings;
  settings.postMode = fields[0] != 0;
  settings.autoPost = fields[1] != 0;
  settings.ignoreAll = fields[2] != 0;
  settings.acceptOther = fields[3] != 0;
  settings.challenge.flags = fields[4] & 0xFFFF;
  settings.challenge.firstTime = fields[5];
  settings.challenge.secondTime = fields[6];
  settings.challenge.colour = fields[7] & 0xFF;
  settings.challenge.lowestRating = fields[8];
  settings.challenge.highestRating = fields[9];
  return settings;
}

std::string qvlcdFormatDefaultChallenge(const DefaultChallenge& s) {
  char line[128];
  const _CHALLSTATE& c = s.challenge;
  // The field order must match qvlcdParseDefaultChallenge. Four one-digit switches, six numbers of
  // up to ten digits and nine commas make at most 73 characters, so the buffer suffices.
  std::snprintf(line, sizeof line, "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u", s.postMode ? 1u : 0u, s.autoPost ? 1u : 0u,
                s.ignoreAll ? 1u : 0u, s.acceptOther ? 1u : 0u, c.flags, c.firstTime, c.secondTime, c.colour,
                c.lowestRating, c.highestRating);
  return line;
}

std::string qvlcdProfile() {
  // The player's own file takes precedence over the general profile. An empty result makes loading
  // keep the built-in values and saving do nothing.
  const std::string user = playerServices().userIniFile();
  if (!user.empty()) return user;
  const char* profile = envGetPrivateProfile();
  return profile != nullptr ? profile : "";
}

void qvlcdLoadSettings(const char* profile) {
  // The reset precedes the profile test, so the built-in challenge is in place even without a
  // profile.
  qvlcdReset();
  if (profile == nullptr || profile[0] == '\0') return;
  char line[256] = "";
  GetPrivateProfileStringA(RoomSection().c_str(), kDefaultChallengeKey, "", line, sizeof line, profile);
  if (const std::optional<DefaultChallenge> stored = qvlcdParseDefaultChallenge(line)) {
    ApplySettings(*stored);
  } else {
    // A missing or unreadable line is replaced with the built-in settings, so the next load finds
    // a valid one.
    qvlcdSaveSettings(profile);
  }
  Normalise(gState.challenge);
  View().ShowChallenge();
  View().ShowOptions();
  View().ShowMode();
}

void qvlcdSaveSettings(const char* profile) {
  if (profile == nullptr || profile[0] == '\0') return;
  DefaultChallenge settings{gState.postMode, gState.autoPost, gState.ignoreAll, gState.acceptOther, gState.challenge};
  settings.challenge.matchesPosted = 0;
  WritePrivateProfileStringA(RoomSection().c_str(), kDefaultChallengeKey, qvlcdFormatDefaultChallenge(settings).c_str(),
                             profile);
}

UINT qvlcdValidationError(const _CHALLSTATE& challenge, bool postMode) {
  // The rating range matters for a posted challenge alone, and equal bounds are refused too: 1500
  // to 1500 fails.
  if (postMode && challenge.highestRating <= challenge.lowestRating) return kRangeRefused;
  const uint32_t kind = challenge.flags & kGameTimeKindMask;
  // Without a clock both time fields are meaningless, so leftover values in them must not block
  // the challenge.
  if (kind == kTimeNone) return 0;
  if (challenge.firstTime < 1 || challenge.firstTime > kChallMaxTime) return kMinutesRefused;
  // An increment may be zero, so 5 minutes plus 0 passes, whereas the moves-in-minutes kind below
  // needs at least one move.
  if (kind == kTimeMinutesPlusIncrement && challenge.secondTime > kChallMaxTime) return kSecondValueRefused;
  if (kind == kTimeMovesInMinutes && (challenge.secondTime < 1 || challenge.secondTime > kChallMaxTime)) {
    return kSecondValueRefused;
  }
  return 0;
}

std::array<std::string, 3> qvlRatingChangeTexts(const _USERDATA* me, const _USERDATA* opponent,
                                                const _CHALLSTATE& c) {
  std::array<std::string, 3> texts{"****", "****", "****"};
  // The asterisks stand whenever no rating can change: a player is unknown, the game is unrated or
  // either side is not a member.
  if (me == nullptr || opponent == nullptr || (c.flags & kGameRated) == 0) return texts;
  if (me->info.member == 0 || opponent->info.member == 0) return texts;
  const uint32_t ratingClass = qvludGetGameClass(c.flags, c.firstTime, c.secondTime);
  const RatingRecord mine = me->info.ratings[ratingClass];
  const RatingRecord his = opponent->info.ratings[ratingClass];
  // Win, loss, draw.
  constexpr int kResults[] = {kQvlWin, kQvlLoss, kQvlDraw};
  // The results array and the returned texts share their order, so changing one means changing the
  // other and the callers.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = ChangeText(mine.rating, boardNewRating(mine.rating, his.rating, mine.games, his.games, kResults[i]));
  }
  return texts;
}

std::array<std::string, 3> qvlcdRatingPreview() {
  if (gState.postMode) return {"****", "****", "****"};
  const char* nick = SelectedNick();
  return qvlRatingChangeTexts(qvlulGetUserRecFromID(Own().id), nick != nullptr ? qvlulGetUserRecFromNick(nick) : nullptr,
                              gState.challenge);
}

void qvlcdSetPostMode(bool post) {
  gState.postMode = post;
  // The refill selects the first listed player, which overwrites any earlier choice.
  if (!post) qvlcdRefillPlayers();
  View().ShowMode();
  View().ShowPreview();
  View().ShowButtons();
}

void qvlcdSelectPlayer(const char* nick) {
  const auto found = nick != nullptr ? std::find(gState.players.begin(), gState.players.end(), nick) : gState.players.end();
  // A null or unlisted nick clears the selection instead of keeping the old one; callers test
  // SelectedNick() afterwards to detect this.
  gState.selected = found == gState.players.end() ? -1 : static_cast<int>(found - gState.players.begin());
  View().ShowPlayers();
  View().ShowPreview();
}

void qvlcdSetRated(bool rated) {
  _CHALLSTATE& c = gState.challenge;
  if (rated) {
    // A rated game needs a clock, so rating one without a clock switches it to minutes per game.
    // qvlcdSetTimeKind resolves the same conflict the other way: the latest choice wins.
    if ((c.flags & kGameTimeKindMask) == kTimeNone) c.flags |= kTimeMinutesPerGame;
    c.flags = (c.flags | kGameFlagFallEnds | kGameRated) & ~kGameTakebacksAllowed;
  } else {
    c.flags &= ~kGameRated;
  }
  View().ShowChallenge();
  View().ShowPreview();
}

void qvlcdSetTimeKind(uint32_t kind) {
  _CHALLSTATE& c = gState.challenge;
  // The kind is merged in unmasked, so it must lie within kGameTimeKindMask or it would alter
  // other flags.
  c.flags = (c.flags & ~kGameTimeKindMask) | kind;
  if (kind == kTimeNone) c.flags &= ~(kGameFlagFallEnds | kGameRated);
  View().ShowChallenge();
  View().ShowPreview();
}

void qvlcdSetAutoPost(bool on) {
  gState.autoPost = on;
  // Posting automatically and ignoring all challenges exclude each other. The toggle switches
  // ignoring off, leaves autoPost set and redraws the options itself, hence the early return.
  if (on && gState.ignoreAll) {
    qvlcdToggleIgnoreChallenges();
    return;
  }
  View().ShowOptions();
}

void qvlcdToggleIgnoreChallenges() {
  gState.ignoreAll = !gState.ignoreAll;
  if (gState.ignoreAll) {
    qvlcdRemovePostedChallenge();
    // Only an available user becomes not accepting; one who is playing or watching keeps that
    // state, and the reverse step likewise touches no other state.
    if (Own().info.state == kUserAvailable) SetOwnState(kUserNotAccepting, true);
    gState.autoPost = false;
  } else if (Own().info.state == kUserNotAccepting) {
    SetOwnState(kUserAvailable, true);
  }
  qvlRoom().CheckMenuItem(kMenuIgnoreChallenges, gState.ignoreAll);
  View().ShowOptions();
  // The chat window shows the same option and has to be kept in step.
  qvlChatDlg_SetIgnoreChallenges(mwGetWindow(chatdlg::kManagedId), gState.ignoreAll);
}

void qvlcdRefillPlayers() {
  gState.players.clear();
  gState.selected = -1;
  if (const OnlineUserList* users = Data()->users) {
    for (const _USERDATA* user : users->Entries()) {
      if (Qualifies(*user)) AddPlayer(user->info.nick.data());
    }
  }
  View().ShowPlayers();
  View().ShowPreview();
}

bool qvlcdSendDisabled() {
  // Each mode has its own lock: with a challenge posted and nobody challenged directly, sending is
  // disabled in post mode but enabled in player mode.
  return (gState.postMode && gState.posted) || (!gState.postMode && gState.challengedUser != 0);
}

void qvlcdSendButton() {
  // Each press gives the challenge a new game id. Resuming and answering a post call
  // qvlcdSendChallenge directly, because they must keep the id they already carry.
  NewGuid(gState.challenge.game);
  gState.sentCopy = gState.challenge;
  qvlcdSendChallenge(false);
}

void qvlcdSendChallenge(bool automatic) {
  const uint32_t state = Own().info.state;
  if (state != kUserAvailable && state != kUserNotAccepting) return;
  // A user who accepts no challenges may still challenge one player, but not post for everybody.
  if (gState.postMode && state == kUserNotAccepting) return;
  if (const UINT error = qvlcdValidationError(gState.challenge, gState.postMode)) return Notice(error);
  gState.challenge.challenger = NickFromName(Data()->loginName);
  if (gState.postMode) return PostChallenge();
  const char* nick = SelectedNick();
  if (nick == nullptr) {
    // An automatic attempt ends quietly, as the user did not ask for it at this moment.
    if (!automatic) Notice(kNoPlayerSelected);
    return;
  }
  // The copy is needed because a refusal refills the list that nick points into, and the notice
  // and message use the name later.
  const std::string chosen = nick;
  const _USERDATA* user = qvlulGetUserRecFromNick(chosen.c_str());
  if (const UINT refusal = RefusalFor(user, gState.challenge)) {
    Notice(refusal, chosen.c_str());
    qvlcdRefillPlayers();
    return;
  }
  // Values up to kChallChallengerWhite are explicit choices. Anything above is settled by lot
  // before the message is built, so both sides work with the same colours.
  if (gState.challenge.colour > kChallChallengerWhite) {
    gState.challenge.colour = gRandom() % 2 == 1 ? kChallDrawnWhite : kChallDrawnBlack;
  }
  qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(gState.challenge)), chosen.c_str());
  // Later answers are matched against this id, and while it is set sending in player mode stays
  // disabled.
  gState.challengedUser = user->id;
  SetOwnState(kUserChallenging, false);
  View().ShowChallenge();
  View().ShowButtons();
}

void qvlcdRemoveChallenge() {
  // A posted challenge goes first: if a direct one is outstanding as well, it takes a second call
  // to withdraw that.
  if (gState.posted) {
    qvlmpSendUserDataChange(kChangePostRemoved, true);
    Own().info.challenge = {};
    gState.posted = false;
  } else if (gState.challengedUser != 0) {
    WithdrawOutstanding();
  }
  View().ShowButtons();
}

void qvlcdRemovePostedChallenge() {
  // Unlike qvlcdRemoveChallenge, this sends the removal even if nothing is posted, and it leaves a
  // direct challenge alone.
  qvlmpSendUserDataChange(kChangePostRemoved, true);
  gState.posted = false;
  Own().info.challenge = {};
  View().ShowButtons();
}

void qvlcdAutoPostChallenge() {
  if (!gState.autoPost || gState.posted) return;
  NewGuid(gState.challenge.game);
  qvlcdSendChallenge(true);
}

bool qvlcdClose() {
  if (gState.autoPost) {
    // With automatic posting on, a challenge that would be refused is reported now and the result
    // is false, while the user can still correct it.
    if (const UINT error = qvlcdValidationError(gState.challenge, gState.postMode)) {
      Notice(error);
      return false;
    }
    if (Own().info.state == kUserAvailable) qvlcdAutoPostChallenge();
  }
  return true;
}

void qvlcdChallengePlayer(const char* nick) {
  qvlcdSetPostMode(false);
  qvlcdSelectPlayer(nick);
  if (SelectedNick() == nullptr || qvlulGetUserRecFromNick(nick) == nullptr) return Notice(kPlayerUnavailable, nick);
  // A flag left from an earlier resumption would make this a resumption too, with its looser state
  // test in RefusalFor.
  gState.challenge.flags &= ~kChallResumption;
  View().ShowWindow();
}

void qvlcdAcceptPostedChallenge(const char* nick) {
  qvlcdSetPostMode(false);
  qvlcdSelectPlayer(nick);
  if (SelectedNick() == nullptr) return Notice(kPlayerNotListed, nick);
  const _USERDATA* poster = qvlulGetUserRecFromNick(nick);
  if (poster == nullptr) return Notice(kPlayerNotListed, nick);
  if ((poster->info.challenge.flags & kGameRated) != 0 && Own().info.member == 0) return;
  _CHALLSTATE challenge = poster->info.challenge;
  // The poster's colour is seen from his side, while this user now becomes the challenger, so an
  // explicit choice is swapped. Other values pass unchanged and are drawn by lot when sent.
  if (challenge.colour <= kChallChallengerWhite) challenge.colour ^= 1;
  challenge.flags &= ~kChallResumption;
  gState.challenge = challenge;
  View().ShowChallenge();
  qvlcdSendChallenge(false);
}

void qvlcdResumeGame(const _NETGAME& game) {
  if (Own().info.member == 0) return Notice(kMembersOnly);
  if (const UINT refusal = ResumeRefusal(game)) return Notice(refusal, OpponentIn(game.head.game).data());
  // The name is copied and the mode switched first, because the switch rebuilds the list that the
  // next two calls rely on.
  const std::string opponent = OpponentIn(game.head.game).data();
  qvlcdSetPostMode(false);
  // The refill leaves out a player who is not accepting challenges, but ResumeRefusal lets him
  // through, so he is added here; a duplicate is ignored.
  AddPlayer(opponent);
  qvlcdSelectPlayer(opponent.c_str());
  if (SelectedNick() == nullptr) return Notice(kPlayerNotListed, opponent.c_str());
  // The moves are kept until the opponent accepts, when StartAcceptedGame needs them.
  gState.resumeRecord = game;
  _CHALLSTATE& c = gState.challenge;
  c = _CHALLSTATE{};
  c.challenger = NickFromName(Data()->loginName);
  c.colour = SameText(game.head.game.white, Data()->loginName) ? kChallChallengerWhite : kChallChallengerBlack;
  // Keeping the stored game's id lets the answer, and the later deletion, find that same game.
  c.game = game.head.game.game;
  c.flags = game.head.game.flags | kChallResumption;
  c.firstTime = game.head.game.firstTime;
  c.secondTime = game.head.game.secondTime;
  c.highestRating = kChallMaxRating;
  gState.sentCopy = c;
  View().ShowChallenge();
  qvlcdSendChallenge(false);
}

void qvlcdChallengeAccept(QVLDATA* /*data*/, const _CHALLSTATE& challenge, uint32_t sender) {
  _GAMESTATE game = GameOf(challenge);
  // Both the sender and the game must match the outstanding challenge. After a withdrawal
  // challengedUser is 0, so a late acceptance ends here and the sender is told to abort.
  if (sender != gState.challengedUser || challenge.game != gState.challenge.game) {
    SendGameAbort(game, sender);
    return;
  }
  const _USERDATA* opponent = qvlulGetUserRecFromID(sender);
  if (opponent == nullptr) {
    ForgetOutstanding();
    View().ShowButtons();
    qvlChallengeSound();
    Notice(kAcceptorGone);
    qvlcdRefillPlayers();
    return;
  }
  const bool meWhite = challenge.colour == kChallChallengerWhite || challenge.colour == kChallDrawnWhite;
  const NickText me = NickFromName(Data()->loginName);
  game.white = meWhite ? me : opponent->info.nick;
  game.black = meWhite ? opponent->info.nick : me;
  // The user may have begun something else since sending the challenge, in which case the
  // acceptance is turned down.
  if (Own().info.state != kUserAvailable && Own().info.state != kUserChallenging) {
    SendGameAbort(game, sender);
    return;
  }
  // The copy keeps the opponent's data usable even if his list entry changes while the game
  // starts.
  const _USERDATA accepted = *opponent;
  StartAcceptedGame(game, accepted);
  ForgetOutstanding();
  qvlcdRefillPlayers();
  View().ShowButtons();
}

UINT qvlcdDeclineString(uint32_t reason) {
  for (const DeclineText& text : kDeclineTexts) {
    if (text.reason == reason) return text.string;
  }
  return kDeclinedOther;
}

void qvlcdChallengeDecline(QVLDATA* /*data*/, const _CHALLSTATE& challenge, uint32_t sender, uint32_t reason) {
  // Zero means nobody is challenged, so a sender of 0 must not count as a match.
  if (sender == 0 || sender != gState.challengedUser) return;
  qvlChallengeSound();
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  const std::string nick = user != nullptr ? user->info.nick.data() : "";
  UINT text = user != nullptr ? qvlcdDeclineString(reason) : kAcceptorGone;
  // Reasons 0 and 256 and those missing from the table count against the opponent; a listed one
  // such as 2 or 64 merely ends the attempt.
  const bool countsAsResignation = reason == 0 || reason == 256 || qvlcdDeclineString(reason) == kDeclinedOther;
  const uint32_t rated = kChallResumption | kGameRated;
  // The flags come from the challenge kept here, not from the reply, and both bits must be set for
  // the refusal to affect ratings.
  if ((gState.challenge.flags & rated) == rated && countsAsResignation && challenge.game == gState.challenge.game) {
    CountRefusedResumption(gState.challenge, user);
    text = kResumptionDeclined;
  }
  qvlEvents().ChallengeDeclined(nick.c_str(), reason);
  Notice(text, nick.c_str());
  SetOwnState(gState.ignoreAll ? kUserNotAccepting : kUserAvailable, false);
  qvlcdRefillPlayers();
  ForgetOutstanding();
  View().ShowButtons();
}

void qvlcdUserListChanged(uint32_t kind, const _USERDATA& entry) {
  // The name is copied up front because the branches below may refill the player list and show
  // notices before they use it.
  const std::string nick = entry.info.nick.data();
  switch (kind) {
    case kQvlUserAdded:
    case 32:
      if (Qualifies(entry)) AddPlayer(nick);
      break;
    case kChangeState:
      // Removing before testing drops a player who no longer qualifies. One who still does moves
      // to the end of the list, and the selection returns to the first.
      RemovePlayer(nick);
      if (Qualifies(entry)) AddPlayer(nick);
      break;
    case 16:
      RemovePlayer(nick);
      break;
    case kQvlUserRemoving:
      // When the session itself ends, every user goes: nothing to tell.
      if (entry.id != 0 && entry.id == gState.challengedUser && Data()->transport != nullptr) {
        WithdrawOutstanding();
        Notice(kChallengedUserLeft, nick.c_str());
      }
      // This follows the withdrawal because that refills the list from the user entries, which may
      // still include the one who is leaving.
      RemovePlayer(nick);
      break;
    default:
      return;
  }
  View().ShowPlayers();
  View().ShowPreview();
  View().ShowButtons();
}

void qvlChallengeSound() {
  // The event handler is told in every case; the second call depends on the user's sound option.
  qvlEvents().Sound(kChallengeSound);
  if (envGetSound_UseChallengeSound() != 0) eventSound(kChallengeSound);
}
