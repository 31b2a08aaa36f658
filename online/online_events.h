// Where the online client's results go while the windows that show them
// (the internet room, the user list, chat and challenge windows) are not
// there: one sink receives the handler calls of those later pieces, the
// refusals of bad peer messages, the user-list changes and the boxes that
// the client shows. The default sink does nothing; online_tool prints
// every event, tests record them.
#pragma once

#include <cstdint>
#include <string>

#include "WinTypes.h"

struct _USERDATA;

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
};

OnlineEventSink& qvlEvents();
// The sink to use from now on (null: the default one); the caller keeps it.
void qvlSetEventSink(OnlineEventSink* sink);

// The boxes of the online client: a modal box (with the caller's Win32
// box flags), and the modeless online box with its time-out in seconds
// (-60 none): the game's message boxes, unless the sink shows them.
void qvlShowModalBox(UINT stringId, const char* text, UINT flags);
void qvlShowModelessBox(UINT stringId, const char* text, int seconds);
// The text of a string resource of the application module ("#id" when it
// is missing), in a buffer the next call overwrites.
const char* qvlString(UINT id);
