/*
 * Runs a helper engine in the game's third seat and shares it between the monitor, hints, advice,
 * analyses and blunder checks. A start function activates its mode, sends the engine the game's
 * moves and sets it thinking. The engine's answer comes to gameEngineMentorRcvMove, which picks
 * the finish function by the active mode. Finishing deactivates the mode: the engine quits with
 * its last user, or goes back to monitoring. The state lies in the game's mentor fields, some of
 * which deactivation clears, so finish functions read what they need first.
 */
#include "game_mentor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "advice_texts.h"
#include "chess_rules.h"
#include "game_analysis.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor_internal.h"
#include "game_moves.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"

using namespace board88;

namespace {

constexpr int kStatusTextSize = 256;
constexpr int kMentorNameSize = 260;
constexpr int kAdviceInfoSlot = 4;
constexpr int kHintLevelSeconds = 1;
constexpr int kBlunderCheckLevelSeconds = 3;
constexpr std::int32_t kOneCentisecond = 1;
// Scores of 500 and more, before and after the move, count as won either way and raise no alert.
constexpr int kBothWinning = 499;

// The record of a running blunder check.
struct BlunderCheckTask {
  CHESSMOVE* move;      // the move just played, in the tree
  CHESSMOVE* previous;  // the move before it
  const tag_PLAYER* mover;
  // Set by gameEngineBlunderCheckCancel, so that the shared finish frees the task without an
  // alert.
  bool cancelled;
};

// The record the advice worker writes from.
struct AdviceTask {
  // An identifier, not a pointer, since the game may be gone when the text is ready.
  GUID gameId;
  std::uint32_t simple;
  int notation;
  // A copy of the position, so the worker does not depend on the game's board, which may change
  // meanwhile.
  Board88Type board;
  std::uint8_t side;
  CHESSMOVE moves[kAdviceVariationLimit];
  int moveIndex;
  // Holds the capacity of moves before the conversion and the number of converted moves after it.
  int count;
  char text[kAdviceTextSize];
};

std::string text(int id) { return gameServices().stringResource(id); }

// The mode's text in the engine pane.
void showEngineStatus(int textId) {
  char status[kStatusTextSize];
  if (gameEngineStatusString(kEngineStatusMentor, textId, status, sizeof status) != nullptr) {
    gameServices().setStatusPaneText(kEnginePane, status);
  }
}

// Expects a single mode. The game's combined mask, such as kMonitor with kHint, would match no
// case and give the default text.
int modeStatusText(std::uint32_t mode) {
  switch (mode) {
    case mentormode::kMonitor: return 288;
    case mentormode::kAdvice: return 289;
    case mentormode::kMateSearch: return 291;
    case mentormode::kHint: return 293;
    case mentormode::kBlunderCheck: return 292;
    default: return 290;  // the analyses
  }
}

// Fills the third seat with the mentor's personality and starts its engine.
bool startMentorEngine(tag_GAME& game) {
  tag_PLAYER mentor{};
  const std::string name = gameServices().profileString("mentor", "personality", "Quorvin");
  std::snprintf(mentor.name, sizeof mentor.name, "%.*s", kMentorNameSize - 1, name.c_str());
  mentor.type = kPlayerComputer;
  mentor.role = kRoleThird;
  gamePlayerChange(&game, &mentor, kRoleThird);
  gameEngineInit(&game.third, &game);
  // The engine pointer is the sign of success; gameEngineMentorActivate takes back its user count
  // when it is null.
  return game.third.engine != nullptr;
}

int legalMoveCount(const tag_GAME& game) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game.board, list, count, game.side);
  return count;
}

// The move's flags completed on the game's board; false for no move or an
// illegal one.
bool legalOnBoard(const tag_GAME& game, CHESSMOVE* move) {
  if (move == nullptr) return false;
  eValidateMoveFlags(game.board, game.side, move, 1);
  return move->flags != moveflags::kIllegal;
}

