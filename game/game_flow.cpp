/*
 * Carries out each action on a running game by changing the move tree and board first and then
 * bringing clocks, engines, status panes and windows into line. New moves, replays and takebacks
 * are the basic steps; jumps and the choice of another line are built from them. A result found
 * along the way goes to gameHandleGameOver, which decides between the online service, a box and
 * the end-of-game timer. Activation starts clocks and engines for a game and makes it current,
 * deactivation undoes this, and a pause is the one followed by the other. The game's flags decide
 * which of these side effects take place.
 */
#include "game_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_clock.h"
#include "game_engine.h"
#include "game_analysis.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_moves.h"
#include "game_notation.h"
#include "game_services.h"
#include "game_status.h"
#include "game_time.h"
#include "move_tree.h"

using namespace board88;

namespace {

constexpr int kGameOverBoxTimeout = 120;
constexpr int kOpeningPlies = 30;  // the built-in engine declines draws this early
constexpr std::int32_t kDrawContemptLimit = 4000;
constexpr int kDrawContemptWord = 22;
constexpr int kResultPaneSize = 256;
constexpr int kStatusReasonTakeback = 11;
constexpr int kStatusReasonReplay = 12;
constexpr int kHoursShownAfter = 3598;  // seconds
constexpr int kScoreboardWindow = 6;

// Either flag turns off judging and clock work for moves. Status bar updates on replay and
// takeback depend on kQuietMoves alone, so the two flags are not interchangeable.
bool quiet(const tag_GAME& game) {
  return (game.flags & (gameflag::kQuietMoves | gameflag::kQuietMovesKeepClock)) != 0;
}

bool hasFlag(const tag_GAME& game, std::uint32_t flag) { return (game.flags & flag) != 0; }

std::string text(int id) { return gameServices().stringResource(id); }

std::string formatted(int id, const char* argument) {
  char line[512];
  // The resource text is itself the format, so it must hold no conversion other than one for a
  // string. The result is cut to 511 characters.
  std::snprintf(line, sizeof line, text(id).c_str(), argument);
  return line;
}

std::string resultText(std::int32_t code) {
  char buffer[kResultPaneSize];
  return gameStatusMessage(code, buffer, sizeof buffer) != nullptr ? buffer : "";
}

// The board array has 128 entries of which only those passing onBoard are real squares; the rest
// are skipped before their content is looked at. The king itself is not required, so a side
// without pieces also gives true.
bool onlyKingLeft(const Board88Type& board, std::uint8_t colour) {
  for (int square = 0; square < 128; ++square) {
    if (!onBoard(square) || board[square] == 0) continue;
    if ((board[square] & kColourMask) == colour && (board[square] & kKindMask) != kKing) return false;
  }
  return true;
}

bool inTournamentRoomWithoutGame() {
  GameServices& services = gameServices();
  return services.roomMode() == roommode::kTournament && !services.tournamentGameInProgress();
}

bool engineWithPersonality(const tag_PLAYER& player) {
  return player.type == kPlayerComputer && player.engine != nullptr && player.personality != nullptr;
}

bool outsideEngine(const tag_PLAYER& player) { return player.type == kPlayerComputer && !gameEngineIsMontrel(&player); }

// The engine's view of a score: "-0.05", "3.20", "Mate03", "-Mate02".
std::string scoreText(std::int32_t score) {
  char out[32];
  const std::int32_t size = std::abs(score);
  // Scores are hundredths. From -99 to -1 the division by 100 gives 0 and would lose the sign, so
  // it is written by hand. For -320 the last branch gives -3 and 20, printed as "-3.20".
  if (score >= -99 && score <= -1) std::snprintf(out, sizeof out, "-0.%02d", size);
  else if (size > kEnginePostMateScore - 1) std::snprintf(out, sizeof out, "%sMate%02d", score < 0 ? "-" : "", (10001 - size) / 2);
  else std::snprintf(out, sizeof out, "%0d.%02d", score / 100, size % 100);
  return out;
}

// The time-stamp comment of a move: the mover's total time, and for the
// built-in engine its evaluation.
std::string timeStampComment(const tag_GAME& game, const tag_PLAYER& mover, std::uint32_t usedMilliseconds) {
  const int seconds = static_cast<int>(usedMilliseconds / 1000);
  char line[256];
  // A total of 75400 ms becomes 75 seconds and "01:15"; 3725 seconds become "01:02:05".
  if (seconds > kHoursShownAfter) std::snprintf(line, sizeof line, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else std::snprintf(line, sizeof line, "%02d:%02d", seconds / 60, seconds % 60);
  std::string comment = line;
  (void)game;
  // A person or an outside engine gets the time alone, since the evaluation below is read from the
  // built-in engine's last post.
  if (mover.type != kPlayerComputer || !gameEngineIsMontrel(&mover)) return comment;
  const ENGINE_POST& post = mover.lastPost;
  if (post.ply == kPostPlyBookMove) {
    std::snprintf(line, sizeof line, " (%s)", text(gamestring::kBookMoveMark).c_str());
  } else if (post.ply == kPostPlyEndgameTablesMove) {
    std::snprintf(line, sizeof line, " (%s: %s, %s)", text(gamestring::kScoreLabel).c_str(),
                  scoreText(post.score).c_str(), text(gamestring::kEndgameTablesMark).c_str());
  } else {
    // The ply field packs two depths, the first in its last three digits and the second in the
    // thousands: 18012 prints as "12/18".
    std::snprintf(line, sizeof line, " (%s: %s, %s: %d/%d)", text(gamestring::kScoreLabel).c_str(),
                  scoreText(post.score).c_str(), text(gamestring::kDepthLabel).c_str(), post.ply % 1000,
                  post.ply / 1000);
  }
  return comment + line;
}

// Steps 2 to 5 of a new move that do clock and result work.
void judgeNewMove(tag_GAME& game, CHESSMOVE& stored, std::uint8_t mover) {
  GameServices& services = gameServices();
  // The move is booked on the clocks first, because the time stamp below reads the mover's used
  // time. The time-out then holds while the move is judged and passed on; gameHandleNewMove ends
  // it.
  GTCpostMove(&game);
  GTCtimeOutStart(&game);
  const tag_PLAYER& player = mover == kWhite ? game.white : game.black;
  // Only an empty first slot is filled, so a comment the move already carries is kept.
  if (services.hasCurrentBoard() && services.boardSetting("timestamp_annotation") != 0 &&
      stored.annotations[0] == nullptr) {
    MVaddAnno(&stored, timeStampComment(game, player, gameClockOf(game, mover).used).c_str(), 0);
  }
  // The position is judged before the clock, so a move that ends the game counts even if the
  // mover's time has run out.
  game.result = gameStatus(&game);
  if (game.result >= gamestatus::kStalemate && game.result <= gamestatus::kDrawAgreed) {
    services.playEventSound(kDrawSound);
  }
  if (game.result == 0 && gameStatusTimeExpired(&game, mover)) {
    // With this flag the overstepped time becomes the result, and gameHandleNewMove ends the game
    // with it. Without it the result stays 0: the players are told of the expired time and play
    // goes on.
    if (hasFlag(game, gameflag::kFlagFallLoses)) {
      game.result = mover == kWhite ? gamestatus::kWhiteTimeOut : gamestatus::kBlackTimeOut;
    } else {
      gameHandleTimeElapsed(&game, mover);
    }
  }
  gameUpdateStatusBar(&game, kStatusReasonNewMove);
}

// Tells the engines of the new move (steps 7 to 10).
void tellEnginesOfNewMove(tag_GAME& game, CHESSMOVE& stored, std::uint8_t mover) {
  tag_PLAYER* onMove = gamePlayerOnMove(&game);
  // In this mode the engines are kept up to date with the moves but are not asked for a reply.
  const bool followOnly = hasFlag(game, gameflag::kEnginesFollowOnly);
  if (onMove->type == kPlayerComputer) {
    const bool white = game.side == kWhite;
    // The engine gets its own remaining time first and its opponent's second, so the two arguments
    // swap with the colour on move.
    gameEngineAddMove(onMove, &stored, gamePlayerTimeRemaining(&game, white ? 1 : 0),
                      gamePlayerTimeRemaining(&game, white ? 0 : 1));
    if (!followOnly) gameEngineYourTurn(&game);
  }
  const WB_MOVE wb = gameEngineMoveToWb(stored);
  if (followOnly) {
    // The side on move was served above if it is a computer. Here the side that has just moved and
    // the third seat get the move too, so that all keep the same position.
    wbAddMove(static_cast<WB_ENGINE*>((mover == kWhite ? game.white : game.black).engine), &wb);
    wbAddMove(static_cast<WB_ENGINE*>(game.third.engine), &wb);
  }
  if (game.third.engine != nullptr && game.mentorMode == kMentorMonitor) {
    gameEngineAddMove(&game.third, &stored, gamePlayerTimeRemaining(&game, 1), gamePlayerTimeRemaining(&game, 0));
  }
  if (onMove->type == kPlayerRemote) gameServices().sendOnlineMove(&game, stored);
}

// Puts the players' engines into force mode and tells them a move replayed.
void tellEnginesOfReplay(tag_GAME& game, const CHESSMOVE& move) {
  // Each player's engine is stopped before it gets the move, and hears its own time first. The
  // third seat gets White's time first.
  const std::int32_t white = gamePlayerTimeRemaining(&game, 1);
  const std::int32_t black = gamePlayerTimeRemaining(&game, 0);
  gameEngineStop(&game.white);
  gameEngineStop(&game.black);
  gameEngineAddMove(&game.white, &move, white, black);
  gameEngineAddMove(&game.black, &move, black, white);
  if (game.mentorMode == kMentorMonitor) gameEngineAddMove(&game.third, &move, white, black);
}

void undoInEngines(tag_GAME& game) {
  for (tag_PLAYER* player : {&game.white, &game.black}) {
    // Stopping comes before the undo, so that an engine does not go on searching from the position
    // being taken back.
    gameEngineStop(player);
    wbUndoMove(static_cast<WB_ENGINE*>(player->engine));
  }
  if (game.mentorMode == kMentorMonitor) wbUndoMove(static_cast<WB_ENGINE*>(game.third.engine));
}

void syncEnginesOnStart(tag_GAME& game) {
  std::vector<tag_PLAYER*> players{&game.white, &game.black};
  if (game.mentorMode == kMentorMonitor) players.push_back(&game.third);
  for (tag_PLAYER* player : players) {
    if (player->engine == nullptr) continue;
    gameEngineStop(player);
    // Syncing with no moves puts the engine on the start position in one step, however many moves
    // it had been told. Only the third seat is given a number of lines; the players get 0.
    gameEngineSync(player, &game.startBoard, nullptr, 0, game.startSide, game.firstMoveNumber,
                   player->role == kRoleThird ? game.mentorLines : 0);
  }
  wbAnalMode(static_cast<WB_ENGINE*>(game.third.engine), 1, game.mentorLines);
}

bool blunderChecksWanted(const tag_GAME& game) {
  return hasFlag(game, gameflag::kBlunderChecks) && gameServices().blunderAlertsOn();
}

bool atEndOfLine(tag_GAME& game) { return gameMoveNext(&game) == nullptr; }

void showGameOverBox(tag_GAME& game) {
  gameServices().modelessMessageBox(resultText(game.result), kBoxOk, nullptr, &game, kGameOverBoxTimeout);
}

}  // namespace

int gameHandleNewMove(tag_GAME* game, CHESSMOVE* move, int sound, int dropped) {
  if (game == nullptr || move == nullptr) return -1;
  // The seat is looked up only for a valid side. The check belongs to the position about to
  // change, so it is cancelled before the move is added.
  if ((game->side == kWhite || game->side == kBlack) && gamePlayerOnMove(game)->type == kPlayerHuman) {
    gameEngineBlunderCheckCancel(game);
  }
  GameServices& services = gameServices();
  services.stopSpokenInstruction();
  // The sound is chosen from the board before the move, so this must precede gameMoveAdd.
  if (sound != 0) services.playMoveSound(*move, game->board, game->side);
  // Kept now because adding the move passes the turn; the later steps need to know who moved.
  const std::uint8_t mover = game->side;
  CHESSMOVE* stored = gameMoveAdd(game, move);
  if (stored == nullptr) return -1;
  if (!quiet(*game)) judgeNewMove(*game, *stored, mover);
  // Windows are told once the result is judged but before the engines hear of the move, so they
  // see the finished position before any reply is asked for.
  services.notifyGameChanged(dropped != 0 ? gamechange::kNewMoveDropped : gamechange::kNewMove, game);
  tellEnginesOfNewMove(*game, *stored, mover);
  if (!hasFlag(*game, gameflag::kEnginesFollowOnly)) GTCtimeOutEnd(game);
  if (quiet(*game)) return 0;
  // judgeNewMove only stores the result. The ending itself waits until here, after the windows and
  // engines have received the last move.
  if (game->result != 0) {
    gameHandleGameOver(game, game->result);
  } else if (blunderChecksWanted(*game)) {
    gameEngineBlunderCheckStart(game);
  }
  return 0;
}

int gameHandleReplayMove(tag_GAME* game, int /*ignored*/, int sound) {
  if (game == nullptr) return -1;
  gameEngineBlunderCheckCancel(game);
  // Stepping forward changes both, and the sound needs the position and side as they were before
  // the move.
  const Board88Type before = game->board;
  const std::uint8_t side = game->side;
  CHESSMOVE* move = gameMoveForward(game);
  if (move == nullptr) return -1;
  // Read after the step, so it tells whether the replayed move is the last of its line. Only there
  // do the clocks run again and a computer is asked to move; in mid-line the game is just being
  // looked through.
  const bool endOfLine = atEndOfLine(*game);
  if (!quiet(*game)) {
    GTCpostMove(game);
    GTCtimeOutStart(game);
    // The time-out begun above ends only for an unfinished game at the end of its line. Otherwise
    // the clocks stay stopped.
    if (game->result == 0 && endOfLine) GTCtimeOutEnd(game);
  }
  GameServices& services = gameServices();
  services.clearStatusPane(kGamePane);
  if (sound != 0) services.playMoveSound(*move, before, side);
  services.notifyGameChanged(gamechange::kReplay, game);
  tellEnginesOfReplay(*game, *move);
  if (gamePlayerOnMove(game)->type == kPlayerComputer && endOfLine) gameEngineYourTurn(game);
  if (!hasFlag(*game, gameflag::kQuietMoves)) {
    gameUpdateStatusBar(game, kStatusReasonReplay);
    if (endOfLine && game->result != 0) services.setStatusPaneText(kGamePane, resultText(game->result));
  }
  return 0;
}

int gameHandleSetMove(tag_GAME* game, int index, int notify) {
  if (game == nullptr) return -1;
  gameEngineBlunderCheckCancel(game);
  const int start = gameMoveCurrentIndex(game);
  if (start == index) return 0;
  GameServices& services = gameServices();
  if (notify != 0) services.notifyGameChanged(gamechange::kJumpBegins, game);
  // The start needs no walk: tree cursor, board and side are set directly and must be set
  // together. The engines are then synced to the same position, and the clocks are started afresh
  // and put in time-out.
  if (index == 0) {
    MLsetByIndex(game->moveList, 0);
    game->board = game->startBoard;
    game->side = game->startSide;
    syncEnginesOnStart(*game);
    GTCstartGameClocks(game);
    GTCtimeOutStart(game);
  } else {
    // At most one of the two loops does any work, depending on the direction, and a failed step
    // ends it. From move 12 to 5 there are 7 takebacks and the result is 7.
    while (index < gameMoveCurrentIndex(game) && gameHandleTakeback(game, 0) == 0) {}
    while (index > gameMoveCurrentIndex(game) && gameHandleReplayMove(game, 0, 0) == 0) {}
  }
  if (notify != 0) services.notifyGameChanged(gamechange::kJumpEnds, game);
  // The index is read again because a line may be shorter than asked for: a jump to 20 in a line
  // of 9 moves stops at 9 and returns -1.
  const int reached = gameMoveCurrentIndex(game);
  return reached != index ? -1 : std::abs(reached - start);
}

int gameHandleTakeback(tag_GAME* game, int /*ignored*/) {
  if (game == nullptr) return -1;
  gameEngineBlunderCheckCancel(game);
  // The clocks are set back while the move is still the current one, before gameMoveBack leaves
  // it.
  if (!quiet(*game)) GTCpostTakeback(game);
  if (gameMoveBack(game) == nullptr) return -1;
  if (!hasFlag(*game, gameflag::kQuietMoves)) gameUpdateStatusBar(game, kStatusReasonTakeback);
  // The clocks stay in time-out after a takeback. The moves behind are still in the tree and the
  // stored result is untouched, so the user can replay them.
  if (!quiet(*game)) GTCtimeOutStart(game);
  gameServices().notifyGameChanged(gamechange::kTakeback, game);
  undoInEngines(*game);
  return 0;
}

int gameHandleTakebackAndDelete(tag_GAME* game, int /*ignored*/) {
  if (game == nullptr) return -1;
  gameEngineBlunderCheckCancel(game);
  if (!quiet(*game)) GTCpostTakeback(game);
  CHESSMOVE* takenBack = gameMoveBack(game);
  if (takenBack == nullptr) return -1;
  GameServices& services = gameServices();
  // The deleted line may have held the end of the game, so its result goes with it and play can
  // continue from here. This is also why the time-out is ended below, unlike in a plain takeback.
  game->result = 0;
  services.clearStatusPane(kGamePane);
  if (!hasFlag(*game, gameflag::kQuietMoves)) {
    if (!hasFlag(*game, gameflag::kQuietMovesKeepClock)) GTCtimeOutEnd(game);
    gameUpdateStatusBar(game, kStatusReasonTakeback);
  }
  services.notifyGameChanged(gamechange::kTakeback, game);
  // The board already shows the parent: the cursor alone steps onto the
  // move taken back, which then goes with the line behind it.
  for (int i = 0; MLsetIthAlt(game->moveList, i) != nullptr || i == 0; ++i) {
    if (i == 0 && MLsetNext(game->moveList) == nullptr) break;
    // The first pass steps to the next move, later ones try its alternatives. Comparing the
    // pointer makes sure that only the move taken back is deleted, even when it is not the first
    // of them.
    if (MLget(game->moveList) == takenBack) {
      MLdelete(game->moveList);
      break;
    }
  }
  if (MLget(game->moveList) == takenBack) MLsetPrev(game->moveList);
  services.notifyGameChanged(gamechange::kResumed, game, kScoreboardWindow);
  undoInEngines(*game);
  return 0;
}

void gameActivate(tag_GAME* game) {
  if (game == nullptr) return;
  GameServices& services = gameServices();
  if (game->notation != static_cast<std::uint32_t>(services.notation())) gameChangeNotation(game, services.notation());
  GTCstartGameClocks(game);
  // At the start position the clocks wait in time-out until a first move is made.
  if (gameMoveCurrentIndex(game) == 0) GTCtimeOutStart(game);
  // Every move to the current one, however long the game.
  const std::vector<CHESSMOVE> moves = gameMovesToCurrent(*game);
  for (tag_PLAYER* player : {&game->white, &game->black}) {
    // Each player's engine is set up and then given the start position with all moves so far, so
    // it must be in step before it is asked to move below.
    gameEngineInit(player, game);
    gameEngineSync(player, &game->startBoard, moves.data(), static_cast<int>(moves.size()), game->startSide,
                   game->firstMoveNumber, 0);
  }
  if (game->mentorUsers == 0) {
    char status[kResultPaneSize];
    if (gameEngineStatusString(kEngineStatusMentor, gamestring::kEngineIdle, status, sizeof status) != nullptr) {
      services.setStatusPaneText(kEnginePane, status);
    }
  }
  // Made current before an engine is asked to move, since later callbacks compare their game with
  // the current one.
  setCurrentGame(game);
  if (!hasFlag(*game, gameflag::kNoEngineOnActivation) && engineWithPersonality(*gamePlayerOnMove(game))) {
    game->result = gameStatus(game);
    gamePlayerOnMove(game)->preparedSource = 0;
    gameEngineYourTurn(game);
  }
  if (blunderChecksWanted(*game)) gameEngineMonitorStart(game, 0);
  services.closeModelessMessageBox();
}

void gameDeActivate(tag_GAME* game) {
  if (game == nullptr) return;
  gameEngineBlunderCheckCancel(game);
  gameEngineAnalysisDrop(game);
  GameServices& services = gameServices();
  // The queue is held while the engines quit. What is queued under this game's id is flushed
  // before the queue is released, so nothing from the stopped engines reaches the game afterwards.
  services.holdEngineQueue(true);
  GTCtimeOutStart(game);
  // Both seats may share one engine. Clearing Black's pointer makes the loop below quit it once
  // instead of twice.
  if (game->black.engine == game->white.engine) game->black.engine = nullptr;
  for (tag_PLAYER* player : {&game->white, &game->black, &game->third}) gameEngineQuit(player);
  // The pane is shared by the games, so only the current one may reset it.
  if (getCurrentGame() == game) {
    char status[kResultPaneSize];
    if (gameEngineStatusString(kEngineStatusMentor, gamestring::kEngineIdle, status, sizeof status) != nullptr) {
      services.setStatusPaneText(kEnginePane, status);
    }
  }
  // The mentor state describes the third engine, which has just quit. gameActivate relies on
  // mentorUsers being 0 to show the idle text.
  game->mentorMode = 0;
  game->mentorUsers = 0;
  game->mentorFlag = 0;
  game->mentorMoveIndex = 0;
  game->mentorLines = 0;
  game->mentorTask = nullptr;
  services.flushEngineQueue(&game->id);
  services.holdEngineQueue(false);
}

int gameHandlePause(tag_GAME* game) {
  if (game == nullptr) return -1;
  if (game->result != 0) return 0;
  GameServices& services = gameServices();
  // Refused with a message in the pane but still returning 0; -1 is kept for a null game.
  if (game->mentorMode >= 2 || inTournamentRoomWithoutGame()) {
    services.setStatusPaneText(kGamePane, text(gamestring::kMentorBusy));
    return 0;
  }
  services.pauseGameExecution(true);
  // The time the mover has used on this move so far, stops left out.
  const std::uint32_t elapsed = GTCcurrentMoveTime(game);
  gameDeActivate(game);
  // The board stays hidden for as long as the box is open.
  services.hideBoardPosition(true);
  services.messageBox(text(gamestring::kGamePaused), kBoxOk);
  services.hideBoardPosition(false);
  gameActivate(game);
  // An engine begins its search anew, so its move is rewound. A person keeps the time already
  // spent: with 20000 used and the game time at 500000, the move start becomes 480000.
  if (engineWithPersonality(*gamePlayerOnMove(game))) {
    GTCrewindCurrentMove(game);
  } else {
    _TIME_CONTROL& clock = gameClockOf(*game, game->side);
    clock.moveStart = getGameTime() - elapsed;
    clock.moveElapsed = elapsed;
  }
  services.pauseGameExecution(false);
  gameEngineYourTurn(game);
  services.notifyGameChanged(gamechange::kResumed, game);
  return 0;
}

int gameHandleResign(tag_GAME* game) {
  if (game == nullptr) return -1;
  // The second test catches a position that is already decided although no result has been stored
  // yet.
  if (game->result != 0 || gameStatus(game) != 0) return 0;
  GameServices& services = gameServices();
  const bool bothComputers = game->white.type == kPlayerComputer && game->black.type == kPlayerComputer;
  if (inTournamentRoomWithoutGame() || bothComputers) {
    services.setStatusPaneText(kGamePane, text(gamestring::kNotPossibleNow));
    return 0;
  }
  if (services.messageBox(text(gamestring::kConfirmResign), kBoxYesNo) != kAnswerYes) return 0;
  // The person resigns, whoever is on move. If White is human and Black's engine is thinking, the
  // side is Black and flipping the colour gives White, so White has lost.
  const std::uint8_t resigning = gamePlayerHumanOnMove(game) ? game->side : game->side ^ kColourMask;
  gameHandleGameOver(game, resigning == kBlack ? gamestatus::kBlackLost : gamestatus::kWhiteLost);
  return 0;
}

int gameHandleOfferDraw(tag_GAME* game) {
  if (game == nullptr) return -1;
  if (game->result != 0 || gameStatus(game) != 0) return 0;
  GameServices& services = gameServices();
  if (!gamePlayerHumanOnMove(game) || inTournamentRoomWithoutGame()) {
    services.setStatusPaneText(kGamePane, text(gamestring::kNotPossibleNow));
    return 0;
  }
  tag_PLAYER& opponent = game->side == kWhite ? game->black : game->white;
  if (opponent.type == kPlayerRemote) return 0;
  if (opponent.type == kPlayerHuman) {
    if (services.messageBox(text(gamestring::kAcceptDrawOffer), kBoxQuestionYesNoCancel) == kAnswerYes) {
      gameHandleGameOver(game, gamestatus::kDrawAgreed);
    }
    return 0;
  }
  // An outside engine is only passed the offer; nothing is decided here and the result stays as it
  // is.
  if (outsideEngine(opponent)) {
    wbOfferDraw(static_cast<WB_ENGINE*>(opponent.engine));
    return 0;
  }
  const std::string name = opponent.hideName != 0 ? text(gamestring::kComputerName) : opponent.name;
  bool accepts = false;
  // The early refusal applies only to games from the normal start position; in a set-up position
  // the evaluation counts from the first move. Without a personality the offer is declined.
  if (!(gameStatusDefaultStartPosition(game) && gameMoveCount(game) < kOpeningPlies) && opponent.personality) {
    const std::int32_t contempt =
        std::clamp(gamePersonalityWord(*opponent.personality, kDrawContemptWord), -kDrawContemptLimit, kDrawContemptLimit);
    // The stored score is seen from White's side, so Black's is negated. With a contempt of 50, a
    // black engine at +80 sees -80 and accepts, while at +30 it sees -30 and declines. A negative
    // contempt lets it accept even when slightly ahead.
    const std::int32_t view = opponent.role == kRoleBlack ? -opponent.lastPost.score : opponent.lastPost.score;
    accepts = view <= -contempt;
  }
  if (accepts) {
    gameHandleGameOver(game, gamestatus::kDrawAgreed);
  } else {
    services.messageBox(formatted(gamestring::kDrawDeclined, name.c_str()), kBoxOk);
  }
  return 0;
}

void gameEngineHandleDrawOfferCallback(int answer, tag_GAME* game) {
  // The box may outlive its game's turn: only the current game still going on.
  if (answer != kAnswerYes || game == nullptr || game != getCurrentGame() || game->result != 0) return;
  gameHandleGameOver(game, gamestatus::kDrawAgreed);
}

int gameHandleGameOver(tag_GAME* game, std::int32_t code) {
  if (game == nullptr) return -1;
  game->result = code;
  // A side whose opponent has only a king left cannot lose on time: the game is drawn instead.
  if (code == gamestatus::kWhiteTimeOut && onlyKingLeft(game->board, kBlack)) game->result = gamestatus::kInsufficientMaterial;
  if (code == gamestatus::kBlackTimeOut && onlyKingLeft(game->board, kWhite)) game->result = gamestatus::kInsufficientMaterial;
  GameServices& services = gameServices();
  if (!hasFlag(*game, gameflag::kNoResultText)) services.setStatusPaneText(kGamePane, resultText(game->result));
  // An online game is finished by its service, so the notification, boxes and timer below are
  // skipped.
  if (hasFlag(*game, gameflag::kOnline)) {
    services.endOnlineGame(game, game->result);
    return 0;
  }
  services.notifyGameChanged(gamechange::kGameOver, game);
  if (!hasFlag(*game, gameflag::kRated | gameflag::kTournament)) {
    // An exercise shows its box whatever the box flags say. Other games show it only when none of
    // the flags below is set.
    if (hasFlag(*game, gameflag::kExercise)) {
      services.cancelExercise();
      showGameOverBox(*game);
    } else if (!hasFlag(*game, gameflag::kNoResultText | gameflag::kNoGameOverBox1000 | gameflag::kNoGameOverBox8000 |
                                      gameflag::kNoGameOverBox20000 | gameflag::kNoGameOverBox800)) {
      showGameOverBox(*game);
    }
    return 0;
  }
  if (code == gamestatus::kNoResult) return 0;
  // Rated and tournament games get no box. Stopping first restarts a timer that is already
  // running, and gameHandleGameOverAudioTimeout shows the outcome later.
  services.stopEndOfGameTimer();
  services.startEndOfGameTimer();
  return 0;
}

void gameHandleGameOverAudioTimeout() {
  GameServices& services = gameServices();
  // Returning before the timer is stopped leaves it running, so the results wait until the spoken
  // text is over.
  if (services.spokenInstructionPlaying()) return;
  services.stopEndOfGameTimer();
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return;
  // Tournament is tested first, so a game with both flags is reported as a tournament result only.
  if (hasFlag(*game, gameflag::kTournament)) services.reportTournamentResult(game);
  else if (hasFlag(*game, gameflag::kRated)) services.showRatedGameResults(game);
}

void gameHandleTimeElapsed(tag_GAME* game, std::uint8_t colour) {
  if (game == nullptr) return;
  _TIME_CONTROL& clock = gameClockOf(*game, colour);
  // The mark lets the message appear once per clock, although the expiry can be noticed again
  // after later moves.
  if (clock.expired != 0) return;
  clock.expired = 1;
  GameServices& services = gameServices();
  services.modelessMessageBox(text(colour == kWhite ? gamestring::kWhiteTimeRanOut : gamestring::kBlackTimeRanOut),
                              kBoxOk, nullptr, game, kGameOverBoxTimeout);
  if (hasFlag(*game, gameflag::kOnline)) services.onlineTimeExpired(game, colour);
}

void gameMoveAltSet(tag_GAME* game, int n) {
  if (game == nullptr || gameMoveGetLast(game) == nullptr) return;
  // The alternatives belong to the position before the current move, so that move is taken back
  // first. For n = 2 the cursor goes to the next move and two alternatives on, then back to the
  // parent, and the replay plays the one chosen.
  gameHandleTakeback(game, 0);
  MLsetNext(game->moveList);
  for (int i = 0; i < n; ++i) MLsetNextAlt(game->moveList);
  MLsetPrev(game->moveList);
  gameHandleReplayMove(game, 0, 0);
  // The end of the line is reached with the plain tree steps, so clocks, engines and windows
  // notice nothing. The count brings the board back by exactly as many moves.
  int walked = 0;
  while (gameMoveForward(game) != nullptr) ++walked;
  game->result = gameStatus(game);
  for (; walked > 0; --walked) gameMoveBack(game);
}
