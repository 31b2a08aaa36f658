/*
 * Runs an online game on this client from start to end. inetroomStartNetGame copies the game state
 * into the user's own entry in QVLDATA, decides whether he plays or watches, builds the record and
 * replays the moves. inetroomRcvGameMessage then hands the peers' messages to their handlers, and
 * endings go through inetroomEndNetGame. The shared state is that entry and the room's game, which
 * InGame tests together. Messages that carry the own game must go out before the ending clears it.
 * Stored games are saved, examined and resumed here too.
 */
#include "online_games.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "WinDialogs.h"
#include "online_challenges.h"
#include "online_events.h"
#include "online_game_board.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "online_room_service.h"
#include "online_statistics.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "worker_threads.h"
#include "window_manager.h"

namespace {

constexpr UINT kGameChangedMessage = 0x8103;
constexpr uint32_t kStartSideWhite = 0x10;
constexpr uint32_t kChangeGame = 16;
constexpr uint32_t kChangePlayingEnded = 32;
constexpr uint32_t kChangeWatchingEnded = 0x1000;
constexpr int kNoticeSeconds = 120;

// Message types of the game.
enum : uint32_t {
  kTakebackRequest = 6,
  kTakebackDecline = 7,
  kTakebackAccept = 8,
  kResign = 9,
  kForfeit = 10,
  kTimeElapsed = 12,
  kAbort = 14,
  kDrawOffer = 16,
  kDrawAccept = 18,
  kViewRequest = 19,
  kViewDeny = 20,
  kAdjournRequest = 33,
  kAdjournDecline = 34,
  kAdjournAccept = 35,
};

// Strings.
enum : UINT {
  kWhiteTimeOutString = 9,
  kBlackTimeOutString = 62,
  kReplaceGameQuestion = 120,
  kDrawOfferQuestion = 706,
  kBuddyOfferQuestion = 1406,
  kTakebackQuestion = 1407,
  kTakebackDeclined = 1408,
  kViewRefused = 1409,
  kIllegalReplay = 1410,
  kSaveFailed = 1416,
  kStoredGameNoMemory = 1417,
  kStoredGameNotRead = 1418,
  kAdjournQuestion = 1419,
  kAdjournDeclined = 1420,
};

// The opponent of the last game played, for the buddy offer.
NickText gLastOpponent{};
// The game we asked to watch, and whether the other player was asked too.
GuidBytes gViewAsked{};
// Set once the second player was asked, so two refusals end the matter instead of passing the
// request back and forth. inetroom_OnViewGame resets it for each new request.
bool gViewRetried = false;

QVLDATA* Data() { return qvlGetData(); }
_USERDATA& Own() { return Data()->own; }
const _GAMESTATE& OwnGame() { return Own().info.game; }
// A room game alone is not enough: an examined or finished game stays on the board with both words
// 0, and peer messages must not touch it.
bool InGame() { return boardRoomGame() != nullptr && (Own().playing != 0 || Own().watching != 0); }
bool IsRunningGame(const _GAMESTATE& game) { return InGame() && game.game == OwnGame().game; }

// The user's colour in the own game (0 when he plays neither side).
uint32_t OwnColour() {
  if (SameText(OwnGame().white, Data()->loginName)) return kQvlWhite;
  if (SameText(OwnGame().black, Data()->loginName)) return kQvlBlack;
  return 0;
}

uint32_t ColourOfNick(const _GAMESTATE& game, const NickText& nick) {
  // An empty nick would otherwise match an empty player name in the state.
  if (nick[0] == '\0') return 0;
  if (nick == game.white) return kQvlWhite;
  return nick == game.black ? kQvlBlack : 0;
}

// The string resource is the format, so it may hold at most two %s and no other conversion. A copy
// is returned because qvlString's buffer is overwritten by its next call; text beyond 1199
// characters is cut.
std::string Formatted(UINT id, const char* first, const char* second = "") {
  char text[1200];
  std::snprintf(text, sizeof text, qvlString(id), first, second);
  return text;
}

void Notice(UINT id, const std::string& text) { qvlShowModelessBox(id, text.c_str(), kNoticeSeconds); }

// Must run before TakeSides, which sets either playing or watching but does not clear the other.
void ClearHeadWords(_USERDATA& own) {
  own.playing = own.watching = own.playsWhite = own.takebackPossible = own.drawOffered = 0;
  own.opponentGames = own.opponentRating = 0;
  own.resignQuestion = nullptr;
  own.scriptedCheck = 0;
}

// Replays stored or sent moves: an illegal one aborts the game.
int ProcessNetGameMoves(tag_GAME* game, const std::vector<_NETMOVE>& moves) {
  for (const _NETMOVE& net : moves) {
    if (boardAddMove(game, net) != 0) {
      // The ending clears the own game, so on -1 a caller must stop without reporting the moves or
      // activating the game.
      inetroomEndNetGame(kQvlAborted);
      qvlShowModelessBox(kIllegalReplay, qvlString(kIllegalReplay), kNoticeSeconds);
      return -1;
    }
  }
  return 0;
}

// For news that ends or marks the game; requests and refusals go to the opponent alone through
// SendToOpponent. The passed state is the message's content, so the own game has to be sent before
// ClearOwnGame empties it.
HRESULT SendGameMessage(uint32_t type, const _GAMESTATE& game, bool withOpponent) {
  return qvlmpSendToGameList(type, game, withOpponent);
}

HRESULT SendToOpponent(uint32_t type) {
  return qvlmpSendMsgToNick(qvlmpBuildMessage(type, qvlmpGameStateBody(OwnGame())), qvludGetOppNick());
}

uint32_t StatusMessage(uint32_t status) {
  // Statuses 1 to 8 map in one step, for example 3 to string 205; the others are looked up. A
  // result of 0 means that no notice is shown.
  if (status >= 1 && status <= 8) return 202 + status;
  switch (status) {
    case kQvlDrawAgreed: return 211;
    case kQvlWhiteResigned: return 214;
    case kQvlBlackResigned: return 215;
    case kQvlWhiteForfeited: return 216;
    case kQvlBlackForfeited: return 217;
    case kQvlAdjourned: return 218;
    case kQvlAborted: return 213;
    case kQvlAbandoned: return 212;
    default: return 0;
  }
}

bool ThroughTheService() { return Data()->transportSelection == 1 || Data()->service != 0; }

// A rated game played through the service counts for the user.
void RateGame(uint32_t status) {
  const _GAMESTATE& game = OwnGame();
  // Reads the playing word, the game's flags and the opponent's rating from the own entry, so
  // rating has to come before ClearOwnGame.
  if (Own().playing == 0 || (game.flags & kGameRated) == 0 || !ThroughTheService()) return;
  if (status == kQvlNoStatus || status == kQvlEndedWithoutResult || status == kQvlAdjourned || status == kQvlAborted) {
    return;
  }
  const bool white = OwnColour() == kQvlWhite;
  const int result = boardStatusResult(status, white);
  // Lets only loss (0), win (1) and draw (2) through; a status that gives this colour no result
  // leaves the rating alone.
  if (result < kQvlLoss || result > kQvlDraw) return;
  const uint32_t ratingClass = qvludGetGameClass(game.flags, game.firstTime, game.secondTime);
  // A copy, so that the old rating is still at hand for the event once the record has been
  // updated.
  const RatingRecord own = Own().info.ratings[ratingClass];
  const uint32_t rating =
      boardNewRating(own.rating, Own().opponentRating, own.games, Own().opponentGames, result);
  if (qvludUpdateGameRecord(ratingClass, rating, result, white, Own().opponentRating) == 0) {
    qvlEvents().RatingChanged(ratingClass, own.rating, rating);
  }
}

// Announces only an ending of the user's own making. When he plays White and Black's resignation
// comes in, the status is Black's and nothing is sent, so the two clients do not echo it to each
// other.
void SendEndOfOwnSide(uint32_t status) {
  const uint32_t colour = OwnColour();
  if ((colour == kQvlWhite && status == kQvlWhiteForfeited) || (colour == kQvlBlack && status == kQvlBlackForfeited)) {
    SendGameMessage(kForfeit, OwnGame(), true);
  }
  if ((colour == kQvlWhite && status == kQvlWhiteResigned) || (colour == kQvlBlack && status == kQvlBlackResigned)) {
    SendGameMessage(kResign, OwnGame(), true);
  }
}

void OfferBuddy() {
  if (gLastOpponent[0] == '\0' || qvlblFind(Data()->buddyList, gLastOpponent.data()) != 0) return;
  if (qvlAskYesNo(kBuddyOfferQuestion, Formatted(kBuddyOfferQuestion, gLastOpponent.data()).c_str()) == IDYES) {
    qvlblAdd(Data()->buddyList, gLastOpponent.data());
  }
}

// Withdraws the posted challenge for the length of the game; SetIdleUI is the counterpart that
// lets one be posted again.
void SetPlayUI() {
  qvlRoom().SetMenus(Own().playing != 0 ? OnlineRoomService::kPlaying : OnlineRoomService::kWatching);
  qvlcdRemovePostedChallenge();
}

void SetIdleUI() {
  qvlRoom().SetMenus(OnlineRoomService::kIdle);
  qvlcdAutoPostChallenge();
}

// The user's own stored game, read whole; 0, else the string that says
// why not.
UINT ReadOwnStoredGame(const GuidBytes& guid, _NETGAME& game) {
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(kQvlStoredGameBuffer);
  } catch (const std::bad_alloc&) {
    return kStoredGameNoMemory;
  }
  DWORD size = static_cast<DWORD>(buffer.size());
  // The size goes in as the buffer's capacity and comes back as the length of the stored game;
  // only that many bytes are parsed.
  if (qvlndGameGet(Data(), buffer.data(), &guid, &size) != 0 || size == 0) return kStoredGameNotRead;
  WireReader in(std::span(buffer.data(), size));
  ReadNetGame(in, game, kQvlMaxStoredGameMoves);
  // The game must parse without failure and carry the GUID that was asked for; anything else
  // counts as not read.
  if (in.Failed() || game.head.game.game != guid) return kStoredGameNotRead;
  return 0;
}

