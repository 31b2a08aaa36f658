/*
 * Runs three long jobs of a game's mentor engine: analysing the main line, examining the two
 * positions around a blunder, and searching for mate. For the first two, a start function builds
 * an AnalysisTask, and each engine answer goes to the matching finish function, which stores the
 * evaluation and then either steps game, engine and task on together or hands the task to the
 * annotating worker. The task hangs on the game's mentorTask; once its annotating flag is set, the
 * worker frees it. The mate search has no task and keeps its window in mentorTask instead.
 */
#include "game_analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "auto_annotator.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "embedded_commands.h"
#include "game_clock.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_mentor_internal.h"
#include "game_moves.h"
#include "game_services.h"
#include "game_status.h"
#include "game_time.h"
#include "move_notation.h"
#include "move_tree.h"
#include "position_evaluation.h"
#include "text_source.h"

using namespace board88;

namespace {

// Slots for the texts of a move, as passed to MVaddAnno: 1 takes the annotator's comment, 2 the
// engine's evaluation, 3 the commands taken out of the comment. Slot 1 also serves for the comment
// on the whole game.
constexpr int kAutomaticAnnotation = 1;
constexpr int kAnalysisAnnotation = 2;
constexpr int kHiddenAnnotation = 3;
constexpr int kEvaluationTextSize = 4096;
constexpr int kMessageNoVariation = 150;
constexpr int kMessageScore = 151;
constexpr int kMessageTimeAndDepth = 152;
constexpr int kMainBook = 0;

// Makes the main opening book the active one for the lifetime of the object.
class MainBook {
 public:
  // The active book is a setting shared with other code, so the old number is kept and put back
  // however the scope is left. Copying is forbidden because each copy would restore the number
  // again.
  MainBook() : saved_(eGetActiveBookNumber()) { eSetActiveBookNumber(kMainBook); }
  ~MainBook() { eSetActiveBookNumber(saved_); }
  MainBook(const MainBook&) = delete;
  MainBook& operator=(const MainBook&) = delete;

