/*
 * Connects computer players to chess engine programs over a text link kept in `player->engine`.
 * gameEngineInit opens the link, gameEngineSync gives it the time control, start position and past
 * moves, and gameEngineAddMove passes on a played move, looking up a book or endgame-table reply
 * on the way. gameEngineYourTurn then plays that reply or wakes the engine with both clocks.
 * Engine moves and looked-up moves both enter the game through gameEngineRcvMsg. `preparedSource`
 * and `preparedMove` carry the lookup's outcome from one call to the next, and gameEngineQuit
 * releases the link.
 */
#include "game_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "book_reader.h"
#include "chess_rules.h"
#include "egtb_probe.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_notation.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"
#include "move_tree.h"
#include "personality.h"

using namespace board88;

namespace {

// Personality record words (32-bit words of the record by position).
constexpr int kWordType = 10;
constexpr int kWordPonder = 11;
constexpr int kWordBookDepth = 19;
constexpr int kWordDrawContempt = 22;
constexpr int kWordWeightScale = 23;

constexpr int kWhiteBookSlot = 2;
constexpr int kBlackBookSlot = 1;
constexpr std::int32_t kContemptLimit = 4000;
constexpr std::uint32_t kMinimumTableSize = 4096;
// The same ceiling in bytes and, below, in megabytes: 256 << 20 is 0x10000000. The two must change
// together.
constexpr std::uint32_t kLargestMentorTable = 0x10000000;
constexpr int kLargestMentorTableMegabytes = 256;
constexpr int kHandshakeModulus = 1000000;
// Held back from the engine's own time only, so it believes it has three seconds less than its
// clock shows.
constexpr std::int32_t kReserveMilliseconds = 3000;
// These two are a tenth of kClockNoLimitRemaining and kClockMovesInTimeCap, because engines are
// told centiseconds and the clocks count milliseconds.
constexpr std::int32_t kNoLimitCentiseconds = 5999900;
constexpr std::int32_t kMovesInTimeCentiseconds = 3599900;

WB_ENGINE* linkOf(const tag_PLAYER* player) { return player != nullptr ? static_cast<WB_ENGINE*>(player->engine) : nullptr; }

// A player without a personality does not count as built-in.
bool isBuiltIn(const tag_PLAYER& player) {
  return player.personality != nullptr && gamePersonalityWord(*player.personality, kWordType) != kPersonalityXboardEngine;
}

int seatOfRole(std::int32_t role) {
  if (role == kRoleWhite) return kEngineSeatWhite;
  if (role == kRoleBlack) return kEngineSeatBlack;
  return kEngineSeatThird;
}

void monitorPrint(const tag_PLAYER& player, bool quiet, int textId) {
  if (quiet) return;
  GameServices& services = gameServices();
  char text[512];
  // The resource text is itself the format, so it may hold no conversion other than one %s for the
  // player's name.
  std::snprintf(text, sizeof text, services.stringResource(textId).c_str(), player.name);
  services.engineMonitorText(seatOfRole(player.role), text);
}

// The values go through C varargs, so they must be plain numbers or pointers, matching the format.
// A line longer than 255 characters is cut.
void sendFormatted(WB_ENGINE* link, const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  wbSendString(link, line);
}

// The handshake number of the built-in engine: from the system clock, at
// most six digits.
int handshakeNumber() { return static_cast<int>(std::time(nullptr) % kHandshakeModulus); }

// Does not ask for a link: a computer player whose engine failed to start can still play a book or
// table move.
bool computerOnMove(const tag_GAME& game) {
  const tag_PLAYER* player = gamePlayerOnMove(&game);
  return player->type == kPlayerComputer && player->personality != nullptr;
}

bool engineOnMove(const tag_GAME& game) {
  const tag_PLAYER* player = gamePlayerOnMove(&game);
  return computerOnMove(game) && player->engine != nullptr;
}

// Keeps a scale that makes the divisor zero from crashing the personality sums. The quotient is
// cut toward zero.
int divideOrOne(int value, int divisor) { return value / (divisor == 0 ? 1 : divisor); }

// The book move or endgame-table move for the player on move, stored as its
// prepared move with the ply mark in its last post; the source found, 0
// when neither has one.
std::uint32_t lookUpPreparedMove(tag_GAME& game, tag_PLAYER& player) {
  CHESSMOVE found{};
  const int index = gameMoveCurrentIndex(&game);
  // The book is used only from the normal start position and up to the depth in half-moves: a
  // depth of 10 allows a lookup at index 9 but not at index 10.
  if (gameStatusDefaultStartPosition(&game) && gamePersonalityWord(*player.personality, kWordBookDepth) >= index + 1) {
    // The whole line to the current move, however long.
    const std::vector<CHESSMOVE> line = gameMovesToCurrent(game);
    // The active book is shared state, so the former choice is put back even when no move was
    // found.
    const int saved = eGetActiveBookNumber();
    eSetActiveBookNumber(player.role == kRoleWhite ? kWhiteBookSlot : kBlackBookSlot);
    const int booked = eCalcNextBookMove(line.data(), static_cast<int>(line.size()), false, found);
    eSetActiveBookNumber(saved);
    // Equal from and to squares mean "no move" here and wherever a prepared move is read.
    if (booked != 0 && found.from != found.to) {
      player.preparedMove = found;
      player.lastPost.ply = kPostPlyBookMove;
      return kPreparedFromBook;
    }
  }
  std::int32_t value = 0;
  // Cleared again so that nothing the book search left in it mixes with the table's answer.
  found = CHESSMOVE{};
  if (EgioGetEGDBMove(&game, &found, &value) && found.from != found.to) {
    player.preparedMove = found;
    player.lastPost.ply = kPostPlyEndgameTablesMove;
    player.lastPost.score = player.role == kRoleBlack ? -value : value;
    return kPreparedFromEndgameTables;
  }
  return 0;
}

// Turns milliseconds into the engine's unit: 300000 becomes 30000. Clocks without a limit send a
// fixed large value.
std::int32_t centiseconds(const _TIME_CONTROL& clock, std::int32_t remaining) {
  if (clock.type >= clockkind::kNoLimit) return kNoLimitCentiseconds;
  const std::int32_t value = remaining / 10;
  if (clock.type <= clockkind::kMovesInTimeAlt) return std::min(value, kMovesInTimeCentiseconds);
  return value;
}

int analysisLinesOf(const tag_GAME& game, const tag_PLAYER& player) {
  return player.role == kRoleThird ? game.mentorLines : 0;
}

// The game a player's engine plays in (by the identity of its link).
const tag_GAME* gameOf(const tag_PLAYER& player) {
  const WB_ENGINE* link = linkOf(&player);
  return link != nullptr ? getGameFromID(&link->identity.gameId) : nullptr;
}

// Without a link gameOf gives null, and the kind is then simply the player's own clock type.
std::uint32_t clockKindOf(const tag_PLAYER& player) { return gameEngineClockKind(gameOf(player), player); }

}  // namespace