constexpr uint32_t kExamine = 1;
constexpr uint32_t kResume = 2;

int OnStoredGame(const char* ownerNick, const GuidBytes& guid, uint32_t mode) {
  // Nothing is fetched while the user plays. Otherwise the owner's nick picks the path: another
  // user's game is requested from him, and 0 then means only that the request went out, while the
  // user's own game is read and handled at once.
  if (ownerNick == nullptr || guid == GuidBytes{} || Own().playing != 0) return -1;
  if (NickFromName(ownerNick) != NickFromName(Data()->loginName)) {
    return qvlmpSendNetGameReq(ownerNick, guid, mode) == 0 ? 0 : -1;
  }
  _NETGAME game;
  if (const UINT error = ReadOwnStoredGame(guid, game)) {
    qvlShowModalBox(error, qvlString(error), MB_OK);
    return -1;
  }
  return inetroomRcvNetGame(game, mode);
}

// The user plays when he is one of the players and the opponent is in the
// session; else he watches.
void TakeSides() {
  // Needs the own game filled in and the head words cleared. The opponent's games and rating are
  // kept in the head words for RateGame, so the result is rated against his values at the start
  // even if he has left since. Without a rating record he counts as 0 games at the default rating.
  _USERDATA& own = Own();
  const _GAMESTATE& game = OwnGame();
  const uint32_t colour = OwnColour();
  const NickText& opponentNick = colour == kQvlWhite ? game.black : game.white;
  _USERDATA* opponent = colour != 0 ? qvlulGetUserRecFromNick(opponentNick.data()) : nullptr;
  if (opponent == nullptr) {
    own.watching = 1;
    return;
  }
  own.playing = 1;
  own.playsWhite = colour == kQvlWhite ? 1 : 0;
  const RatingRecord* rating = qvludGetUserRatingRecForGameType(opponent, game.flags, game.firstTime, game.secondTime);
  own.opponentGames = rating != nullptr ? rating->games : 0;
  own.opponentRating = rating != nullptr ? rating->rating : kQvlDefaultRating;
}

