// The challenge exchange: the user composes a challenge (time control,
// rated, colour, takebacks, viewers), sends it to one player or posts it
// for everybody with a rating range, withdraws it, posts it again by
// itself, answers another user's posted challenge, offers the resumption of
// an adjourned game, and handles the accept or decline that comes back.
// The state is the challenge window's: it shows it while it exists, and
// the exchange runs the same without it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online_client.h"

// Challenge flags beyond the game's.
inline constexpr uint32_t kChallResumption = 0x200;
// Colours, from the challenger's side.
enum : uint32_t {
  kChallChallengerBlack = 0,
  kChallChallengerWhite = 1,
  kChallRandom = 2,
  kChallDrawnWhite = 3,
  kChallDrawnBlack = 4,
};
inline constexpr uint32_t kChallMaxRating = 9999;
inline constexpr uint32_t kChallMaxTime = 999;

// The window's state block: the challenge being edited, the copy taken
// when it was sent, the user challenged, the game being resumed, whether
// the challenge is posted, the window's options and its player box.
struct ChallengeWindowState {
  uint32_t challengedUser = 0;
  _CHALLSTATE challenge{};
  _CHALLSTATE sentCopy{};
  std::optional<_NETGAME> resumeRecord;
  bool posted = false;
  bool postMode = false;
  bool autoPost = false;
  bool ignoreAll = false;
  bool acceptOther = false;
  std::vector<std::string> players;  // the users that can be challenged, in the box's order
  int selected = -1;                 // the selected player, -1 none
};

// What the window shows of the state; each call asks it to show that part
// anew. Without a window nothing is shown.
class ChallengeWindowView {
 public:
  virtual ~ChallengeWindowView() = default;
  virtual void ShowChallenge() {}
  virtual void ShowButtons() {}
  virtual void ShowPlayers() {}
  virtual void ShowMode() {}
  virtual void ShowOptions() {}
  virtual void ShowPreview() {}
  virtual void ShowWindow() {}
};

ChallengeWindowState& qvlcdState();
// The window that shows the state from now on (null: none); the caller
// keeps it.
void qvlcdSetView(ChallengeWindowView* view);
// A fresh state with the built-in default challenge and no options.
void qvlcdReset();

// The built-in default challenge: Fischer 5 + 3, rated, viewers allowed,
// random colour, ratings 1 to 9999.
_CHALLSTATE qvlcdBuiltInChallenge();

// The default challenge in the profile: the four options and the
// challenge as one line of ten numbers.
struct DefaultChallenge {
  bool postMode = false;
  bool autoPost = false;
  bool ignoreAll = false;
  bool acceptOther = false;
  _CHALLSTATE challenge{};
};
inline constexpr const char* kDefaultChallengeKey = "default_chall";
// The line read back: nullopt unless it holds exactly ten numbers below
// 2^32 separated by commas; the flags keep their low 16 bits, the colour
// its low 8.
std::optional<DefaultChallenge> qvlcdParseDefaultChallenge(const std::string& line);
std::string qvlcdFormatDefaultChallenge(const DefaultChallenge& settings);
// The user's profile, which keeps the default challenge.
std::string qvlcdProfile();
// Reads the default challenge of the profile into the state; without one
// (or with a damaged one) the built-in default is taken and written at
// once.
void qvlcdLoadSettings(const char* profile);
void qvlcdSaveSettings(const char* profile);

// The first rule the challenge breaks (1320, 1321, 1322), else 0.
UINT qvlcdValidationError(const _CHALLSTATE& challenge, bool postMode);

// The rating change of a rated game between the two users for a win, a
// loss and a draw ("+16", "-16", "+0"), or "****" three times when there is
// nothing to show.
std::array<std::string, 3> qvlRatingChangeTexts(const _USERDATA* me, const _USERDATA* opponent,
                                                const _CHALLSTATE& challenge);
// The preview of the state: its selected player against the user.
std::array<std::string, 3> qvlcdRatingPreview();

// The window's controls acting on the state.
void qvlcdSetPostMode(bool post);
void qvlcdSelectPlayer(const char* nick);
void qvlcdSetRated(bool rated);
void qvlcdSetTimeKind(uint32_t kind);
void qvlcdSetAutoPost(bool on);
void qvlcdToggleIgnoreChallenges();
// Refills the player box from the user list.
void qvlcdRefillPlayers();
// Whether the send button is off (and the withdraw button on).
bool qvlcdSendDisabled();

// The send button: a new GUID for the challenge, the sent copy, then the
// send or the post.
void qvlcdSendButton();
// Sends or posts the state's challenge (automatic: no message without a
// selected player).
void qvlcdSendChallenge(bool automatic);
// The withdraw button: the posted challenge, or the challenge sent.
void qvlcdRemoveChallenge();
void qvlcdRemovePostedChallenge();
void qvlcdAutoPostChallenge();
// Closing the window: with auto-post on the challenge must be valid (false
// keeps the window open) and is posted when the user is available.
bool qvlcdClose();
void qvlcdChallengePlayer(const char* nick);
void qvlcdAcceptPostedChallenge(const char* nick);
void qvlcdResumeGame(const _NETGAME& game);

// The answers to the user's challenge.
void qvlcdChallengeAccept(QVLDATA* data, const _CHALLSTATE& challenge, uint32_t sender);
void qvlcdChallengeDecline(QVLDATA* data, const _CHALLSTATE& challenge, uint32_t sender, uint32_t reason);
// The string that tells the user why his challenge was declined.
UINT qvlcdDeclineString(uint32_t reason);

// A change of the user list (the change kind and the entry).
void qvlcdUserListChanged(uint32_t kind, const _USERDATA& entry);

// The challenge sound, when the user wants it.
void qvlChallengeSound();