std::uint32_t gameEngineClockKind(const tag_GAME* game, const tag_PLAYER& player) {
  // A player without a limit is put into analysis, which makes no move by itself, so two such
  // computers would wait for each other. Against a computer opponent the kind therefore becomes a
  // fixed time per move. The third seat keeps its own type.
  if (player.clockType != clockkind::kNoLimit || player.role == kRoleThird || game == nullptr) return player.clockType;
  const tag_PLAYER& opponent = player.role == kRoleWhite ? game->black : game->white;
  return opponent.type == kPlayerComputer ? clockkind::kFixedPerMove : clockkind::kNoLimit;
}

std::uint32_t gameEngineMoveTime(const tag_PLAYER& player) {
  // Supplies the time for the case above, where a no-limit clock has none set; a time that is set
  // wins.
  return player.clockType == clockkind::kNoLimit && player.clockTime == 0 ? kDefaultMoveTime : player.clockTime;
}

std::int32_t gamePersonalityWord(const tag_PERSONALITY& personality, int word) {
  std::int32_t value = 0;
  // Copied bytewise, which needs neither alignment nor a matching field type. Word 11 is bytes 44
  // to 47; the index is not checked and must lie inside the record.
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&personality) + 4 * word, sizeof value);
  return value;
}

std::vector<CHESSMOVE> gameMovesToCurrent(tag_GAME& game) {
  const int index = std::max(0, gameMoveCurrentIndex(&game));
  std::vector<CHESSMOVE*> line(static_cast<std::size_t>(index));
  const int length = std::min(index, MLgetCurrentLine(game.moveList, line.data(), index));
  std::vector<CHESSMOVE> moves;
  moves.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    moves.push_back(*line[static_cast<std::size_t>(i)]);
    // The copies would otherwise share annotation pointers with the tree's moves, and those could
    // go stale when the tree changes.
    std::fill(std::begin(moves.back().annotations), std::end(moves.back().annotations), nullptr);
  }
  return moves;
}

