/*
 * Connects the local game model with the online client. InstallGameServices makes the shared
 * gServices current; from then on the moves, ends and clock expiries that the game reports go to
 * the inetroom functions. PlayOwnMove and WriteRoomGamePgn work on the game that boardRoomGame
 * returns, and CoordinatesOf turns a move's squares back into text.
 */
#include "online_tool_game.h"

#include <fstream>

#include "game_files.h"
#include "game_flow.h"
#include "game_record.h"
#include "headless_game_services.h"
#include "online_game_board.h"
#include "online_games.h"
#include "opening_lines.h"
#include "pgn_export.h"
#include "pipe.h"
#include "room_timer.h"

namespace onlinetool {

namespace {

constexpr uint16_t kPromotion = 0x40;
constexpr uint16_t kPromotionKindMask = 7;

// Headless services whose online hooks reach the client.
class OnlineToolServices : public HeadlessGameServices {
 public:
  void sendOnlineMove(tag_GAME* /*game*/, const CHESSMOVE& move) override { inetroomSendMove(move); }
  void endOnlineGame(tag_GAME* /*game*/, int code) override { inetroomEndNetGame(static_cast<uint32_t>(code)); }
  void onlineTimeExpired(tag_GAME* /*game*/, std::uint8_t /*colour*/) override { inetroomGameTimeExpired(); }
};

OnlineToolServices gServices;

}  // namespace

void InstallGameServices(const GameSettings& settings) {
  if (!settings.personalities.empty()) {
    gServices.personalities = gServices.openingBooks = gameFolderForHostFolder(settings.personalities);
  }
  setGameServices(&gServices);
  if (!settings.engine.empty()) pipeSetEngineProgram(settings.engine.c_str());
  pipeSetDeliveryDelay(0);
  boardSetLocalPersonality(settings.personality);
  roomTimerStart();
}

bool PlayOwnMove(const std::string& coordinates) {
  tag_GAME* game = boardRoomGame();
  // A game with a result is over. The type test refuses typed moves while any other kind of player
  // is on move.
  if (game == nullptr || game->result != 0 || gamePlayerOnMove(game)->type != kPlayerHuman) return false;
  CHESSMOVE move;
  if (!findCoordinateMove(game->board, game->side, coordinates, move)) return false;
  return gameHandleNewMove(game, &move, 0, 0) == 0;
}

std::string CoordinatesOf(uint8_t from, uint8_t to, uint16_t flags) {
  // The low three bits are the file and the high nibble is the rank counted down from 8: 0x64
  // gives e2, 0x44 gives e4.
  std::string text{char('a' + (from & 7)), char('8' - (from >> 4)), char('a' + (to & 7)), char('8' - (to >> 4))};
  // The eight characters cover the mask's whole range, 0 to 7; flags of 0x41 add a q.
  if ((flags & kPromotion) != 0) text += "?qrbn???"[flags & kPromotionKindMask];
  return text;
}

bool WriteRoomGamePgn(const std::string& path) {
  tag_GAME* game = boardRoomGame();
  if (game == nullptr) return false;
  std::string text;
  ExportPGNToString(text, game, 0, 1);
  std::ofstream out(path, std::ios::binary);
  out << text;
  // The flush brings write errors out before the answer; a file that did not open fails here too.
  return static_cast<bool>(out.flush());
}

}  // namespace onlinetool