void setAdviceText(tag_GAME& game, int index, const char* advice) {
  // At index 0 no move has been played, so the advice belongs to the game's own block, where an
  // empty text is stored as null. For later indexes it is attached to the move.
  if (index == 0) {
    gameRelease(game.info.annotations[kAdviceInfoSlot]);
    game.info.annotations[kAdviceInfoSlot] = advice != nullptr && advice[0] != '\0' ? gameCopyText(advice) : nullptr;
    return;
  }
  MVaddAnno(gameMoveGetByIndex(&game, index), advice, kAdviceInfoSlot);
}

void adviceDone(int code) { gameServices().postWindowMessage(nullptr, kAdviceDoneMessage, code, 0); }

// The hint ends without a move: interface back, the text in the game pane.
void endHintUnanswered(tag_GAME& game) {
  GameServices& services = gameServices();
  services.stopHintTimer();
  services.enableAppInterface(true);
  gameEngineMentorDeActivate(&game, mentormode::kHint);
  services.setStatusPaneText(kGamePane, text(gamestring::kNoHint));
}

// These three undo the packing of gameMentorEval. The narrowing casts do the masking: evalTo
// shifts by 16 and keeps the low byte, dropping the from square above it.
std::int16_t evalScore(std::uint32_t eval) { return static_cast<std::int16_t>(eval & 0xFFFF); }
std::uint8_t evalFrom(std::uint32_t eval) { return static_cast<std::uint8_t>(eval >> 24); }
std::uint8_t evalTo(std::uint32_t eval) { return static_cast<std::uint8_t>(eval >> 16); }

// Compares the engine's view before the move, stored on the previous move, with its view after it.
// With 40 before and -180 after, the difference is 220, so the alert is due if the threshold is
// below 220. With 900 and 520 there is none, as both exceed kBothWinning.
bool blunderAlertDue(const BlunderCheckTask& task) {
  if (task.move == nullptr || task.previous == nullptr || task.cancelled || task.mover->type != kPlayerHuman) {
    return false;
  }
  const std::uint32_t best = task.previous->mentorEval;
  // The mover played the very move the engine had named as best, so a changed score is not held
  // against it.
  if (task.move->from == evalFrom(best) && task.move->to == evalTo(best)) return false;
  const int before = evalScore(best);
  const int after = evalScore(task.move->mentorEval);
  if (before > kBothWinning && after > kBothWinning) return false;
  return std::abs(after - before) > gameServices().blunderAlertThreshold();
}

}  // namespace

WB_ENGINE* mentorLink(const tag_GAME& game) { return static_cast<WB_ENGINE*>(game.third.engine); }

// Sends the start position and the moves up to the current one, so the engine stands where the
// game stands. The start functions here call it after activation and before mentorThink.
void mentorSyncWithGame(tag_GAME& game) {
  const std::vector<CHESSMOVE> moves = gameMovesToCurrent(game);
  gameEngineSync(&game.third, &game.startBoard, moves.data(), static_cast<int>(moves.size()), game.startSide,
                 game.firstMoveNumber, 0);
}

void mentorThink(tag_GAME& game, int seconds, std::int32_t centiseconds, int moves) {
  WB_ENGINE* link = mentorLink(game);
  // The level is set before the engine is woken. wbChangeLevel takes moves before seconds, the
  // reverse of this function's order.
  wbChangeLevel(link, moves, seconds, 0, 0);
  wbWakeUp(link, centiseconds, centiseconds, game.side == kWhite ? 0 : 1, 1);
}

// Two thirds of the time asked for, at least 1. Multiplying first keeps the precision: 30 gives
// 1200 / 60 = 20, while 1 gives 40 / 60 = 0 and is raised to 1.
int mentorSeconds(int seconds) { return std::max(seconds * 40 / 60, 1); }

