/*
 * Keeps users in memory and puts real games into the live-game list, so code that needs a player
 * and a room can run without windows. Profiles are split between `user` and the `otherUsers` map,
 * and saving picks the place by name. A room's game is built from a parameter record, such as the
 * one fillRoomGameDefaults prepares, and replaces the one before it.
 */
#include "headless_player_services.h"

#include <cstring>

#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"

std::vector<std::string> HeadlessPlayerServices::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : calls)
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  return found;
}

// Searches only the other users; for an unknown name `profile` is left untouched.
bool HeadlessPlayerServices::loadUserProfile(const std::string& name, _USER_PROFILE& profile) {
  const auto found = otherUsers.find(name);
  if (found == otherUsers.end()) return false;
  profile = found->second;
  return true;
}

bool HeadlessPlayerServices::saveUserProfile(const _USER_PROFILE& profile) {
  if (profileSavesFail) return false;
  ++profileSaves;
  // With nobody logged in, even a profile bearing the name in `user` goes to the map.
  if (loggedIn && std::strcmp(profile.name, user.name) == 0) user = profile;
  else otherUsers[profile.name] = profile;
  return true;
}

bool HeadlessPlayerServices::fillRoomGameDefaults(int room, tag_GAME& parameters) {
  calls.push_back("defaults " + std::to_string(room));
  parameters = tag_GAME{};
  parameters.flags = 0x100;
  gameBoardInit(&parameters.startBoard);
  parameters.side = 0x10;
  parameters.startSide = 0x10;
  parameters.firstMoveNumber = 1;
  return true;
}

bool HeadlessPlayerServices::replaceRoomGame(int room, const tag_GAME& parameters) {
  if (replaceFails) return false;
  // The new game is created before the old one is touched, so a failed creation leaves the room as
  // it was.
  tag_GAME* game = gameCreate(parameters.flags, &parameters.info, &parameters.white, &parameters.black, nullptr,
                              &parameters.startBoard, parameters.moveList, parameters.startSide,
                              parameters.firstMoveNumber, parameters.result);
  if (game == nullptr) return false;
  game->scriptGame = parameters.scriptGame;
  const auto roomId = static_cast<std::uint32_t>(room);
  if (tag_GAME* previous = getGameInRoom(roomId)) {
    // Off the list before it is destroyed, so the list never holds a dead game.
    removeGameFromGameList(previous);
    gameDestroy(previous);
  }
  if (addGameToGameList(game, roomId) != 1) {
    gameDestroy(game);
    return false;
  }
  setCurrentGame(game);
  if (activateGames) gameActivate(game);
  calls.push_back("room game " + std::to_string(room) + " " + game->white.name + " - " + game->black.name);
  return true;
}

void HeadlessPlayerServices::printCertificate(const _USER_PROFILE& profile) {
  calls.push_back(std::string("certificate ") + profile.name);
}

int HeadlessPlayerServices::randomNumber(int range) {
  if (randomNumbers.empty()) return PlayerServices::randomNumber(range);
  const int next = randomNumbers.front();
  randomNumbers.pop_front();
  // A scripted 7 with range 5 gives 2. A range of zero would divide by zero, so it gives 0, though
  // the scripted number is still used up.
  return range > 0 ? next % range : 0;
}
