// What the challenge tests share: a member's user record and Ann's
// challenge (Fischer 5 + 3 by default).
#pragma once

#include <cstdint>

#include "online_client.h"
#include "online_records.h"
#include "online_user_texts.h"

namespace onlinetest {

// A member in the state, rated the same in every class.
inline _USERINFO Member(const char* nick, uint32_t state = kUserAvailable, uint32_t rating = 1500, uint32_t games = 20) {
  _USERINFO info{};
  info.version = kQvlVersion;
  info.member = info.member2 = 1;
  info.state = state;
  info.nick = NickFromName(nick);
  for (RatingRecord& record : info.ratings) record = {games, rating};
  return info;
}

// Ann's challenge of the flags and colour, 5 + 3.
inline _CHALLSTATE FromAnn(uint32_t flags = kTimeMinutesPlusIncrement | kGameViewersAllowed, uint32_t colour = 3) {
  _CHALLSTATE challenge;
  challenge.game[0] = 0xA1;
  challenge.flags = flags;
  challenge.firstTime = 5;
  challenge.secondTime = 3;
  challenge.colour = colour;
  challenge.challenger = NickFromName("Ann");
  return challenge;
}

}  // namespace onlinetest