// Returns 1 only when the mode was newly set up. A 0 can mean a refusal, because another task is
// running or the engine did not start, or a further monitor user, who is counted all the same.
int gameEngineMentorActivate(tag_GAME* game, std::uint32_t mode, void* task) {
  if (game == nullptr || game->mentorMode > mentormode::kMonitor) return 0;
  ++game->mentorUsers;
  if (game->third.engine != nullptr) {
    // A second user of the monitor: the running engine goes on as it is.
    if (mode == mentormode::kMonitor) return 0;
    // The monitor's endless analysis has to stop before the same engine can take on a task.
    wbAnalMode(mentorLink(*game), 0, 0);
  } else if (!startMentorEngine(*game)) {
    // Refused: the game stays as it was.
    --game->mentorUsers;
    return 0;
  }
  tag_PLAYER& third = game->third;
  // Results of an earlier task must not pass for this one's; gameEngineAdviceFinish, for one,
  // judges by whether lastPost has a variation.
  third.lastPost = ENGINE_POST{};
  third.lastStat = ENGINE_STAT{};
  third.hintMove = CHESSMOVE{};
  third.preparedMove = CHESSMOVE{};
  game->mentorTask = task;
  game->mentorLines = 0;
  // The monitor's bit stays set beside the new mode, so deactivation can return to monitoring.
  game->mentorMode |= mode;
  showEngineStatus(modeStatusText(mode));
  gameServices().mentorLinesCleared();
  return 1;
}

// Gives up one use of the engine. If a hint ends while one monitor user remains, the count goes
// from 2 to 1, the hint's bit is cleared and the analysis resumes on the current position. At 0
// the mentor fields are reset and the engine quits.
int gameEngineMentorDeActivate(tag_GAME* game, std::uint32_t mode) {
  if (game == nullptr || (game->mentorMode & mode) == 0) return 0;
  GameServices& services = gameServices();
  --game->mentorUsers;
  // The pointer is dropped, not freed; the blunder check's finish takes it beforehand and deletes
  // the task itself.
  game->mentorTask = nullptr;
  game->mentorMoveIndex = 0;
  game->mentorLines = services.mentorMaxBestLines();
  if (game->mentorMode != mentormode::kMonitor) services.mentorLinesCleared();
  if (game->mentorUsers < 1) {
    game->mentorMode = 0;
    game->mentorUsers = 0;
    game->mentorFlag = 0;
    game->mentorLines = 0;
    gameEngineQuit(&game->third);
    showEngineStatus(gamestring::kEngineIdle);
    return 1;
  }
  showEngineStatus(modeStatusText(mentormode::kMonitor));
  // Another user still needs the engine, so the monitor's bit and the running analysis are left
  // alone.
  if (mode == mentormode::kMonitor) return 1;
  game->mentorMode &= ~mode;
  mentorSyncWithGame(*game);
  wbAnalMode(mentorLink(*game), 1, game->mentorLines);
  return 1;
}

// A lines value of -1 keeps the present number of lines.
int gameEngineMonitorStart(tag_GAME* game, int lines) {
  if (game == nullptr) return 0;
  if (lines == -1) lines = game->mentorLines;
  WB_ENGINE* link = mentorLink(*game);
  const bool analysing = wbGetAnalMode(link) != 0;
  // The analysis is stopped here so that it can start again below with the new number of lines.
  if (analysing && (lines > game->mentorLines || lines > 1)) wbAnalMode(link, 0, 0);
  const bool activated = gameEngineMentorActivate(game, mentormode::kMonitor, nullptr) == 1;
  if (activated) mentorSyncWithGame(*game);
  // The link is fetched again because activation may just have started the engine, which leaves
  // the earlier pointer out of date.
  if (analysing || activated) wbAnalMode(mentorLink(*game), 1, lines);
  // Set last, since activation resets the line count to 0.
  game->mentorLines = lines;
  return 1;
}

void gameEngineMonitorStop(tag_GAME* game) { gameEngineMentorDeActivate(game, mentormode::kMonitor); }