void ClearOwnGame() {
  Own().info.game = {};
  ClearHeadWords(Own());
}

// Handlers of the received game messages.

// The move is shown before it is played: playing it may end the game.
void RcvMove(const OnlineGameMessage& message) {
  if (!boardMoveIsLegal(boardRoomGame(), message.move)) {
    qvlEvents().Refused(message.type, message.sender, "illegal-move");
    return;
  }
  qvlEvents().GameMove(message.move.from, message.move.to, message.move.flags);
  boardPlayMove(boardRoomGame(), message.move);
}

void RcvTakebackRequest(const OnlineGameMessage& message) {
  if (Own().playing == 0) return;
  if ((OwnGame().flags & kGameTakebacksAllowed) == 0 || boardMoveIndex(boardRoomGame()) == 0) {
    SendToOpponent(kTakebackDecline);
    return;
  }
  // The moves are taken back for the asker, not for this user: boardTakeBackFor aims at a position
  // with the asker on move.
  const uint32_t asker = ColourOfNick(OwnGame(), message.game.writer);
  const std::string text = Formatted(kTakebackQuestion, qvludGetOppNick());
  if (qvlAskYesNo(kTakebackQuestion, text.c_str()) != IDYES) {
    SendToOpponent(kTakebackDecline);
    return;
  }
  SendToOpponent(kTakebackAccept);
  qvlEvents().GameTakeback(boardTakeBackFor(boardRoomGame(), asker));
}

// The asking side of a takeback. The opponent takes the moves back on his board in
// RcvTakebackRequest, and this side does the same for its own colour. The done message that
// follows is acted on only by a watching user. The request switched takebacks off, so they are
// evaluated again at the end.
void RcvTakebackAccept() {
  if (Own().playing == 0 || (OwnGame().flags & kGameTakebacksAllowed) == 0) return;
  const uint32_t colour = OwnColour();
  qvlEvents().GameTakeback(boardTakeBackFor(boardRoomGame(), colour));
  qvlmpSendTakebackDone(OwnGame(), colour);
  inetroomEnableTakebacks(true);
}

