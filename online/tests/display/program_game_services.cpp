/*
 * Hands what the game model reports (moves, game ends, expired time) on to the online client's
 * room calls, and plays the user's own move on the room's game. Installing must come before a
 * test's games and removal after them, because both work on the one services object kept here.
 */
#include "program_game_services.h"

#include "game_clock.h"
#include "game_flow.h"
#include "game_record.h"
#include "headless_game_services.h"
#include "online_game_board.h"
#include "online_games.h"
#include "opening_lines.h"
#include "pipe.h"

namespace onlinewindows {

namespace {

class ProgramServices : public HeadlessGameServices {
 public:
  void sendOnlineMove(tag_GAME* /*game*/, const CHESSMOVE& move) override { inetroomSendMove(move); }
  void endOnlineGame(tag_GAME* /*game*/, int code) override { inetroomEndNetGame(static_cast<uint32_t>(code)); }
  void onlineTimeExpired(tag_GAME* /*game*/, std::uint8_t /*colour*/) override { inetroomGameTimeExpired(); }
};

ProgramServices* gServices = nullptr;

}  // namespace

void InstallProgramGameServices() {
  gServices = new ProgramServices;
  setGameServices(gServices);
  pipeSetDeliveryDelay(0);
}

void RemoveProgramGameServices() {
  // The room's game goes first, while the services are still installed; they are unset before
  // being deleted so that the game model keeps no dangling pointer.
  boardReplaceRoomGame(nullptr);
  setGameServices(nullptr);
  delete gServices;
  gServices = nullptr;
}

bool PlayProgramMove(const std::string& coordinates) {
  tag_GAME* game = boardRoomGame();
  if (game == nullptr || game->result != 0) return false;
  CHESSMOVE move;
  if (!findCoordinateMove(game->board, game->side, coordinates, move)) return false;
  return gameHandleNewMove(game, &move, 0, 0) == 0;
}

}  // namespace onlinewindows

namespace onlinewindows {

bool RoomGameClocksRunning() {
  tag_GAME* game = boardRoomGame();
  return game != nullptr && !GTCAreClocksStopped(game);
}

}  // namespace onlinewindows
