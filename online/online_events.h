// Where the online client's results go while the windows that show them
// (the internet room, the user list, chat and challenge windows) are not
// there: one sink receives the handler calls of those later pieces, the
// refusals of bad peer messages, the user-list changes and the boxes that
// the client shows. The default sink does nothing; online_tool prints
// every event, tests record them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "WinTypes.h"

struct _USERDATA;
struct _CHALLSTATE;
struct _GAMESTATE;

class OnlineEventSink {
 public:
  virtual ~OnlineEventSink() = default;
  // A receive handler of a later piece was called with a checked message.
  virtual void HandlerCalled(const char* /*name*/, uint32_t /*type*/, uint32_t /*sender*/) {}
  // A peer's message (type 0 for a transport block) was refused, and why.
  virtual void Refused(uint32_t /*type*/, uint32_t /*sender*/, const char* /*reason*/) {}
  virtual void LoggedIn(uint32_t /*id*/) {}
  virtual void UserAdded(const _USERDATA& /*user*/) {}
  virtual void UserRemoved(const _USERDATA& /*user*/) {}
  virtual void UserChanged(const _USERDATA& /*user*/, uint32_t /*kind*/) {}
  virtual void Chat(const char* /*nick*/, uint32_t /*kind*/, const char* /*text*/) {}
  // A chat line was dropped or held back: the sender, the kind and the
  // reason (1 sender ignored, 2 shouts ignored, 3 banned, 4 my banned text).
  virtual void ChatDropped(const char* /*nick*/, uint32_t /*kind*/, int /*code*/) {}
  virtual void HostLeft() {}
  virtual void SessionLost() {}
  // After a fatal send error the owner asks for the session to end.
  virtual void FatalError() {}
  // A box the client shows: the string id when the text is a resource's
  // (else 0), the text, and whether the box is modal. True when the sink
  // shows it itself (a headless tool, a test); else the game's box shows.
  virtual bool Box(UINT /*stringId*/, const char* /*text*/, bool /*modal*/) { return false; }
  // What the headless internet room was asked to show or do.
  virtual void RoomCall(const std::string& /*call*/) {}
  // A yes/no question of the online game (string id and text): the sink's
  // answer (6 yes, 7 no), or 0 when the game's box asks the user.
  virtual int Question(UINT /*stringId*/, const char* /*text*/) { return 0; }
  // A received challenge is shown to the user (the received-challenge
  // dialog's opening), and the answer to the user's own challenge.
  virtual void ChallengeShown(const _CHALLSTATE& /*challenge*/) {}
  virtual void ChallengeDeclined(const char* /*nick*/, uint32_t /*reason*/) {}
  // An event sound the client plays (whether or not sound is on).
  virtual void Sound(int /*number*/) {}
  // A stored game is examined: shown on the board with its moves.
  virtual void GameExamined(const _GAMESTATE& /*game*/, std::size_t /*moves*/) {}
  // The online game as the board would show it: its start (white and
  // black), each move played (from and to squares, flags), moves taken
  // back, its end with the status, and the user's new rating of a class.
  virtual void GameStarted(const _GAMESTATE& /*game*/) {}
  virtual void GameMove(uint8_t /*from*/, uint8_t /*to*/, uint16_t /*flags*/) {}
  virtual void GameTakeback(int /*moves*/) {}
  virtual void GameEnded(uint32_t /*status*/) {}
  virtual void RatingChanged(uint32_t /*ratingClass*/, uint32_t /*oldRating*/, uint32_t /*newRating*/) {}
};

OnlineEventSink& qvlEvents();
// The sink to use from now on (null: the default one); the caller keeps it.
void qvlSetEventSink(OnlineEventSink* sink);

// The boxes of the online client: a modal box (with the caller's Win32
// box flags), and the modeless online box with its time-out in seconds
// (-60 none): the game's message boxes, unless the sink shows them.
void qvlShowModalBox(UINT stringId, const char* text, UINT flags);
void qvlShowModelessBox(UINT stringId, const char* text, int seconds);
// A yes/no question of the online game: 6 (yes) or 7 (no), from the sink
// when it answers, else from the game's box.
int qvlAskYesNo(UINT stringId, const char* text);
// The text of a string resource of the application module ("#id" when it
// is missing), in a buffer the next call overwrites.
const char* qvlString(UINT id);