void RcvTakebackDecline() {
  if (Own().playing == 0 || (OwnGame().flags & kGameTakebacksAllowed) == 0) return;
  Notice(kTakebackDeclined, Formatted(kTakebackDeclined, qvludGetOppNick()));
  inetroomEnableTakebacks(true);
}

void RcvTakebackDone(const OnlineGameMessage& message) {
  const uint32_t colour = message.colour & 0xFF;
  // Players skip this message: they took the moves back during the request and its answer, and
  // acting on it would take back more.
  if (Own().watching == 0 || (colour != kQvlWhite && colour != kQvlBlack)) return;
  qvlEvents().GameTakeback(boardTakeBackFor(boardRoomGame(), colour));
}

void RcvDrawOffer() {
  if (Own().playing == 0) return;
  Own().drawOffered = 0;
  const std::string text = Formatted(kDrawOfferQuestion, qvludGetOppNick());
  inetroomDrawOfferCallback(qvlAskYesNo(kDrawOfferQuestion, text.c_str()), OwnGame());
}

void RcvAdjournRequest() {
  if (Own().playing == 0) return;
  const std::string text = Formatted(kAdjournQuestion, qvludGetOppNick());
  if (qvlAskYesNo(kAdjournQuestion, text.c_str()) != IDYES) {
    SendToOpponent(kAdjournDecline);
    return;
  }
  // The acceptance goes out first because it carries the own game, which the ending clears. An
  // agreed draw and an abort keep the same order.
  SendGameMessage(kAdjournAccept, OwnGame(), true);
  inetroomEndNetGame(kQvlAdjourned);
}

void RcvTimeElapsed(const OnlineGameMessage& message) {
  // The writer's colour picks the text. The message brings a notice only and does not itself end
  // the game.
  const bool black = ColourOfNick(message.game, message.game.writer) == kQvlBlack;
  const UINT id = black ? kBlackTimeOutString : kWhiteTimeOutString;
  Notice(id, qvlString(id));
}

// A view request is served by the player on move, with a snapshot.
void RcvViewRequest(const OnlineGameMessage& message) {
  // Built from the request's own state, so the asker gets back the flags he sent. RcvViewDeny
  // looks there for kGameViewersAllowed when it decides on a second try.
  const std::vector<uint8_t> refusal = qvlmpBuildMessage(kViewDeny, qvlmpGameStateBody(message.game));
  const _USERDATA* asker = qvlulGetUserRecFromID(message.sender);
  if (Own().playing == 0 || !IsRunningGame(message.game)) {
    if (asker != nullptr) qvlmpSendMsgToNick(refusal, asker->info.nick.data());
    return;
  }
  if ((OwnGame().flags & kGameViewersAllowed) == 0) {
    if (asker != nullptr) {
      // Carries the own game's flags instead, which lack kGameViewersAllowed, so the asker gives
      // up rather than turn to the opponent.
      qvlmpSendMsgToNick(qvlmpBuildMessage(kViewDeny, qvlmpGameStateBody(OwnGame())), asker->info.nick.data());
    }
    return;
  }
  if (asker == nullptr) return;
  const uint32_t onMove = boardSideToMove(boardRoomGame()) == kStartSideWhite ? kQvlWhite : kQvlBlack;
  // With White on move, a request to Black finds no snapshot and is refused; if the request's
  // flags allow viewers, the asker then tries White.
  const std::optional<_NETGAME> snapshot = onMove == OwnColour() ? CreateNetGame(boardRoomGame(), &OwnGame()) : std::nullopt;
  if (!snapshot || qvlmpSendGame(message.sender, *snapshot) != 0) {
    qvlmpSendMsgToNick(refusal, asker->info.nick.data());
    return;
  }
  // The asker is listed as watching here, and the message below makes RcvViewerAdded do the same
  // on the opponent's client, so both players know of him.
  _USERINFO watching = asker->info;
  watching.game = OwnGame();
  watching.state = kQvlStateWatching;
  watching.changeKind = kChangeGame;
  qvlulUserChange(watching, message.sender);
  qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgViewerAdded, qvlmpViewerAddedBody(OwnGame(), asker->info.nick.data())),
                     qvludGetOppNick());
}