// Rows count down from the eighth rank, so row 6, file 4 becomes e2. The promotion bits are read
// only when the promotion flag is set and are 0 otherwise.
WB_MOVE gameEngineMoveToWb(const CHESSMOVE& move) {
  WB_MOVE wb{};
  wb.fromFile = 'a' + fileOf(move.from);
  wb.fromRank = '8' - rowOf(move.from);
  wb.toFile = 'a' + fileOf(move.to);
  wb.toRank = '8' - rowOf(move.to);
  wb.promotion = (move.flags & moveflags::kPromotion) != 0 ? (move.flags & moveflags::kPromotionKindMask) : 0;
  return wb;
}

// A failed engine start also answers 0; whether there is an engine shows in `player->engine`. -1
// is for null arguments and players that are not computers.
int gameEngineInit(tag_PLAYER* player, tag_GAME* game) {
  if (player == nullptr || game == nullptr || player->type != kPlayerComputer) return -1;
  if (player->personality == nullptr) return 0;
  GameServices& services = gameServices();
  const bool showMonitor = services.showEngineMonitors();
  const bool builtIn = isBuiltIn(*player);
  const std::string path = builtIn ? services.applicationFolder() + "\\Montrel.exe" : player->personality->enginePath;
  // An engine of the user's own reports its start and end regardless of the monitor setting, the
  // built-in one only when monitors are shown.
  const bool quiet = builtIn && !showMonitor;
  if (showMonitor) services.showEngineMonitor(seatOfRole(player->role));
  WB_ENGINEID identity{};
  std::snprintf(identity.enginePath, sizeof identity.enginePath, "%s", path.c_str());
  std::snprintf(identity.engineCommand, sizeof identity.engineCommand, "%s", path.c_str());
  std::snprintf(identity.engineFolder, sizeof identity.engineFolder, "%.255s", player->personality->engineAux);
  identity.gameId = game->id;
  identity.side = seatOfRole(player->role);
  identity.noDebugWindow = quiet ? 1 : 0;
  monitorPrint(*player, quiet, gamestring::kEngineStarting);
  // The identity must be complete by now: its game id and seat are what later tie the link to this
  // game and player.
  WB_ENGINE* link = wbCreate(&identity, gameEngineRcvMsg, gameParseMoveString, services.enginePriority());
  player->engine = link;
  if (link == nullptr) {
    monitorPrint(*player, quiet, gamestring::kEngineDidNotStart);
    return 0;
  }
  wbInit(link);
  if (!quiet) services.engineMonitorAttach(seatOfRole(player->role), link);
  if (builtIn) {
    // The engine program answers this handshake word as an unknown
    // parameter; its echo is handled as ordinary text.
    sendFormatted(link, "qv_parm opk=%d", handshakeNumber());
    if (player->role == kRoleThird) wbSendString(link, "qv_parm ana=1");
  }
  wbPosting(link, 1);
  return 0;
}