bool gameEngineBlunderMonitorStart(tag_GAME* game) {
  if (game == nullptr) return false;
  gameEngineMonitorStart(game, 0);
  // gameEngineMonitorStart returns 1 for any game that is not null, so the mode bit tells whether
  // monitoring is really on.
  return (game->mentorMode & mentormode::kMonitor) != 0;
}

int gameEngineBlunderMonitorStop(tag_GAME* game) {
  gameEngineMonitorStop(game);
  return 1;
}

int gameEngineHintStart(tag_GAME* game) {
  if (game == nullptr || legalMoveCount(*game) == 0) return 0;
  GameServices& services = gameServices();
  if (gamePlayerOnMove(game)->type != kPlayerHuman) {
    services.setStatusPaneText(kGamePane, text(gamestring::kNotPossibleNow));
    return 0;
  }
  if (gameEngineMentorActivate(game, mentormode::kHint, nullptr) == 0) return 0;
  // The interface is locked only after activation succeeded, so a refused hint leaves it usable.
  // endHintUnanswered or gameEngineHintFinish unlocks it.
  services.enableAppInterface(false);
  // Remembered so that the finish can tell whether the game has moved on since the question was
  // asked.
  game->mentorMoveIndex = gameMoveCurrentIndex(game);
  mentorSyncWithGame(*game);
  mentorThink(*game, kHintLevelSeconds, kOneCentisecond, 1);
  services.startHintTimer(kHintTimeLimitMilliseconds);
  return 1;
}

void gameEngineHintFinish(tag_GAME* game, CHESSMOVE* move) {
  if (game == nullptr) return;
  // Compared before the deactivation, which resets mentorMoveIndex to 0.
  const bool sameMove = game->mentorMoveIndex == gameMoveCurrentIndex(game);
  GameServices& services = gameServices();
  services.stopHintTimer();
  services.enableAppInterface(true);
  gameEngineMentorDeActivate(game, mentormode::kHint);
  // By now the timer is stopped and the interface is back, so a stale, missing or illegal move can
  // simply be dropped.
  if (!sameMove || !legalOnBoard(*game, move)) return;
  eNotateMove(game->board, *move, game->side, static_cast<int>(game->notation), move->notation);
  char question[512];
  // The resource text serves as the format string and receives the move's notation as its one
  // argument.
  std::snprintf(question, sizeof question, text(gamestring::kPlayHint).c_str(), move->notation);
  if (services.messageBox(question, kBoxYesNo) == kAnswerYes) gameHandleNewMove(game, move, 1, 0);
}

void gameEngineHintTimeout() {
  tag_GAME* game = getCurrentGame();
  // The timer names no game, so the current one is taken. The mode test makes a timeout that
  // arrives after the hint ended harmless.
  if (game != nullptr && (game->mentorMode & mentormode::kHint) != 0) endHintUnanswered(*game);
}

int gameEngineHintCancel(tag_GAME* game) {
  if (game == nullptr || (game->mentorMode & mentormode::kHint) == 0) return 0;
  endHintUnanswered(*game);
  return 1;
}

int gameEngineAdviceStart(tag_GAME* game, int seconds, int simple) {
  // A null game is turned away here too, as activation returns 0 for it.
  if (gameEngineMentorActivate(game, mentormode::kAdvice, nullptr) == 0) return 0;
  const int index = gameMoveCurrentIndex(game);
  // The old advice is removed at once, so that it does not stand there as the answer if no new one
  // is made.
  setAdviceText(*game, index, nullptr);
  game->third.lastPost = ENGINE_POST{};
  game->mentorFlag = simple != 0 ? 1 : 0;
  game->mentorMoveIndex = index;
  mentorSyncWithGame(*game);
  const int thinking = mentorSeconds(seconds);
  // With 30 seconds asked for, thinking is 20 and the time passed on is 20 * 6000 = 120000.
  mentorThink(*game, thinking, thinking * 6000, 0);
  return 1;
}