// A refusal: the other player is asked once; then the user hears of it.
void RcvViewDeny(const OnlineGameMessage& message) {
  if (message.game.game != gViewAsked) return;
  const _USERDATA* sender = qvlulGetUserRecFromID(message.sender);
  // The sender must be in the user list, as his nick tells which player refused: after White's
  // refusal Black is asked, otherwise White.
  if (sender != nullptr && (message.game.flags & kGameViewersAllowed) != 0 && !gViewRetried) {
    gViewRetried = true;
    const NickText& other = sender->info.nick == message.game.white ? message.game.black : message.game.white;
    qvlmpSendMsgToNick(qvlmpBuildMessage(kViewRequest, qvlmpGameStateBody(message.game)), other.data());
    return;
  }
  gViewAsked = {};
  Notice(kViewRefused, Formatted(kViewRefused, message.game.white.data(), message.game.black.data()));
}

// The snapshot of a game we asked to watch.
void RcvGameView(const OnlineGameMessage& message) {
  if (message.game.game != gViewAsked) {
    qvlEvents().Refused(message.type, message.sender, "unasked");
    return;
  }
  // Cleared before the start, so the same game's snapshot is not accepted a second time without a
  // new request.
  gViewAsked = {};
  // A result of 0 means that no game was started. The player who sent the snapshot has already
  // listed this user as watching, so his default state is sent out to correct that.
  if (inetroomStartNetGame(message.netGame.head.game, message.netGame.moves) != 0) return;
  Own().info.state = inetroom_GetDefState();
  qvlmpSendUserDataChange(kChangeWatchingEnded, false);
}

void RcvViewerAdded(const OnlineGameMessage& message) {
  _USERDATA* viewer = qvlulGetUserRecFromNick(message.viewer.data());
  if (viewer == nullptr) return;
  // Keyed by user id and game GUID; inetroomUserLeaving removes the entries when the user goes.
  Data()->peerChecks->admittedViewers.insert({viewer->id, OwnGame().game});
  _USERINFO watching = viewer->info;
  watching.game = OwnGame();
  watching.state = kQvlStateWatching;
  watching.changeKind = kChangeGame;
  qvlulUserChange(watching, viewer->id);
}

void RcvGameMoves(const OnlineGameMessage& message) {
  if (Own().playing == 0) return;
  if (ProcessNetGameMoves(boardRoomGame(), message.moves) != 0) return;
  for (const _NETMOVE& move : message.moves) qvlEvents().GameMove(move.from, move.to, move.flags);
  // The game is activated only when the whole batch is on the board, so its clocks do not run
  // during the replay.
  boardActivate(boardRoomGame());
  mwNotifyWindows(kGameChangedMessage, 0, reinterpret_cast<LPARAM>(boardRoomGame()), 0);
}

uint32_t ResignationOf(const NickText& nick, const _GAMESTATE& game, uint32_t whiteStatus) {
  // Relies on Black's status number coming directly after White's, for resignation and forfeit
  // alike.
  return ColourOfNick(game, nick) == kQvlWhite ? whiteStatus : whiteStatus + 1;
}

}  // namespace

uint32_t inetroom_GetDefState() { return qvlcdState().ignoreAll ? kUserNotAccepting : kUserAvailable; }

std::optional<_NETGAME> CreateNetGame(tag_GAME* game, const _GAMESTATE* state) {
  if (game == nullptr) return std::nullopt;
  _NETGAME net;
  net.head.version = Data()->version;
  std::snprintf(net.head.created.data(), net.head.created.size(), "%s", TimeGetLocal());
  // A state with a GUID is taken over with its time control and flags. For a null state, or one
  // with an empty GUID, boardFillNetGame derives them from the game.
  const bool given = state != nullptr && state->game != GuidBytes{};
  if (given) net.head.game = *state;
  boardFillNetGame(game, net, !given);
  // Set after the copy, because a given state may name another writer.
  net.head.game.writer = NickFromName(Data()->loginName);
  return net;
}

// Uses the head only: the moves are left for the caller to replay, and neither side is marked
// remote.
tag_GAME* createGameFromNetGame(const _NETGAME& netGame) {
  NetGameSetup setup;
  setup.state = netGame.head.game;
  setup.whiteRating = netGame.head.whiteRating;
  setup.blackRating = netGame.head.blackRating;
  setup.status = netGame.head.status;
  return boardCreateGame(setup);
}

tag_GAME* newNetGame() {
  const _GAMESTATE& state = OwnGame();
  _USERDATA* white = qvlulGetUserRecFromNick(state.white.data());
  _USERDATA* black = qvlulGetUserRecFromNick(state.black.data());
  // Both players must be in the user list, even when the user only watches; otherwise no game is
  // made.
  if (white == nullptr || black == nullptr) return nullptr;
  NetGameSetup setup;
  setup.state = state;
  const RatingRecord* whiteRating = qvludGetUserRatingRecForGameType(white, state.flags, state.firstTime, state.secondTime);
  const RatingRecord* blackRating = qvludGetUserRatingRecForGameType(black, state.flags, state.firstTime, state.secondTime);
  setup.whiteRating = whiteRating != nullptr ? whiteRating->rating : 0;
  setup.blackRating = blackRating != nullptr ? blackRating->rating : 0;
  const uint32_t colour = OwnColour();
  // A watcher has both sides remote. A player has only the other one: as White he gets whiteRemote
  // false and blackRemote true.
  setup.whiteRemote = Own().watching != 0 || colour != kQvlWhite;
  setup.blackRemote = Own().watching != 0 || colour != kQvlBlack;
  return boardCreateGame(setup);
}

