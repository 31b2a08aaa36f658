// Another user's challenge: declined at once when the user is busy,
// ignores the challenger or it does not fit his posted challenge;
// otherwise shown to him (the received-challenge dialog, or headless the
// challenge kept for the answer) until he accepts or declines it or the
// challenger withdraws it.
#pragma once

#include <cstdint>
#include <optional>

#include "online_client.h"

// Decline reasons beyond the user's state.
enum : uint32_t {
  kDeclineByUser = 0,
  kDeclineIgnored = 256,
  kDeclineNotStarted = 512,
  kDeclineNotMatching = 1024,
};

// What is done with a challenge: shown (and whether it fits the user's
// posted one), or declined for the reason.
struct ChallengeVerdict {
  bool shown = false;
  uint32_t reason = 0;
  bool matchesPosted = false;
};
// The filter alone: the challenger's record, the user's state, his posted
// challenge (a zero GUID: none) and options.
ChallengeVerdict qvlscdFilter(const _CHALLSTATE& challenge, _USERDATA& challenger, uint32_t myState,
                              const _CHALLSTATE& posted, bool ignoreAll, bool acceptOther);
// Whether a challenge's values can make a game at all (a colour, a time
// control and flags that exist, times in range).
bool qvlscdPlayable(const _CHALLSTATE& challenge);

// What shows a received challenge; without it the challenge waits for
// qvlscdAccept or qvlscdDecline.
class ReceivedChallengeView {
 public:
  virtual ~ReceivedChallengeView() = default;
  // The challenge (with its matched mark) is to be shown.
  virtual void Open(const _CHALLSTATE& /*challenge*/) {}
  // The challenge was answered or withdrawn.
  virtual void Close() {}
};
void qvlscdSetView(ReceivedChallengeView* view);

// A received challenge: filtered, shown or declined; true when shown.
bool qvlscdRcvChall(QVLDATA* data, const _CHALLSTATE& challenge);
// The challenger withdrew it: the shown challenge of that GUID goes.
void qvlscdRcvChallAbort(QVLDATA* data, const _CHALLSTATE& challenge);
// The shown challenge, if any.
std::optional<_CHALLSTATE> qvlscdShown();
// The user's answers; false when nothing is shown.
bool qvlscdAccept();
bool qvlscdDecline();
// Declines the shown challenge (the user leaves the room).
void qvlscdChallDecline();