 private:
  int saved_;
};

// The main line, the moves' texts left out, however long.
std::vector<CHESSMOVE> mainLine(tag_GAME& game) {
  std::vector<CHESSMOVE> moves;
  MLlockList(game.moveList);
  const int count = std::max(0, MLgetCount(game.moveList));
  moves.reserve(static_cast<std::size_t>(count));
  // MLgetByIndex counts from 1, so the next index is the number of moves copied so far plus one.
  // The first null ends the walk; the count above only sizes the reservation.
  for (const CHESSMOVE* move = MLgetByIndex(game.moveList, 1); move != nullptr;
       move = MLgetByIndex(game.moveList, static_cast<int>(moves.size()) + 1)) {
    moves.push_back(*move);
    // The copies would otherwise share text pointers with the game's own list, whose annotations
    // are written while the task is still alive.
    std::fill(std::begin(moves.back().annotations), std::end(moves.back().annotations), nullptr);
  }
  MLunlockList(game.moveList);
  return moves;
}

bool fromInitialPosition(const AnalysisTask& task) {
  return gameStatusDefaultStartingBoard(&task.startBoard) && task.startSide == kWhite;
}

// Whether the moves up to and including the one at index are in the main
// book, for a game from the initial position.
bool bookPosition(const AnalysisTask& task, int index) {
  if (!fromInitialPosition(task) || index >= task.lastIndex) return false;
  MainBook book;
  // index counts from 0, so index + 1 moves are looked up: for index 4, the first five. The last
  // position has no move after it and is turned down above.
  return eIsSequenceInBook(task.moves.data(), index + 1, nullptr, nullptr, nullptr) != 0;
}

void markBookPosition(AnalysisType& evaluation) {
  evaluation = AnalysisType{};
  evaluation.lineLength = kAnalysisBookPosition;
}

// Makes the move at the task's index on its board and steps on.
void stepTaskForward(AnalysisTask& task) {
  // index must be below moves.size() here. eMakeMove gets a copy, so the stored line stays as it
  // was.
  CHESSMOVE move = task.moves[static_cast<std::size_t>(task.index)];
  eMakeMove(move, task.board);
  task.side ^= kColourMask;
  ++task.index;
}

void postProgress(const AnalysisTask& task, int code, std::intptr_t value) {
  gameServices().postWindowMessage(task.window, kAnalysisProgressMessage, code, value);
}

// The divisor is at least 1: newTask refuses a game without moves, and startAnalysis picks a
// firstIndex below lastIndex. With firstIndex 10 and lastIndex 40, 15 finished positions give 50.
int percentDone(const AnalysisTask& task) { return task.done * 100 / (task.lastIndex - task.firstIndex); }

// The game shows the position at the index, its clocks stopped.
void showPosition(tag_GAME& game, int index) {
  gameMoveNth(&game, index);
  GTCtimeOutStart(&game);
  gameServices().notifyGameChanged(gamechange::kJumpEnds, &game);
}

// A task for the game from its current position; null when the game has
// no move or memory runs out.
AnalysisTask* newTask(tag_GAME& game, int seconds, void* window) {
  auto* task = new (std::nothrow) AnalysisTask{};
  if (task == nullptr) return nullptr;
  try {
    task->moves = mainLine(game);
    // A line of n moves has n + 1 positions: evaluations[i] belongs to the position before
    // moves[i], and the last entry to the one after the final move.
    task->evaluations.assign(task->moves.size() + 1, AnalysisType{});
  } catch (const std::bad_alloc&) {
    delete task;
    return nullptr;
  }
  if (task->moves.empty()) {
    delete task;
    return nullptr;
  }
  task->gameId = game.id;
  task->startBoard = game.startBoard;
  task->startSide = game.startSide;
  task->firstMoveNumber = game.firstMoveNumber;
  task->startIndex = gameMoveCurrentIndex(&game);
  task->notation = static_cast<int>(game.notation);
  task->window = window;
  task->seconds = seconds;
  task->lastIndex = static_cast<int>(task->moves.size());
  return task;
}

// The task's board at its first index.
void startAtFirstIndex(AnalysisTask& task, int firstIndex) {
  // The board is only ever stepped forward, so getting back to firstIndex means replaying the line
  // from the starting position. On return index equals firstIndex.
  task.firstIndex = firstIndex;
  task.index = 0;
  task.board = task.startBoard;
  task.side = task.startSide;
  while (task.index < firstIndex) stepTaskForward(task);
}

// Sends the mentor the task's position and wakes it there.
void thinkAboutTaskPosition(tag_GAME& game, AnalysisTask& task) {
  gameEngineSync(&game.third, &task.startBoard, task.moves.data(), task.index, task.startSide, task.firstMoveNumber,
                 0);
  const int seconds = mentorSeconds(task.seconds);
  wbChangeLevel(mentorLink(game), 0, seconds, 0, 0);
  wbPondering(mentorLink(game), 0);
  wbWakeUp(mentorLink(game), seconds * 6000, seconds * 6000, task.side == kWhite ? 0 : 1, 1);
  task.startTick = getGameTime();
}

// Starts either analysis: the game deactivated, the task made, the mentor
// activated for the mode; the game as it was and null on failure.
AnalysisTask* startAnalysis(tag_GAME& game, int seconds, void* window, std::uint32_t mode, bool skipBook) {
  // The monitor bit is read before the game is deactivated and set again once the mentor runs in
  // the new mode, with one more user counted, so monitoring outlasts the change of mode.
  const std::uint32_t monitor = game.mentorMode & mentormode::kMonitor;
  gameDeActivate(&game);
  AnalysisTask* task = newTask(game, seconds, window);
  if (task == nullptr) {
    gameActivate(&game);
    return nullptr;
  }
  const int current = task->startIndex;
  // Analysis begins one position before the current one, so that the move just played is covered.
  // Of 40 moves with the game at 12, it begins at 11; with the game at 40, game analysis takes the
  // whole line from 0, while blunder analysis begins at 39.
  const int firstIndex = mode == mentormode::kGameAnalysis && current == task->lastIndex ? 0 : std::max(current - 1, 0);
  startAtFirstIndex(*task, firstIndex);
  task->index = firstIndex;
  // Leading book positions are marked without asking the engine. If the whole line is in the book,
  // the loop stops at lastIndex and the engine is asked about the final position alone.
  while (skipBook && bookPosition(*task, task->index)) {
    markBookPosition(task->evaluations[static_cast<std::size_t>(task->index)]);
    stepTaskForward(*task);
    ++task->done;
    postProgress(*task, kAnalysisProgress, percentDone(*task));
  }
  GTCstartGameClocks(&game);
  showPosition(game, task->index);
  if (gameEngineMentorActivate(&game, mode, task) == 0) {
    showPosition(game, task->startIndex);
    gameActivate(&game);
    delete task;
    return nullptr;
  }
  if (monitor != 0) {
    game.mentorMode |= monitor;
    ++game.mentorUsers;
  }
  thinkAboutTaskPosition(game, *task);
  return task;
}

// The task of the running mode, or null.
AnalysisTask* runningTask(tag_GAME& game, std::uint32_t mode) {
  // The mode must be checked before the cast, because during a mate search mentorTask holds a
  // window and not a task.
  return (game.mentorMode & mode) != 0 ? static_cast<AnalysisTask*>(game.mentorTask) : nullptr;
}

// Records the mentor's analysis of the task's position; false for a move
// that is not legal there.
bool recordEvaluation(tag_GAME& game, AnalysisTask& task, CHESSMOVE* move, bool timed) {
  if (move == nullptr) return false;
  // The answer is checked against the task's own board. When it is refused, the callers return
  // with index and done unchanged, so the task still waits at the same position.
  eValidateMoveFlags(task.board, task.side, move, 1);
  if (move->flags == moveflags::kIllegal) return false;
  AnalysisType& evaluation = task.evaluations[static_cast<std::size_t>(task.index)];
  // startAnalysis skips only the leading book positions, and a game can come back into the book
  // later. In that case the engine's result is dropped in favour of the book mark.
  if (timed && bookPosition(task, task.index)) {
    markBookPosition(evaluation);
    return true;
  }
  const ENGINE_POST& post = game.third.lastPost;
  int count = kAnalysisLineSize;
  evaluation = AnalysisType{};
  // count goes in as the room in the line and is then stored as its length; a null result is
  // stored as length 0, which is later written as a text without a variation.
  if (gameEngineConvPostToArray(evaluation.line, &count, post.pv, &task.board, task.side, 0) == nullptr) count = 0;
  evaluation.lineLength = static_cast<std::int16_t>(count);
  // The stored score has 16 bits, so 40000 is kept as 32767 instead of wrapping round to a
  // negative number.
  evaluation.score = static_cast<std::int16_t>(std::clamp(post.score, -32768, 32767));
  if (timed) {
    // Divided by 10, the ticks become the hundredths of a second that
    // gameEngineAnalysisAnnotateEval expects: 65430 ticks are stored as 6543 and written as 1
    // minute and 5 seconds.
    evaluation.thinkingTime = (getGameTime() - task.startTick) / 10;
    evaluation.depth = static_cast<std::uint32_t>(post.ply);
  }
  return true;
}

// The engine takes its own move back and is told the game's move; the
// game steps on with it.
void moveOnToNextPosition(tag_GAME& game, AnalysisTask& task) {
  WB_ENGINE* link = mentorLink(game);
  wbAcceptMoves(link);
  wbUndoMove(link);
  // The played move must be read before stepTaskForward raises index. As the engine has just
  // undone its own move, adding this one keeps it level with the task without another full
  // gameEngineSync.
  const WB_MOVE played = gameEngineMoveToWb(task.moves[static_cast<std::size_t>(task.index)]);
  wbAddMove(link, &played);
  stepTaskForward(task);
  gameMoveForward(&game);
  GTCtimeOutStart(&game);
  gameServices().notifyGameChanged(gamechange::kJumpEnds, &game);
  const int seconds = mentorSeconds(task.seconds);
  task.startTick = getGameTime();
  wbWakeUp(link, seconds * 6000, seconds * 6000, task.side == kWhite ? 0 : 1, 1);
}

void runWorker(AnalysisTask* task, void (*worker)(void*)) {
  // Set before the worker can run: from here on the finish functions drop answers and
  // gameEngineAnalysisDrop leaves the task to the worker. If no thread starts, the worker runs in
  // this call. Either way it deletes the task, so a caller must not touch the task afterwards.
  task->annotating = true;
  if (!gameServices().startWorkerThread("QVANAL_THREAD", worker, task)) worker(task);
}

// Writes each position's evaluation as the analysis text of the move that
// led to it, and turns the scores to the side to move's view.
void writeAnalysisTexts(tag_GAME& game, AnalysisTask& task) {
  startAtFirstIndex(task, task.firstIndex);
  for (task.index = task.firstIndex; task.index <= task.lastIndex;) {
    AnalysisType& evaluation = task.evaluations[static_cast<std::size_t>(task.index)];
    char text[kEvaluationTextSize];
    gameEngineAnalysisAnnotateEval(&evaluation, &task.board, task.side, task.index, task.notation, text, sizeof text);
    // The text above uses the score as recorded, so the sign may change only after it is written:
    // with Black to move, 120 becomes -120. A second pass over the same task would turn the signs
    // back.
    if (task.side == kBlack) evaluation.score = static_cast<std::int16_t>(-evaluation.score);
    // Position n is reached by the nth move, and gameMoveGetByIndex counts from 1, so the index
    // fits without a shift. Position 0 has no move that could carry its text.
    if (task.index > 0) MVaddAnno(gameMoveGetByIndex(&game, task.index), text, kAnalysisAnnotation);
    // This has to come before the step, since there is no move at lastIndex to make.
    if (task.index == task.lastIndex) break;
    stepTaskForward(task);
  }
  // The loop leaves the board at the end of the line, but runAnnotator passes board and side
  // together with arrays that begin at firstIndex, so all of them must agree again.
  startAtFirstIndex(task, task.firstIndex);
  task.index = task.firstIndex;
}

void runAnnotator(AnalysisTask& task, AnnotationTextCallback setText, EnglishCancelCallback cancel, int outcome,
                  int blunderMode) {
  MainBook book;
  const auto first = static_cast<std::size_t>(task.firstIndex);
  eAutoAnnotator(task.board, task.side, task.moves.data() + first,
                 static_cast<std::uint16_t>(std::min(task.lastIndex - task.firstIndex, 65535)),
                 static_cast<std::uint16_t>(task.firstIndex), task.evaluations.data() + first, setText, task.notation,
                 task.seconds, outcome, fromInitialPosition(task) ? 1 : 0, blunderMode, cancel, &task);
}

// Ends the task's mode: the game back at the task's starting index and
// active again. The caller frees the task.
void endTask(tag_GAME& game, const AnalysisTask* task, std::uint32_t mode) {
  if (task != nullptr) showPosition(game, task->startIndex);
  // Cleared before the mentor is deactivated, so that gameEngineAnalysisDrop finds no task to free
  // and the caller's delete stays the only one.
  game.mentorTask = nullptr;
  gameEngineMentorDeActivate(&game, mode);
  gameActivate(&game);
}

// Cancels the running task of the mode; nothing while the mode does not run.
void cancelTask(tag_GAME& game, std::uint32_t mode) {
  if ((game.mentorMode & mode) == 0) return;
  auto* task = static_cast<AnalysisTask*>(game.mentorTask);
  endTask(game, task, mode);
  delete task;
}

std::string messageText(unsigned id, int variant) {
  char text[kMessageTextSize];
  eSelectMessageUnit(eMessageUnitName);
  return eGetMessage(id, variant, 0, text, sizeof text);
}

std::string scoreText(int score) {
  char text[kEvaluationTextSize];
  const int size = std::abs(score);
  if (size >= kEnginePostMateScore) {
    // Turns the distance from 10001 into a number of moves: a size of 9997 gives (10001 - 9997) /
    // 2 = 2. The sign is lost in size, so the announcement does not tell which side mates.
    std::snprintf(text, sizeof text, gameServices().stringResource(gamestring::kMateAnnouncement).c_str(), "",
                  (10001 - size) / 2);
    return std::string(text) + "  ";
  }
  // From -99 to -1 the division by 100 gives 0 and would lose the minus sign, so another wording
  // takes the hundredths alone: -45 passes 45, whereas -245 passes -2 and 45.
  if (score >= -99 && score <= -1) {
    std::snprintf(text, sizeof text, messageText(kMessageScore, 1).c_str(), size % 100);
  } else {
    std::snprintf(text, sizeof text, messageText(kMessageScore, 0).c_str(), score / 100, size % 100);
  }
  return text;
}

// Appends a part of the evaluation text, a blank before it unless the text
// ends in one.
void appendPart(std::string& text, const char* part) {
  if (!text.empty() && text.back() != ' ' && part[0] != '\0') text += ' ';
  text += part;
}

}  // namespace