void gameEngineQuit(tag_PLAYER* player) {
  WB_ENGINE* link = linkOf(player);
  if (link == nullptr) return;
  const bool builtIn = isBuiltIn(*player);
  // The monitor lets go of the link before it is destroyed, so it does not keep a pointer to a
  // dead one.
  gameServices().engineMonitorAttach(seatOfRole(player->role), nullptr);
  wbDestroy(link);
  // Marks the player as having no engine, so a second quit returns at once.
  player->engine = nullptr;
  if (!builtIn) monitorPrint(*player, false, gamestring::kEngineClosed);
}

int gameEngineSync(tag_PLAYER* player, const Board88Type* startBoard, const CHESSMOVE* moves, int count,
                   std::uint8_t startSide, std::uint32_t firstMoveNumber, int analysisLines) {
  WB_ENGINE* link = linkOf(player);
  if (link == nullptr) return 0;
  wbNewGame(link);
  const auto seconds = [](std::uint32_t milliseconds) { return static_cast<std::int32_t>(milliseconds / 1000); };
  const std::uint32_t kind = clockKindOf(*player);
  if (kind == clockkind::kFixedPerMove) {
    // A fixed time per move is sent as a whole-game time of 40 moves: 5000 ms per move becomes 200
    // seconds. The 64-bit factor keeps the product from overflowing.
    wbChangeLevel(link, 0, static_cast<std::int32_t>((40ull * gameEngineMoveTime(*player)) / 1000), 0, 0);
  } else if (player->clockType <= clockkind::kMovesInTimeAlt) {
    wbChangeLevel(link, static_cast<std::int32_t>(player->clockMoves), seconds(player->clockTime), 0,
                  seconds(player->clockTime2));
  } else {
    // For an increment clock `clockMoves` holds milliseconds, so it is turned into seconds like
    // the time; fractions of a second are lost.
    wbChangeLevel(link, 0, seconds(player->clockTime), seconds(player->clockMoves), 0);
  }
  if (isBuiltIn(*player)) {
    gameEnginePersonalitySet(player);
  } else {
    wbPondering(link, 1);
    if (player->personality == nullptr || gamePersonalityWord(*player->personality, kWordPonder) == 0) wbPondering(link, 0);
  }
  // What follows is history to be replayed, so the engine is first put in the mode where it takes
  // moves without answering.
  wbAcceptMoves(link);
  Board88Type board{};
  if (startBoard != nullptr) board = *startBoard;
  else eSetupInitialBoard(board);
  // The standard position with White to move is what a new game already has, so nothing is sent
  // for it.
  if (!(gameStatusDefaultStartingBoard(&board) && startSide == kWhite)) {
    if (startSide == kBlack) {
      // The edit commands cannot say who is to move. A dummy white move passes the turn to Black,
      // and the position sent next overwrites its effect on the board.
      const WB_MOVE a2a3{'a', '2', 'a', '3', 0};
      wbAddMove(link, &a2a3);
    }
    gameEngineSetupBoardPos(player, &board, startSide, firstMoveNumber);
  }
  for (int i = 0; moves != nullptr && i < count; ++i) {
    const WB_MOVE wb = gameEngineMoveToWb(moves[i]);
    wbAddMove(link, &wb);
  }
  // Comes after the replay, so that analysis begins from the current position.
  if (kind == clockkind::kNoLimit) wbAnalMode(link, 1, analysisLines);
  return 0;
}