// Returns 1 once a game was set up, even if an illegal move then aborted it, and 0 when the user
// keeps his present game or no record could be made. Replacing a game that he plays costs him a
// resignation.
int inetroomStartNetGame(const _GAMESTATE& state, const std::vector<_NETMOVE>& moves) {
  if (Own().watching != 0) {
    inetroomEndNetGame(kQvlAbandoned);
  } else if (Own().playing != 0) {
    if (qvlAskYesNo(kReplaceGameQuestion, qvlString(kReplaceGameQuestion)) != IDYES) return 0;
    inetroomEndNetGame(OwnColour() == kQvlWhite ? kQvlWhiteResigned : kQvlBlackResigned);
  }
  // The order matters: the own game comes first because TakeSides and newNetGame read it, and the
  // sides come before newNetGame because it takes the remote marks from the watching word.
  Own().info.game = state;
  Own().info.game.writer = NickFromName(Data()->loginName);
  ClearHeadWords(Own());
  TakeSides();
  tag_GAME* game = newNetGame();
  if (game == nullptr) {
    ClearOwnGame();
    return 0;
  }
  Own().info.state = Own().playing != 0 ? kQvlStatePlaying : kQvlStateWatching;
  qvlmpSendUserDataChange(kChangeGame, true);
  const bool whiteAtBottom = true;
  if (Own().watching != 0 ? !whiteAtBottom : whiteAtBottom != (OwnColour() == kQvlWhite)) qvlRoom().TurnBoard();
  SetPlayUI();
  // Has to precede the replay: an illegal move ends the game through inetroomEndNetGame, which
  // does nothing unless the room holds a game.
  boardReplaceRoomGame(game);
  qvlEvents().GameStarted(OwnGame());
  if (ProcessNetGameMoves(game, moves) != 0) return 1;
  for (const _NETMOVE& move : moves) qvlEvents().GameMove(move.from, move.to, move.flags);
  boardActivate(game);
  mwNotifyWindows(kGameChangedMessage, 0, reinterpret_cast<LPARAM>(game), 0);
  return 1;
}

// Returns 0 without a running game, so a second ending of the same game has no effect. The
// messages, the rating and the save all read the own game or the head words, so ClearOwnGame must
// stay after them.
int inetroomEndNetGame(uint32_t status) {
  if (!InGame()) return 0;
  const bool playing = Own().playing != 0;
  if (playing) {
    SendEndOfOwnSide(status);
    RateGame(status);
    gLastOpponent = NickFromName(qvludGetOppNick());
  }
  Own().info.state = inetroom_GetDefState();
  qvlmpSendUserDataChange(playing ? kChangePlayingEnded : kChangeWatchingEnded, true);
  // Puts the status into the record before an adjourned game is saved, since CreateNetGame copies
  // it from there.
  boardFinish(boardRoomGame(), status);
  qvlEvents().GameEnded(status);
  const uint32_t message = StatusMessage(status);
  // A watcher gets no notice for kQvlAbandoned, which is also the status when he stops watching
  // himself.
  if (message != 0 && (playing || status != kQvlAbandoned)) Notice(message, qvlString(message));
  if (status == kQvlAdjourned && playing) {
    inetroom_OnSaveGameOnline();
    OfferBuddy();
  }
  ClearOwnGame();
  SetIdleUI();
  return 1;
}

int inetroom_OnSaveGameOnline() {
  QVLDATA* data = Data();
  // Saving needs transport selection 1 or a transport that holds user data, and a user whose
  // member word is not 0. Otherwise the result is -1 without a box.
  if ((data->transportSelection != 1 && !MPG_HoldsUserData(data->transport)) || data->own.info.member == 0) return -1;
  const std::optional<_NETGAME> game = CreateNetGame(boardRoomGame(), &OwnGame());
  if (!game || qvlndGamePut(data, &*game) != 0) {
    qvlShowModalBox(kSaveFailed, qvlString(kSaveFailed), MB_OK);
    return -1;
  }
  qvlRoom().StatisticsGameList(data->storedGames, data->loginName);
  return 0;
}

int inetroom_OnExamineGame(const char* ownerNick, const GuidBytes& game) {
  return OnStoredGame(ownerNick, game, kExamine);
}