// Any status not listed counts as a draw, so a new decisive status needs a case of its own here.
int gameAnalysisWinner(std::int32_t result) {
  switch (result) {
    case gamestatus::kInProgress:
    case gamestatus::kNoResult: return kOutcomeNone;
    case gamestatus::kBlackMated:
    case gamestatus::kBlackLost:
    case gamestatus::kBlackTimeOut: return kWhite;
    case gamestatus::kWhiteMated:
    case gamestatus::kWhiteLost:
    case gamestatus::kWhiteTimeOut: return kBlack;
    default: return kOutcomeDrawn;
  }
}

int gameEngineAnalysisStart(tag_GAME* game, int seconds, void* progressWindow) {
  if (game == nullptr || game->mentorMode > mentormode::kMonitor) return 0;
  AnalysisTask* task = startAnalysis(*game, seconds, progressWindow, mentormode::kGameAnalysis, true);
  if (task == nullptr) return 0;
  postProgress(*task, kAnalysisProgress, 0);
  return 1;
}

void gameEngineAnalysisFinish(tag_GAME* game, CHESSMOVE* move) {
  if (game == nullptr || (game->mentorMode & mentormode::kGameAnalysis) == 0) return;
  AnalysisTask* task = runningTask(*game, mentormode::kGameAnalysis);
  if (task == nullptr) {
    gameEngineAnalysisCancel(game);
    return;
  }
  // An answer after the last position, or an illegal one, is ignored.
  if (task->annotating) return;
  if (!recordEvaluation(*game, *task, move, true)) return;
  ++task->done;
  const int percent = percentDone(*task);
  postProgress(*task, kAnalysisProgress, percent);
  // The rounded-down percentage reaches 100 only when done reaches lastIndex - firstIndex: 39 of
  // 40 gives 97. It can also pass 100: if all 40 were book positions, the answer for the final
  // position makes 41 and gives 102.
  if (percent < 100) {
    moveOnToNextPosition(*game, *task);
    return;
  }
  runWorker(task, gameEngineAnalysisAutoAnnotateThread);
}

