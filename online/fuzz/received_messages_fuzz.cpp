// libFuzzer target for the messages that peers send the online client: the
// first byte picks the sending player (ids 1 to 8), the rest is the message
// as it arrives in a data block. Each input meets a fresh client "Me" (2)
// that plays Ann (3), with Bob (4) in the session, has asked Ann for her
// statistics, game list and a stored game, and is logged in with a profile;
// no challenge is outstanding or shown.
#include <cstdint>
#include <cstring>

#include "WinDialogs.h"
#include "WinMemory.h"
#include "headless_player_services.h"
#include "online_challenges.h"
#include "online_client.h"
#include "online_events.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_users.h"

namespace {

// Boxes and questions are taken here instead of being shown (a box would
// wait for a user); every question is answered No.
struct QuietSink : OnlineEventSink {
  bool Box(UINT, const char*, bool) override { return true; }
  int Question(UINT, const char*) override { return IDNO; }
};

_USERINFO User(const char* nick) {
  _USERINFO info;
  info.version = kQvlVersion;
  info.nick = NickFromName(nick);
  return info;
}

void ResetClient() {
  static QuietSink sink;
  qvlSetEventSink(&sink);
  qvlscdDecline();
  qvlcdReset();
  QVLDATA* data = qvlGetData();
  qvlulDestroy(data);
  delete data->peerChecks;
  data->peerChecks = new OnlinePeerChecks;
  data->peerChecks->helloSent = true;
  for (uint32_t answer : {kMsgStatistics, kMsgGameList, kMsgStoredGame}) data->peerChecks->awaited.insert({3, answer});
  static HeadlessPlayerServices players;
  std::strcpy(players.user.name, "Me");
  setPlayerServices(&players);
  data->version = kQvlVersion;
  std::strcpy(data->loginName, "Me");
  _GAMESTATE game;
  game.game[0] = 1;
  game.white = NickFromName("Ann");
  game.black = NickFromName("Me");
  game.writer = NickFromName("Ann");
  data->own.id = 2;
  data->own.playing = 1;
  data->own.info = User("Me");
  data->own.info.game = game;
  qvlulInit(data);
  qvlulUserAdd(data->own.info, 2);
  _USERINFO ann = User("Ann");
  ann.game = game;
  qvlulUserAdd(ann, 3);
  qvlulUserAdd(User("Bob"), 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetClient();
  MPG_HDR* block = MPG_AllocBlock(kMpgData, 2, 1 + data[0] % 8, static_cast<uint32_t>(size - 1));
  if (block == nullptr) return 0;
  std::memcpy(MPG_Data(block), data + 1, size - 1);
  qvlmpRecvGameMsg(qvlGetData(), block);
  GlobalFree(block);
  return 0;
}