// Copies what the text needs into a task while the mentor's state is still intact, then
// deactivates the mode and hands the task to a worker. Where no advice can be made, the window is
// told with kAdviceNotMade.
void gameEngineAdviceFinish(tag_GAME* game, CHESSMOVE* move) {
  if (game == nullptr) return;
  const bool usable = game->mentorMoveIndex == gameMoveCurrentIndex(game) && legalOnBoard(*game, move) &&
                      game->third.lastPost.pv[0] != '\0';
  auto* task = usable ? new (std::nothrow) AdviceTask{} : nullptr;
  if (task == nullptr) {
    gameEngineMentorDeActivate(game, mentormode::kAdvice);
    adviceDone(kAdviceNotMade);
    return;
  }
  task->gameId = game->id;
  task->simple = game->mentorFlag;
  task->notation = static_cast<int>(game->notation);
  task->board = game->board;
  task->side = game->side;
  task->moveIndex = game->mentorMoveIndex;
  task->count = kAdviceVariationLimit;
  gameEngineConvPostToArray(task->moves, &task->count, game->third.lastPost.pv, &game->board, game->side, 0);
  gameEngineMentorDeActivate(game, mentormode::kAdvice);
  if (task->count < 1) {
    adviceDone(kAdviceNotMade);
    delete task;
    return;
  }
  // Without a thread the text is made right here. Either way gameEngineAdviceNLAThread now owns
  // the task and deletes it.
  if (!gameServices().startWorkerThread("QVADVICE_THREAD", gameEngineAdviceNLAThread, task)) {
    gameEngineAdviceNLAThread(task);
  }
}

void gameEngineAdviceNLAThread(void* data) {
  auto* task = static_cast<AdviceTask*>(data);
  if (task == nullptr) return;
  if (task->simple != 0) {
    eGenerateBabyAdviceFromBestVariation(task->board, task->side, task->moves, task->count, task->notation,
                                         task->text, sizeof task->text);
  } else {
    eGenerateEnglishAdviceFromBestVariation(task->board, task->side, task->moves, task->count, task->text,
                                            sizeof task->text);
  }
  // The game may have been closed meanwhile: then nobody waits for the text.
  tag_GAME* game = getGameFromID(&task->gameId);
  if (game != nullptr) {
    // Stored at the index where the thinking began, even if the game has since gone on to another
    // move.
    setAdviceText(*game, task->moveIndex, task->text);
    adviceDone(kAdviceStored);
  }
  delete task;
}

// Makes advice from the moves alone, without the engine, and only for games from the normal start
// position. Returns 1 when a text was stored.
int gameMoveBookAdvice(tag_GAME* game) {
  if (game == nullptr || !gameStatusDefaultStartPosition(game)) return 0;
  const std::vector<CHESSMOVE> moves = gameMovesToCurrent(*game);
  // The buffer starts zero-filled, so if nothing is written it reads as an empty text.
  std::vector<char> advice(kAdviceTextSize);
  eMaybeGenerateInstantEnglishAdvice(game->board, game->side, moves.data(), static_cast<int>(moves.size()),
                                     advice.data(), advice.size());
  if (advice[0] == '\0') return 0;
  setAdviceText(*game, gameMoveCurrentIndex(game), advice.data());
  return 1;
}

// Packs from into the top byte, to into the next and the score into the low 16 bits. Score -35
// from 12 to 28 gives 0x0C1CFFDD, where 0xFFDD is -35 in 16 bits.
std::uint32_t gameMentorEval(std::int16_t score, std::uint8_t from, std::uint8_t to) {
  return (static_cast<std::uint32_t>(from) << 24) | (static_cast<std::uint32_t>(to) << 16) |
         static_cast<std::uint16_t>(score);
}