int inetroom_OnResumeGame(const char* ownerNick, const GuidBytes& game) {
  return OnStoredGame(ownerNick, game, kResume);
}

int inetroomRcvNetGame(const _NETGAME& game, uint32_t mode) {
  // inetroomExamineGame answers 1 for success, which becomes 0 here.
  if (mode == kExamine) return inetroomExamineGame(game) != 0 ? 0 : -1;
  if (mode == kResume) qvlcdResumeGame(game);
  return 0;
}

int inetroomExamineGame(const _NETGAME& netGame) {
  if (Own().playing != 0) return 0;
  if (Own().watching != 0) inetroomEndNetGame(kQvlAbandoned);
  NetGameSetup setup;
  setup.state = netGame.head.game;
  setup.whiteRating = netGame.head.whiteRating;
  setup.blackRating = netGame.head.blackRating;
  setup.status = netGame.head.status;
  tag_GAME* game = boardCreateExaminedGame(setup);
  if (game == nullptr) return 0;
  for (const _NETMOVE& move : netGame.moves) {
    // The moves before an illegal one are kept: if the 31st of 40 fails, the first 30 are shown.
    // No online game is running at this point, so none has to be ended as in ProcessNetGameMoves.
    if (boardAddMove(game, move) != 0) {
      qvlShowModelessBox(kIllegalReplay, qvlString(kIllegalReplay), kNoticeSeconds);
      break;
    }
  }
  boardShowExaminedGame(game);
  mwNotifyWindows(kGameChangedMessage, 0, reinterpret_cast<LPARAM>(game), 0);
  qvlEvents().GameExamined(netGame.head.game, static_cast<std::size_t>(boardMoveIndex(game)));
  return 1;
}

// Reports the move and sends it but does not play it on the board. If sending fails the result is
// -1, though the event has already gone out.
int inetroomSendMove(const CHESSMOVE& move) {
  if (Own().playing == 0 || boardRoomGame() == nullptr) return -1;
  const _NETMOVE net = boardNetMove(move);
  qvlEvents().GameMove(net.from, net.to, net.flags);
  const HRESULT result = qvlmpSendMoveToGameList(OwnGame(), net);
  inetroomEnableTakebacks(true);
  return result == 0 ? 0 : -1;
}

int inetroomGameTimeExpired() {
  if (Own().playing == 0) return -1;
  return SendGameMessage(kTimeElapsed, OwnGame(), true) == 0 ? 0 : -1;
}

void inetroomEnableTakebacks(bool on) {
  Own().takebackPossible = 0;
  if (on && Own().playing != 0 && boardRoomGame() != nullptr && (OwnGame().flags & kGameTakebacksAllowed) != 0) {
    const uint32_t colour = OwnColour();
    if (colour == 0) return;
    // Tests whether the user has a move of his own to take back. The starting side needs one move
    // on the board (1 + 2 = 3), the other side two (2 + 1 = 3). Black after White's first move
    // gets 1 + 1 = 2, so his takeback stays off.
    const int n = boardMoveIndex(boardRoomGame()) + (colour == boardStartSide(boardRoomGame()) ? 2 : 1);
    if (n > 2) Own().takebackPossible = 1;
  }
  qvlRoom().EnableTakeback(Own().takebackPossible != 0);
}

int inetroomRequestTakeback() {
  if (Own().playing == 0 || Own().takebackPossible == 0) return -1;
  // Switched off first, so that no second request goes out while the answer is awaited. An
  // acceptance, a refusal or the user's next sent move evaluates it again.
  inetroomEnableTakebacks(false);
  return SendToOpponent(kTakebackRequest) == 0 ? 0 : -1;
}

int inetroomOfferDraw() {
  if (Own().playing == 0) return -1;
  Own().drawOffered = 1;
  return SendToOpponent(kDrawOffer) == 0 ? 0 : -1;
}

int inetroomRequestAdjourn() {
  if (Own().playing == 0) return -1;
  return SendToOpponent(kAdjournRequest) == 0 ? 0 : -1;
}

int inetroomResign() {
  if (Own().playing == 0) return -1;
  // Takes the path of the resign question with its answer already given.
  inetRoom_ResignMyGame(IDYES);
  return 0;
}

int inetroomAbortGame() {
  if (Own().playing == 0) return -1;
  SendGameMessage(kAbort, OwnGame(), true);
  inetroomEndNetGame(kQvlAborted);
  return 0;
}