int gameEnginePersonalitySet(tag_PLAYER* player) {
  if (player == nullptr || player->personality == nullptr) return -1;
  WB_ENGINE* link = linkOf(player);
  const tag_PERSONALITY& personality = *player->personality;
  const auto word = [&](int n) { return gamePersonalityWord(personality, n); };
  // Shifts weight between material and the other terms. A scale of 0 gives 75 here and 75 for 150
  // - divisor, leaving both unchanged. A scale of 100 gives 125 and 25, so the piece weights
  // shrink to 60 percent and the others triple.
  const int divisor = (word(kWordWeightScale) + 100) / 2 + 25;
  // Back to the defaults first, so that no value from an earlier personality remains.
  wbSendString(link, "qv_parm default");
  static constexpr char kLetters[] = "pnbrq";
  static constexpr int kValues[] = {1, 3, 3, 5, 9};
  // Odd words belong to the opponent's pieces, even ones to the engine's own, in the order of the
  // letters above.
  static constexpr int kOpponentWords[] = {43, 41, 39, 37, 35};
  static constexpr int kOwnWords[] = {42, 40, 38, 36, 34};
  for (const auto& [prefix, words] : {std::pair{"op", kOpponentWords}, std::pair{"my", kOwnWords}}) {
    std::string line = "qv_parm";
    for (int i = 0; i < 5; ++i) {
      char part[32];
      // The stored piece values are in tenths of a pawn, and the result is a percentage of the
      // normal value: a rook at 50 gives 50 * 10 / 5 = 100, which a divisor of 75 leaves at 100.
      std::snprintf(part, sizeof part, " %s%c=%d", prefix, kLetters[i],
                    divideOrOne((word(words[i]) * 10) / kValues[i] * 75, divisor));
      line += part;
    }
    wbSendString(link, line.c_str());
  }
  const auto scaled = [&](int n) { return divideOrOne(word(n) * 75, 150 - divisor); };
  sendFormatted(link, "qv_parm mycc=%d mymob=%d myks=%d mypp=%d mypw=%d", scaled(24), scaled(26), scaled(28),
                scaled(30), scaled(32));
  sendFormatted(link, "qv_parm opcc=%d opmob=%d opks=%d oppp=%d oppw=%d", scaled(25), scaled(27), scaled(29),
                scaled(31), scaled(33));
  // The draw contempt is held within plus or minus 4000 whatever the record contains.
  sendFormatted(link, "qv_parm cfd=%d sop=%d avd=%d rnd=%d sel=%d md=%d",
                std::clamp(word(kWordDrawContempt), -kContemptLimit, kContemptLimit), word(17), word(16), word(18),
                word(21), word(20));
  std::uint32_t tableSize = getPersonalityTranspositionTableSize(&personality);
  const int mentorMegabytes = gameServices().mentorHashSizeMegabytes();
  // For the third seat the mentor setting replaces the personality's table size when it is above
  // 1: 64 becomes 67108864 bytes. The ceiling is tested before the shift, so the shift cannot
  // overflow.
  if (player->role == kRoleThird && mentorMegabytes > 1) {
    tableSize = mentorMegabytes > kLargestMentorTableMegabytes ? kLargestMentorTable
                                                               : static_cast<std::uint32_t>(mentorMegabytes) << 20;
  }
  sendFormatted(link, "qv_parm tts=%u", std::max(tableSize, kMinimumTableSize));
  wbPondering(link, word(kWordPonder) != 0 ? 1 : 0);
  return 0;
}

int gameEngineSetupBoardPos(tag_PLAYER* player, const Board88Type* board, std::uint8_t side,
                            std::uint32_t firstMoveNumber) {
  if (player == nullptr || board == nullptr) return -1;
  WB_ENGINE* link = linkOf(player);
  // The built-in engine takes the whole position as one FEN text, with side and move number. The
  // edit commands for other engines carry the pieces alone.
  if (isBuiltIn(*player)) {
    char text[kForsytheTextSize];
    wbSetBoard(link, BoardToForsythe(board, side, static_cast<int>(firstMoveNumber), text, sizeof text, 1));
    return 0;
  }
  static constexpr char kPieceLetters[] = "KQRBNP";
  wbSendString(link, "edit");
  wbSendString(link, "#");
  // Edit mode begins with white pieces, and "c" switches the colour. This tracks the engine's
  // present colour, so "c" goes out just when the next piece differs: a board with a black king on
  // e8 first sends "c" and then "Ke8".
  std::uint8_t colour = kWhite;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t piece = (*board)[squareAt(row, file)];
      if (piece == 0) continue;
      if ((piece & kColourMask) != colour) {
        wbSendString(link, "c");
        colour = piece & kColourMask;
      }
      // The piece kind indexes the letters, so their order must follow the kind codes, king first.
      sendFormatted(link, "%c%c%c", kPieceLetters[piece & kKindMask], 'a' + file, '8' - row);
    }
  }
  wbSendString(link, ".");
  return 0;
}

