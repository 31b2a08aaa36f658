#include "online_received_challenge.h"

#include <cstdio>

#include "online_challenges.h"
#include "online_events.h"
#include "online_game_board.h"
#include "online_games.h"
#include "online_protocol.h"
#include "online_room_service.h"
#include "online_statistics.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace {

constexpr uint32_t kChangeState = 1;
constexpr int kNoticeSeconds = 120;
constexpr UINT kChallengeWithdrawnString = 1186;
constexpr UINT kGameFailedString = 1187;
constexpr uint32_t kKnownFlags = kGameTimeKindMask | kGameFlagFallEnds | kGameRated | kGameViewersAllowed |
                                 kGameTakebacksAllowed | kChallResumption;

std::optional<_CHALLSTATE> gShown;
ReceivedChallengeView gHeadlessView;
ReceivedChallengeView* gView = &gHeadlessView;

_USERDATA& Own() { return qvlGetData()->own; }

void SetOwnState(uint32_t state) {
  Own().info.state = state;
  qvlmpSendUserDataChange(kChangeState, false);
}

void SendAnswer(uint32_t type, const std::vector<uint8_t>& body, const _CHALLSTATE& challenge) {
  qvlmpSendMsgToNick(qvlmpBuildMessage(type, body), challenge.challenger.data());
}

void Decline(const _CHALLSTATE& challenge, uint32_t reason) {
  SendAnswer(kMsgChallengeDeclined, qvlmpDeclineBody(reason, challenge), challenge);
}

std::string Formatted(UINT id, const char* nick) {
  char text[1200];
  std::snprintf(text, sizeof text, qvlString(id), nick);
  return text;
}

bool SameTimeControl(const _CHALLSTATE& a, const _CHALLSTATE& b) {
  const uint32_t kind = a.flags & kGameTimeKindMask;
  if (kind != kTimeNone && a.firstTime != b.firstTime) return false;
  const bool twoValues = kind == kTimeMinutesPlusIncrement || kind == kTimeMovesInMinutes;
  return !twoValues || a.secondTime == b.secondTime;
}

bool ColoursFit(uint32_t posted, uint32_t offered) {
  if (posted == kChallRandom) return offered == kChallDrawnWhite || offered == kChallDrawnBlack;
  if (posted == kChallChallengerWhite) return offered == kChallChallengerBlack;
  if (posted == kChallChallengerBlack) return offered == kChallChallengerWhite;
  return false;
}

bool FitsPosted(const _CHALLSTATE& challenge, _USERDATA& challenger, const _CHALLSTATE& posted) {
  if (challenge.flags != posted.flags || !SameTimeControl(challenge, posted)) return false;
  if (!ColoursFit(posted.colour, challenge.colour)) return false;
  const RatingRecord* rating =
      qvludGetUserRatingRecForGameType(&challenger, challenge.flags, challenge.firstTime, challenge.secondTime);
  return rating != nullptr && rating->rating >= posted.lowestRating && rating->rating <= posted.highestRating;
}

// The shown challenge is answered: the view closes, the user's state goes
// back unless a game started.
void Close() {
  gShown.reset();
  gView->Close();
}

// Declining a rated resumption counts as the user's loss.
void CountDeclinedResumption(const _CHALLSTATE& challenge) {
  const uint32_t rated = kChallResumption | kGameRated;
  if ((challenge.flags & rated) != rated) return;
  const uint32_t ratingClass = qvludGetGameClass(challenge.flags, challenge.firstTime, challenge.secondTime);
  const RatingRecord mine = Own().info.ratings[ratingClass];
  RatingRecord his{0, kQvlDefaultRating};
  if (const _USERDATA* challenger = qvlulGetUserRecFromNick(challenge.challenger.data())) {
    his = challenger->info.ratings[ratingClass];
  }
  const bool white = !(challenge.colour == kChallChallengerWhite || challenge.colour == kChallDrawnWhite);
  const uint32_t rating = boardNewRating(mine.rating, his.rating, mine.games, his.games, kQvlLoss);
  qvludUpdateGameRecord(ratingClass, rating, kQvlLoss, white, his.rating);
  qvlndGameDel(qvlGetData(), &challenge.game);
  qvlRoom().DeleteLiveGame(challenge.game);
}

}  // namespace

bool qvlscdPlayable(const _CHALLSTATE& c) {
  const uint32_t kind = c.flags & kGameTimeKindMask;
  const bool knownKind = kind == kTimeNone || kind == kTimeMinutesPerGame || kind == kTimeMinutesPlusIncrement ||
                         kind == kTimeMovesInMinutes;
  // No minutes with an increment makes a game; times the window never
  // offers (beyond 999, or no moves in a moves-in-minutes control) do not.
  const bool timesFit = kind == kTimeNone || (c.firstTime <= kChallMaxTime && c.secondTime <= kChallMaxTime &&
                                              (kind != kTimeMovesInMinutes || c.secondTime >= 1));
  return knownKind && (c.flags & ~kKnownFlags) == 0 && c.colour <= kChallDrawnBlack && timesFit;
}