int gameEngineBlunderCheckStart(tag_GAME* game) {
  if (game == nullptr) return 0;
  if (game->white.type == kPlayerComputer && game->black.type == kPlayerComputer) return 0;
  const int index = gameMoveCurrentIndex(game);
  CHESSMOVE* move = gameMoveGetLast(game);
  // A comparison needs a move before the one just played, so the check begins with the second
  // move.
  CHESSMOVE* previous = index >= 2 ? gameMoveGetByIndex(game, index - 1) : nullptr;
  if (move == nullptr || previous == nullptr) return 0;
  // The side now on move is not the one that just played, hence the opposite seat. The task points
  // into the move tree, so both moves must stay there until the check ends.
  auto* task = new (std::nothrow) BlunderCheckTask{move, previous, game->side == kWhite ? &game->black : &game->white,
                                                   false};
  if (task == nullptr) return 0;
  if (gameEngineMentorActivate(game, mentormode::kBlunderCheck, task) == 0) {
    // A refused activation did not store the task, so it is still this function's to delete.
    delete task;
    return 0;
  }
  mentorSyncWithGame(*game);
  mentorThink(*game, kBlunderCheckLevelSeconds, kOneCentisecond, 1);
  return 1;
}

void gameEngineBlunderCheckFinish(tag_GAME* game) {
  if (game == nullptr || (game->mentorMode & mentormode::kBlunderCheck) == 0) return;
  auto* task = static_cast<BlunderCheckTask*>(game->mentorTask);
  // Judged before the deactivation and the delete, while the task can still be read.
  const bool alert = task != nullptr && blunderAlertDue(*task);
  // Held before the deactivation, which may give the engine new work when a monitor user remains.
  if (alert) gameServices().holdEngineQueue(true);
  gameEngineMentorDeActivate(game, mentormode::kBlunderCheck);
  delete task;
  if (alert) gameServices().blunderAlert(game);
}

void gameEngineBlunderCheckCancel(tag_GAME* game) {
  if (game == nullptr || (game->mentorMode & mentormode::kBlunderCheck) == 0 || game->mentorTask == nullptr) return;
  // Ending through the normal finish keeps the clean-up in one place; the flag only suppresses the
  // alert.
  static_cast<BlunderCheckTask*>(game->mentorTask)->cancelled = true;
  gameEngineBlunderCheckFinish(game);
}

// Stores the engine's latest view of the position after the move; a later post overwrites an
// earlier one. When the next move is checked, this value serves as the view before it.
void gameEngineBlunderCheckPost(tag_GAME* game, const ENGINE_POST& post) {
  if (game == nullptr || (game->mentorMode & mentormode::kBlunderCheck) == 0 || game->mentorTask == nullptr) return;
  auto* task = static_cast<BlunderCheckTask*>(game->mentorTask);
  CHESSMOVE best[1] = {};
  int count = 1;
  gameEngineConvPostToArray(best, &count, post.pv, &game->board, game->side, 0);
  if (count < 1) best[0] = CHESSMOVE{};
  // The score has to fit 16 bits: 40000 is held at 32767, where plain narrowing would turn it into
  // -25536.
  task->move->mentorEval = gameMentorEval(static_cast<std::int16_t>(std::clamp(post.score, -32768, 32767)),
                                          best[0].from, best[0].to);
}

// Looks the game up by identifier, so an answer for a game no longer listed is ignored. With only
// the monitor's bit set, no branch applies and the move is dropped. The blunder check gets no
// move, since it works from the stored evaluations.
void gameEngineMentorRcvMove(const GUID* gameId, CHESSMOVE* move) {
  tag_GAME* game = gameId != nullptr ? getGameFromID(gameId) : nullptr;
  if (game == nullptr) return;
  const std::uint32_t mode = game->mentorMode;
  if ((mode & mentormode::kAdvice) != 0) gameEngineAdviceFinish(game, move);
  else if ((mode & mentormode::kGameAnalysis) != 0) gameEngineAnalysisFinish(game, move);
  else if ((mode & mentormode::kHint) != 0) gameEngineHintFinish(game, move);
  else if ((mode & mentormode::kBlunderCheck) != 0) gameEngineBlunderCheckFinish(game);
  else if ((mode & mentormode::kBlunderAnalysis) != 0) gameEngineBlunderAnalysisFinish(game, move);
}