int gameEngineAddMove(tag_PLAYER* player, const CHESSMOVE* move, std::int32_t ownTime, std::int32_t opponentTime) {
  if (player == nullptr || move == nullptr) return -1;
  WB_ENGINE* link = linkOf(player);
  if (link == nullptr || player->personality == nullptr) return 0;
  const WB_MOVE wb = gameEngineMoveToWb(*move);
  const std::uint32_t kind = clockKindOf(*player);
  if (kind == clockkind::kFixedPerMove) {
    // Centiseconds for 40 moves, in line with the level set by gameEngineSync: 5000 ms gives
    // 20000, which is 200 seconds.
    const auto perGame = static_cast<std::int32_t>(gameEngineMoveTime(*player) / 1000 * 4000);
    wbTimeSet(link, perGame, perGame);
  } else if (kind != clockkind::kNoLimit) {
    wbTimeSet(link, (ownTime - kReserveMilliseconds) / 10, opponentTime / 10);
  }
  tag_GAME* game = getCurrentGame();
  // A reply is looked up only if the move just passed on leaves this same player on move in the
  // current game. For its own move, or for the third seat, the engine is merely informed.
  const bool prepare = kind != clockkind::kNoLimit && player->role != kRoleThird && game != nullptr &&
                       computerOnMove(*game) && gamePlayerOnMove(game) == player;
  if (!prepare) {
    if (kind == clockkind::kNoLimit) player->preparedSource = kPreparedByEngine;
    player->preparedMove = CHESSMOVE{};
    wbAddMove(link, &wb);
    return 0;
  }
  // `preparedSource` tells three cases apart: 0 means not looked up yet, kPreparedByEngine with an
  // empty move means the engine must think, and another value means that `preparedMove` is ready
  // to play.
  const std::uint32_t source = lookUpPreparedMove(*game, *player);
  if (source != 0) {
    player->preparedSource = source;
    // Holds the engine before it sees the opponent's move, since the reply is already known and it
    // should not start thinking.
    wbAcceptMoves(link);
  } else {
    player->preparedSource = kPreparedByEngine;
    player->preparedMove = CHESSMOVE{};
  }
  wbAddMove(link, &wb);
  return 0;
}

int gameEngineYourTurn(tag_GAME* game) {
  if (game == nullptr || game->result != 0 || gameStatus(game) != 0 || !engineOnMove(*game)) return 0;
  tag_PLAYER* player = gamePlayerOnMove(game);
  WB_ENGINE* link = linkOf(player);
  const std::uint32_t kind = gameEngineClockKind(game, *player);
  if (kind == clockkind::kNoLimit) {
    wbAnalMode(link, 1, analysisLinesOf(*game, *player));
    return 1;
  }
  // The prepared or looked-up move goes first; the engine is asked only when there is none.
  if (gamePlayerMakeBookMove(game) != 0) return 1;
  // An engine that is not held is already working on the move it was given, so it needs no
  // wake-up.
  if (wbGetForced(link) == 0) return 1;
  const std::int32_t white = centiseconds(game->clockWhite, gamePlayerTimeRemaining(game, 1));
  const std::int32_t black = centiseconds(game->clockBlack, gamePlayerTimeRemaining(game, 0));
  wbWakeUp(link, white, black, game->side == kWhite ? 0 : 1, kind != clockkind::kFixedPerMove);
  return 1;
}

int gameEngineWakeUp(tag_GAME* game) {
  if (game == nullptr) return 0;
  game->result = gameStatus(game);
  // Zero forces a new lookup, as the position may have changed since the last one. The result is
  // likewise taken afresh, so an old result does not block the turn.
  gamePlayerOnMove(game)->preparedSource = 0;
  return gameEngineYourTurn(game);
}