ChallengeVerdict qvlscdFilter(const _CHALLSTATE& challenge, _USERDATA& challenger, uint32_t myState,
                              const _CHALLSTATE& posted, bool /*ignoreAll*/, bool acceptOther) {
  ChallengeVerdict verdict;
  const bool ratedOrResumed = (challenge.flags & (kGameRated | kChallResumption)) != 0;
  if (ratedOrResumed && (myState == kUserAvailable || myState == kUserNotAccepting || myState == kUserWatching)) {
    verdict.shown = true;
    return verdict;
  }
  if (myState != kUserAvailable && myState != kUserWatching) {
    verdict.reason = myState;
    return verdict;
  }
  if ((challenger.flags & kQvlUserIgnored) != 0) {
    verdict.reason = kDeclineIgnored;
    return verdict;
  }
  if (posted.game != GuidBytes{} && !acceptOther) {
    if (!FitsPosted(challenge, challenger, posted)) {
      verdict.reason = kDeclineNotMatching;
      return verdict;
    }
    verdict.matchesPosted = true;
  }
  verdict.shown = true;
  return verdict;
}

void qvlscdSetView(ReceivedChallengeView* view) { gView = view != nullptr ? view : &gHeadlessView; }

bool qvlscdRcvChall(QVLDATA* data, const _CHALLSTATE& challenge) {
  _USERDATA* challenger = qvlulGetUserRecFromNick(challenge.challenger.data());
  if (data == nullptr || challenger == nullptr) return false;
  if (!qvlscdPlayable(challenge)) {
    Decline(challenge, kDeclineNotStarted);
    return false;
  }
  const ChallengeWindowState& window = qvlcdState();
  const ChallengeVerdict verdict =
      qvlscdFilter(challenge, *challenger, Own().info.state, Own().info.challenge, window.ignoreAll, window.acceptOther);
  if (!verdict.shown) {
    Decline(challenge, verdict.reason);
    return false;
  }
  gShown = challenge;
  gShown->matchesPosted = verdict.matchesPosted ? 1 : 0;
  SetOwnState(kUserConsidering);
  qvlEvents().ChallengeShown(*gShown);
  qvlChallengeSound();
  gView->Open(*gShown);
  return true;
}

void qvlscdRcvChallAbort(QVLDATA* /*data*/, const _CHALLSTATE& challenge) {
  if (!gShown || gShown->game != challenge.game) return;
  qvlChallengeSound();
  const std::string text = Formatted(kChallengeWithdrawnString, gShown->challenger.data());
  qvlShowModelessBox(kChallengeWithdrawnString, text.c_str(), kNoticeSeconds);
  SetOwnState(inetroom_GetDefState());
  Close();
}

std::optional<_CHALLSTATE> qvlscdShown() { return gShown; }

bool qvlscdAccept() {
  if (!gShown) return false;
  const _CHALLSTATE challenge = *gShown;
  const _USERDATA* challenger = qvlulGetUserRecFromNick(challenge.challenger.data());
  if (challenger == nullptr) {
    qvlscdRcvChallAbort(qvlGetData(), challenge);
    return true;
  }
  _GAMESTATE game;
  game.game = challenge.game;
  game.flags = challenge.flags;
  game.firstTime = challenge.firstTime;
  game.secondTime = challenge.secondTime;
  game.white = game.black = game.writer = NickFromName(qvlGetData()->loginName);
  const bool challengerWhite = challenge.colour == kChallChallengerWhite || challenge.colour == kChallDrawnWhite;
  (challengerWhite ? game.white : game.black) = challenge.challenger;
  Close();
  if (inetroomStartNetGame(game, {}) != 0) {
    SendAnswer(4, qvlmpChallengeBody(challenge), challenge);
    if ((challenge.flags & kChallResumption) != 0) {
      qvlndGameDel(qvlGetData(), &challenge.game);
      qvlRoom().DeleteLiveGame(challenge.game);
    }
  } else {
    Decline(challenge, kDeclineNotStarted);
    SetOwnState(inetroom_GetDefState());
    qvlShowModelessBox(kGameFailedString, qvlString(kGameFailedString), kNoticeSeconds);
  }
  return true;
}

bool qvlscdDecline() {
  if (!gShown) return false;
  const _CHALLSTATE challenge = *gShown;
  Decline(challenge, kDeclineByUser);
  CountDeclinedResumption(challenge);
  SetOwnState(inetroom_GetDefState());
  Close();
  return true;
}

void qvlscdChallDecline() { qvlscdDecline(); }