int gameEngineAnalysisCancel(tag_GAME* game) {
  if (game == nullptr) return 0;
  cancelTask(*game, mentormode::kGameAnalysis);
  return 1;
}

void gameEngineAnalysisAutoAnnotateThread(void* data) {
  auto* task = static_cast<AnalysisTask*>(data);
  if (task == nullptr) return;
  // The game is looked up by its identifier because it may have gone by the time the worker runs.
  // The task belongs to the worker, so it is freed on this path too.
  tag_GAME* game = getGameFromID(&task->gameId);
  if (game == nullptr) {
    postProgress(*task, kAnalysisGameGone, 0);
    delete task;
    return;
  }
  GameServices& services = gameServices();
  eOverrideAnalysisThresholds(static_cast<std::int16_t>(services.profileInt("annotator", "slightly", 65)),
                              static_cast<std::int16_t>(services.profileInt("annotator", "better", 135)),
                              static_cast<std::int16_t>(services.profileInt("annotator", "much", 450)));
  writeAnalysisTexts(*game, *task);
  runAnnotator(*task, gameEngineAnalysisAutoAnnotationSet, gameEngineAnalysisCancelAutoAnnotator,
               gameAnalysisWinner(game->result), 0);
  // The game is active and back at its starting index before the window is told of the end.
  // Posting still reads the task, so the delete comes last.
  endTask(*game, task, mentormode::kGameAnalysis);
  postProgress(*task, kAnalysisFinished, 0);
  delete task;
}