int gameEngineForceMove(tag_GAME* game) {
  if (game == nullptr) return 0;
  tag_PLAYER* player = gamePlayerOnMove(game);
  if (gameEngineClockKind(game, *player) != clockkind::kNoLimit) {
    gameEngineWakeUp(game);
    // The engine has just been set to its move by the wake-up and is now told to play at once; a 0
    // from the link counts as success here.
    return wbMoveNow(linkOf(player)) == 0 ? 1 : 0;
  }
  CHESSMOVE line[1];
  int count = 1;
  // An engine in analysis has no move of its own to hurry, so the first move of its last reported
  // line is used. If that line does not read, nothing is played.
  if (gameEngineConvPostToArray(line, &count, player->lastPost.pv, &game->board, game->side, 0) == nullptr ||
      count < 1) {
    return 0;
  }
  WB_ENGINE* link = linkOf(player);
  if (link == nullptr) return 0;
  const WB_MOVE wb = gameEngineMoveToWb(line[0]);
  // Delivered as if the engine had sent it. The engine did not choose the move itself, so it is
  // told of it afterwards to keep its board in step.
  gameEngineRcvMsg(&link->identity, &wb, nullptr, nullptr, nullptr, 0);
  wbAddMove(link, &wb);
  return 1;
}

int gamePlayerMakeBookMove(tag_GAME* game) {
  if (game == nullptr || !computerOnMove(*game)) return 0;
  tag_PLAYER* player = gamePlayerOnMove(game);
  if (player->preparedSource == 0) {
    const std::uint32_t source = lookUpPreparedMove(*game, *player);
    if (source == 0) return 0;
    // A book move has no evaluation, so the score of an earlier post must not stay beside it.
    if (source == kPreparedFromBook) player->lastPost.score = 0;
  }
  // Used up before the move is delivered, so the same preparation cannot serve a later turn.
  player->preparedSource = 0;
  // This is the case where gameEngineAddMove found nothing: the answer 0 sends the caller on to
  // the engine without a second lookup.
  if (player->preparedMove.from == player->preparedMove.to) return 0;
  const WB_MOVE wb = gameEngineMoveToWb(player->preparedMove);
  // Built here and not taken from the link, so that the move can be delivered for a player without
  // an engine.
  WB_ENGINEID identity{};
  identity.gameId = game->id;
  identity.side = seatOfRole(player->role);
  identity.noDebugWindow = 1;
  gameEngineRcvMsg(&identity, &wb, nullptr, nullptr, nullptr, 0);
  // The last post is filled in by hand so that the thinking display shows the played move in place
  // of an older line.
  player->lastPost.time = 1;
  player->lastPost.nodes = 0;
  char text[kMoveTextSize];
  eNotateMove(game->board, player->preparedMove, game->side, kShortAlgebraic, text);
  std::snprintf(player->lastPost.pv, sizeof player->lastPost.pv, "%s", text);
  gameServices().engineThinkingShown(game, identity.side, true);
  WB_ENGINE* link = linkOf(player);
  // The engine is held before it gets its own side's move, so it updates its board without
  // starting to think.
  wbAcceptMoves(link);
  wbAddMove(link, &wb);
  return 1;
}

void gameEngineStop(tag_PLAYER* player) {
  // Without a limit the engine is analysing, and that is left running.
  if (player != nullptr && clockKindOf(*player) != clockkind::kNoLimit) wbAcceptMoves(linkOf(player));
}

int gameEngineShowThinking(tag_PLAYER* player, int on) {
  // The built-in engine's posting, switched on in gameEngineInit, cannot be changed here.
  if (player == nullptr || isBuiltIn(*player)) return -1;
  wbPosting(linkOf(player), on);
  return 0;
}

void gameEnginePeriodicUpdate(tag_PLAYER* player) { wbPeriodicUpdate(linkOf(player)); }

int gameEngineGetAbout(char* /*buffer*/) { return 0; }