int inetroom_OnViewGame(const char* nick) {
  const _USERDATA* user = nick != nullptr ? qvlulGetUserRecFromNick(nick) : nullptr;
  // The user asked must have a game in his record, as its GUID and state make up the request.
  if (Own().playing != 0 || user == nullptr || user->info.game.game == GuidBytes{}) return -1;
  // Stored before sending, because both the snapshot and a refusal are matched against this GUID.
  gViewAsked = user->info.game.game;
  gViewRetried = false;
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kViewRequest, qvlmpGameStateBody(user->info.game)), nick) == 0 ? 0 : -1;
}

int inetroomStopWatching() {
  if (Own().watching == 0) return -1;
  inetroomEndNetGame(kQvlAbandoned);
  return 0;
}

void inetRoom_ResignMyGame(int answer) {
  // Cleared whatever the answer, since the question is over. If the game ended while it was open,
  // inetroomEndNetGame finds none and does nothing.
  Own().resignQuestion = nullptr;
  if (answer != IDYES) return;
  const uint32_t colour = OwnColour();
  inetroomEndNetGame(colour == kQvlWhite ? kQvlWhiteResigned : colour == kQvlBlack ? kQvlBlackResigned : kQvlNoStatus);
}

void inetroomDrawOfferCallback(int answer, const _GAMESTATE& game) {
  // The game may have ended while the question was open; then nothing is sent.
  if (!IsRunningGame(game) || Own().playing == 0) return;
  if (answer == IDYES) {
    SendGameMessage(kDrawAccept, OwnGame(), true);
    inetroomEndNetGame(kQvlDrawAgreed);
  } else {
    SendToOpponent(kMsgDrawDeclined);
  }
}

void inetroomRcvGameMessage(const OnlineGameMessage& message) {
  const bool running = IsRunningGame(message.game);
  // View messages come before the running-game test: the asker does not have the game yet, and a
  // request for a game that is already over still needs its refusal.
  if (message.type == kViewRequest) return RcvViewRequest(message);
  if (message.type == kViewDeny) return RcvViewDeny(message);
  if (message.type == kMsgViewerGame) return RcvGameView(message);
  if (message.type == kMsgGameMoves) {
    if (InGame() && message.game.game == OwnGame().game) RcvGameMoves(message);
    return;
  }
  if (!running) {
    qvlEvents().Refused(message.type, message.sender, "other-game");
    return;
  }
  switch (message.type) {
    case kMsgMove: return RcvMove(message);
    case kTakebackRequest: return RcvTakebackRequest(message);
    case kTakebackDecline: return RcvTakebackDecline();
    case kTakebackAccept: return RcvTakebackAccept();
    case kMsgTakebackDone: return RcvTakebackDone(message);
    case kResign:
      inetroomEndNetGame(ResignationOf(message.game.writer, message.game, kQvlWhiteResigned));
      return;
    case kForfeit:
      inetroomEndNetGame(ResignationOf(message.game.writer, message.game, kQvlWhiteForfeited));
      return;
    case kTimeElapsed: return RcvTimeElapsed(message);
    case kAbort:
      inetroomEndNetGame(kQvlAborted);
      return;
    case kDrawOffer: return RcvDrawOffer();
    case kDrawAccept:
      inetroomEndNetGame(kQvlDrawAgreed);
      return;
    case kAdjournRequest: return RcvAdjournRequest();
    case kAdjournDecline:
      if (Own().playing != 0) Notice(kAdjournDeclined, Formatted(kAdjournDeclined, qvludGetOppNick()));
      return;
    case kAdjournAccept:
      inetroomEndNetGame(kQvlAdjourned);
      return;
    case kMsgViewerAdded: return RcvViewerAdded(message);
    default: return;
  }
}

void inetroomUserLeaving(const _USERDATA& user) {
  QVLDATA* data = Data();
  // Done before the game test below, so the user's entries go even when he has no part in the
  // current game.
  if (data->peerChecks != nullptr) std::erase_if(data->peerChecks->admittedViewers, [&](const auto& viewer) {
    return viewer.first == user.id;
  });
  if (!InGame() || user.info.game.game != OwnGame().game) return;
  const uint32_t colour = ColourOfNick(OwnGame(), user.info.nick);
  if (Own().watching != 0) {
    // A fellow watcher has colour 0, so his leaving changes nothing; only a player's leaving ends
    // the view.
    if (colour != 0) inetroomEndNetGame(kQvlAbandoned);
    return;
  }
  const char* opponent = qvludGetOppNick();
  if (opponent == nullptr || !SameText(user.info.nick, opponent)) return;
  // An opponent whose member word is 0 leaves the game abandoned. Any other is taken to have
  // resigned, so a leaving White gives kQvlWhiteResigned, a status that RateGame does not pass
  // over.
  if (user.info.member == 0) {
    inetroomEndNetGame(kQvlAbandoned);
    return;
  }
  inetroomEndNetGame(colour == kQvlWhite ? kQvlWhiteResigned : kQvlBlackResigned);
}