void gameEngineAnalysisAutoAnnotationSet(int index, const char* text, void* data) {
  auto* task = static_cast<AnalysisTask*>(data);
  tag_GAME* game = task != nullptr ? getGameFromID(&task->gameId) : nullptr;
  if (game == nullptr || text == nullptr) return;
  // A negative index marks a comment on the whole game. It replaces the old one, which is released
  // first, and an empty text is stored as null.
  if (index < 0) {
    gameRelease(game->info.annotations[kAutomaticAnnotation]);
    game->info.annotations[kAutomaticAnnotation] = text[0] != '\0' ? gameCopyText(text) : nullptr;
    return;
  }
  // The annotator's index counts from 0 and gameMoveGetByIndex from 1, so index 11 is the twelfth
  // move. Its text is split into the readable comment and the embedded commands, which go to
  // separate slots.
  CHESSMOVE* move = gameMoveGetByIndex(game, index + 1);
  const std::string filtered = annotationWithoutCommands(text);
  const std::string commands = embeddedCommandsOf(text);
  MVaddAnno(move, filtered.c_str(), kAutomaticAnnotation);
  MVaddAnno(move, commands.c_str(), kHiddenAnnotation);
}

int gameEngineAnalysisCancelAutoAnnotator(int) { return 0; }

int gameEngineAnalysisAnnotateEval(const AnalysisType* evaluation, const Board88Type* board, std::uint8_t side,
                                   int index, int notation, char* out, std::size_t capacity) {
  tag_GAME* game = getCurrentGame();
  if (evaluation == nullptr || board == nullptr || out == nullptr || capacity == 0 || game == nullptr) return 0;
  // Without a variation neither score nor time is written, only the message, and the call still
  // counts as a success.
  if (evaluation->lineLength < 1) {
    std::snprintf(out, capacity, "%s", messageText(kMessageNoVariation, 0).c_str());
    return 1;
  }
  std::string text = scoreText(evaluation->score);
  CHESSMOVE line[kAnalysisLineSize];
  std::copy_n(evaluation->line, kAnalysisLineSize, line);
  char moves[kEvaluationTextSize];
  // Half-moves before this position, counted from move 1: a game whose first move number is 10
  // gives 2 * 10 + 3 - 2 = 21 at index 3, and one numbered from 1 gives the index itself.
  const int pliesBefore = 2 * static_cast<int>(game->firstMoveNumber) + index - 2;
  eMoveHistoryStr(*board, line, evaluation->lineLength, 0, pliesBefore, side, game->startSide, notation, true, false, moves,
                  sizeof moves);
  appendPart(text, moves);
  char timing[kEvaluationTextSize];
  const std::uint32_t centiseconds = evaluation->thinkingTime;
  const auto depth = static_cast<int>(evaluation->depth);
  // 6543 hundredths pass 1 and 5 as minutes and seconds. The depth is passed split and whole, so
  // 12018 gives 18, 12 and 12018; the message text decides which of them appear.
  std::snprintf(timing, sizeof timing, messageText(kMessageTimeAndDepth, 0).c_str(), centiseconds / 6000,
                centiseconds % 6000 / 100, depth % 1000, depth / 1000, depth);
  appendPart(text, timing);
  std::snprintf(out, capacity, "%s", text.c_str());
  return 1;
}

int gameEngineBlunderAnalysisStart(tag_GAME* game, int seconds, void* blunderDialog) {
  if (game == nullptr || game->mentorMode > mentormode::kMonitor) return 0;
  // Book positions are not skipped here, so the engine evaluates both positions even in the
  // opening.
  return startAnalysis(*game, seconds, blunderDialog, mentormode::kBlunderAnalysis, false) != nullptr ? 1 : 0;
}

void gameEngineBlunderAnalysisFinish(tag_GAME* game, CHESSMOVE* move) {
  if (game == nullptr || (game->mentorMode & mentormode::kBlunderAnalysis) == 0) return;
  AnalysisTask* task = runningTask(*game, mentormode::kBlunderAnalysis);
  if (task == nullptr) {
    gameEngineBlunderAnalysisCancel(game);
    return;
  }
  if (task->annotating || !recordEvaluation(*game, *task, move, false)) return;
  ++task->done;
  // The second answer completes the pair, firstIndex and the position after it. The check of index
  // keeps moveOnToNextPosition from reading past the last move.
  if (task->done > 1 || task->index >= task->lastIndex) {
    runWorker(task, gameEngineBlunderAnalysisAutoAnnotateThread);
    return;
  }
  moveOnToNextPosition(*game, *task);
}

int gameEngineBlunderAnalysisCancel(tag_GAME* game) {
  if (game == nullptr) return 0;
  cancelTask(*game, mentormode::kBlunderAnalysis);
  return 1;
}

void gameEngineBlunderAnalysisAutoAnnotateThread(void* data) {
  auto* task = static_cast<AnalysisTask*>(data);
  if (task == nullptr) return;
  tag_GAME* game = getGameFromID(&task->gameId);
  if (game == nullptr) {
    delete task;
    return;
  }
  // The annotator reads scores from the side to move's view.
  startAtFirstIndex(*task, task->firstIndex);
  for (int index = task->firstIndex; index <= task->lastIndex && index <= task->firstIndex + 1; ++index) {
    // The board stays at firstIndex during the loop, so the side to move comes from the distance's
    // parity. With White to move at firstIndex, distance 0 is White's and distance 1 Black's, and
    // only the second score is negated.
    const bool blackToMove = (task->side == kBlack) == ((index - task->firstIndex) % 2 == 0);
    AnalysisType& evaluation = task->evaluations[static_cast<std::size_t>(index)];
    if (blackToMove) evaluation.score = static_cast<std::int16_t>(-evaluation.score);
  }
  task->index = task->firstIndex;
  runAnnotator(*task, gameEngineBlunderAnalysisAutoAnnotationSet, gameEngineBlunderAnalysisCancelAutoAnnotator,
               gameAnalysisWinner(game->result), 1);
  endTask(*game, task, mentormode::kBlunderAnalysis);
  gameServices().holdEngineQueue(true);
  delete task;
}

void gameEngineBlunderAnalysisAutoAnnotationSet(int /*index*/, const char* text, void* data) {
  auto* task = static_cast<AnalysisTask*>(data);
  if (task == nullptr || text == nullptr) return;
  GameServices& services = gameServices();
  // The comment and its commands go to the dialog held in the task's window; unlike in game
  // analysis, the game's own moves receive no text.
  services.blunderSetAnalysisText(task->window, annotationWithoutCommands(text));
  services.blunderSetHiddenText(task->window, embeddedCommandsOf(text));
}

int gameEngineBlunderAnalysisCancelAutoAnnotator(int) { return 0; }

void gameEngineAnalysisDrop(tag_GAME* game) {
  if (game == nullptr || (game->mentorMode & (mentormode::kGameAnalysis | mentormode::kBlunderAnalysis)) == 0) return;
  auto* task = static_cast<AnalysisTask*>(game->mentorTask);
  game->mentorTask = nullptr;
  // Once annotating is set the worker still uses the task and deletes it itself; freeing it here
  // would leave the worker with a dangling pointer.
  if (task != nullptr && !task->annotating) delete task;
}

int gameEngineMateSolveStart(tag_GAME* game, void* solveWindow) {
  if (game == nullptr || game->mentorMode > mentormode::kMonitor) return 0;
  const std::uint32_t monitor = game->mentorMode & mentormode::kMonitor;
  gameDeActivate(game);
  if (gameEngineMentorActivate(game, mentormode::kMateSearch, solveWindow) == 0) {
    gameActivate(game);
    return 0;
  }
  if (monitor != 0) {
    game->mentorMode |= monitor;
    ++game->mentorUsers;
  }
  // The engine must have the game's position before it is told to solve, so the order of these two
  // calls matters.
  mentorSyncWithGame(*game);
  wbSendString(mentorLink(*game), "qv_solve");
  game->flags |= kGameFlagMateSearch;
  return 1;
}

int gameEngineMateSolveFinish(tag_GAME* game) {
  if (game == nullptr || (game->mentorMode & mentormode::kMateSearch) == 0) return 0;
  // Sent while mentorTask still holds the solve window, before the mentor is deactivated.
  gameServices().sendWindowMessage(game->mentorTask, kMateSolveMessage, kMateSolveFinished, nullptr);
  if (gameEngineMentorDeActivate(game, mentormode::kMateSearch) != 0) gameActivate(game);
  gameEngineStop(&game->white);
  gameEngineStop(&game->black);
  return 1;
}

int gameEngineMateSolveCancel(tag_GAME* game, int resume) {
  if (game == nullptr) return 0;
  // The mode is not checked first: the game is activated again only if the deactivation reports
  // success. Unlike the finish function, this sends the solve window no message.
  if (gameEngineMentorDeActivate(game, mentormode::kMateSearch) != 0) gameActivate(game);
  if (resume != 0) gameEngineYourTurn(game);
  game->flags &= ~kGameFlagMateSearch;
  return 1;
}
